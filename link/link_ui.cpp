/*
 * Connects the link's screen interface to real windows. After install(), title and flash calls go
 * to the platform's window functions, and the set-up question goes to the single frm_commzor form.
 */
#include "link/link_ui.h"

#include "common/common_ui.h"
#include "link/frm_commzor.h"
#include "link/link_screen.h"
#include "platform/window.h"

#include <QWidget>

namespace link_ui {
namespace {

class WindowScreen : public link_screen::Screen {
public:
    QObject* active_window() override { return platform::window::active_window(); }
    QString window_title(const QObject* window) override {
        return platform::window::title(qobject_cast<const QWidget*>(window));
    }
    void set_window_title(QObject* window, const QString& title) override {
        platform::window::set_title(qobject_cast<QWidget*>(window), title);
    }
    void flash_window(QObject* window) override {
        platform::window::flash(qobject_cast<QWidget*>(window));
    }
    void show_setup_dialog(const std::optional<QString>& err) override {
        frm_commzor& form = frm_commzor::instance();
        form.hide();
        // The new text is handed over before the form is shown; without one, the form is left as
        // it was.
        if (err) form.commzor_err(*err);
        form.show_modal();
    }
};

} // namespace

void install() {
    common_ui::install();
    // Static because set_screen keeps only the pointer, which must stay valid after install()
    // returns.
    static WindowScreen screen;
    link_screen::set_screen(&screen);
}

} // namespace link_ui

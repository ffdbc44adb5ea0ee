/*
 * Keeps the one screen object through which the link reaches the user, with a fallback for
 * programs without windows. screen() returns the installed object or else the headless one, which
 * has no window to mark and asks its set-up question through the prompter. The headless screen
 * stops a widget application that reaches it without having installed its windows.
 */
#include "link/link_screen.h"

#include "common/end_program.h"
#include "common/names.h"
#include "platform/prompter.h"

namespace link_screen {
namespace {

// Ending the program from the set-up question.
constexpr int kAbortCode = 1;

// No window to mark; the set-up dialog's question goes through the prompter.
class HeadlessScreen : public Screen {
public:
    QObject* active_window() override {
        check_windows();
        return nullptr;
    }
    QString window_title(const QObject*) override { return QString(); }
    void set_window_title(QObject*, const QString&) override {}
    void flash_window(QObject*) override {}
    void show_setup_dialog(const std::optional<QString>& err) override {
        check_windows();
        // A call without a text repeats the last one given, which is empty until a first text has
        // come.
        if (err) kept_ = *err;
        platform::MessageRequest req;
        req.text = setup_warning_text(kept_);
        req.title = QStringLiteral("Zor Communications Setup");
        req.buttons = platform::MsgButtons::RetryCancel;
        req.icon = platform::MsgIcon::Warning;
        // Only Retry returns to the caller; any other answer ends the program.
        if (platform::prompter().message_box(req) != platform::MsgAnswer::Retry)
            tolz::end_program_now(kAbortCode);
    }

private:
    // A windowed program that forgot its windows would mark nothing and ask
    // through a message box where the user expects the dialog.
    static void check_windows() {
        if (platform::is_widget_application())
            qFatal("a windowed program uses the link without its windows: call "
                   "link_ui::install() in main()");
    }
    QString kept_;
};

HeadlessScreen& headless() {
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static HeadlessScreen s;
    return s;
}

Screen* installed = nullptr;

} // namespace

Screen& screen() {
    return installed ? *installed : headless();
}

// Only the pointer is stored, so the caller keeps ownership and the screen must outlive its use.
// The result is nullptr if the headless screen was in use, and passing it back restores the
// earlier state.
Screen* set_screen(Screen* s) {
    Screen* old = installed;
    installed = s;
    return old;
}

QString setup_warning_text(const QString& err) {
    const QString q = QStringLiteral("\"");
    return err + names::kCrLf + QStringLiteral("Verify the following:") + names::kCrLf +
           QStringLiteral("    A) The ") + names::kModelName + QStringLiteral(" has power,") +
           names::kCrLf + QStringLiteral("    B) The ") + q + QStringLiteral("Baud Rate") + q +
           QStringLiteral(", ") + q + QStringLiteral("Parity,Bits") + q + QStringLiteral(", ") + q +
           QStringLiteral("ID") + q + QStringLiteral(",") + names::kCrLf +
           QStringLiteral("       and ") + q + QStringLiteral("Port") + q +
           QStringLiteral(" match below");
}

} // namespace link_screen

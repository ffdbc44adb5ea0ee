/*
 * Shows a chosen data file as text in a window that refits its controls when resized. Showing the
 * window for the first time starts tmr_exit, whose one run asks for the file, reads it and fills
 * rt_out; picking no file closes the dialog. The text is kept in text_ with CR LF line ends and
 * displayed with LF alone.
 */
#include "common/frm_pp.h"
#include "common/names.h"

#include "common/layout.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "platform/twips.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
namespace tw = platform::twips;

// Restores the normal mouse pointer however the reading ends.
struct BusyPointer {
    // Qt keeps override pointers on a stack, so this push must be matched by exactly one restore,
    // which the destructor makes on any way out of the scope.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
} // namespace

frm_pp::frm_pp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_pp"));
    setWindowTitle(QStringLiteral("Display Data"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    layout::set_font(this, platform::fonts::kFormFont);

    rt_out = new QPlainTextEdit(this);
    rt_out->setObjectName(QStringLiteral("rt_out"));
    rt_out->setReadOnly(true);
    layout::set_width(rt_out, 4455);
    layout::set_height(rt_out, 3195);

    btn_exit = new QPushButton(QStringLiteral("E&xit"), this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    // Keeps the dialog from making this its default button, so Enter in the text does not close
    // the window.
    btn_exit->setAutoDefault(false);
    layout::set_width(btn_exit, 1215);
    layout::set_height(btn_exit, 375);

    tmr_exit = new QTimer(this);
    tmr_exit->setObjectName(QStringLiteral("tmr_exit"));
    tmr_exit->setInterval(50);

    connect(btn_exit, &QPushButton::clicked, this, &frm_pp::btn_exit_click);
    connect(tmr_exit, &QTimer::timeout, this, &frm_pp::tmr_exit_timer);

    layout::set_width(this, 4605);
    layout::set_height(this, 3930);
    layout::centre_on_screen(this);
    form_resize();
}

void frm_pp::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A show event comes again when the window is hidden and shown once more; the flag makes the
    // file question appear once.
    if (!started_) {
        started_ = true;
        tmr_exit->start();
    }
}

void frm_pp::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    form_resize();
}

void frm_pp::form_resize() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const Integer g = layout::layout_gap();
    layout::start_layout(rt_out, -1, -1, -1);
    layout::set_width(rt_out, layout::scale_width(this) - 2 * g);
    layout::set_top(btn_exit, layout::scale_height(this) - layout::height(btn_exit) - g);
    layout::set_left(btn_exit, layout::scale_width(this) - layout::width(btn_exit) - g);
    // Set last, because the height is taken from the button's new top: with the button at 3480, a
    // gap of 75 and the text at 75, it is 3330.
    layout::set_height(rt_out, (layout::top(btn_exit) - g) - layout::top(rt_out));
}

void frm_pp::tmr_exit_timer() {
    // The timer repeats every 50 ms; left running, it could ask for a second file while the first
    // question is still open.
    tmr_exit->stop();
    const QString dir = tolz::get_setting(names::kMZorPlus, QStringLiteral("Directories"),
                                          QStringLiteral("Data Directory"), QString());
    QString error_text;
    const QString filter = QStringLiteral("Data Files") + QChar(0) + names::kMZorPlus +
                           QStringLiteral(".*.csv") + QChar(0);
    const QString path =
        tolz::file_dialog(this, tolz::kInput, filter, dir, QString(), error_text, QString());
    if (path.isEmpty()) {
        reject();
        return;
    }
    BusyPointer busy;
    QString text;
    // Declared outside the try block so that a file opened before a read error is still closed
    // below; 0 means none is open.
    Integer n = 0;
    try {
        n = tolz::open_file_retry(path, tolz::kInput, false);
        // 0: the user cancelled the retry prompt; nothing is read.
        if (n != 0) {
            while (!tolz::at_end(n))
                text += tolz::read_line(n) + QStringLiteral("\r\n");
        }
    } catch (const tolz::FileError&) {
        // A second failed attempt after Retry, or a read error: show nothing.
        text.clear();
    }
    if (n != 0) tolz::close_file(n);
    text_ = text;
    // The view separates lines itself; a CR left in its text would show as a
    // character of its own.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rt_out->setPlainText(shown);
}

void frm_pp::btn_exit_click() {
    reject();
}

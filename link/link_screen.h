#pragma once
// What the link's protocol code shows on the screen, behind an interface the
// link owns: the marking of the active window's title while the instrument
// is silent, and the communications set-up dialog of a connection that
// failed. A windowed program installs the real windows once, with
// link_ui::install() in main(). Without them the link runs headless: there
// is no window to mark, and the set-up dialog's question is put through the
// prompter (the warning text with Retry, which goes on with the stored
// settings, and Cancel, which ends the program). The failure prompt goes
// through the message box (common/gib.h), which the prompter serves too.
#include <QObject>
#include <QString>
#include <optional>

namespace link_screen {

class Screen {
public:
    virtual ~Screen() = default;
    // The window that a silent exchange marks, or nullptr when none is active.
    virtual QObject* active_window() = 0;
    virtual QString window_title(const QObject* window) = 0;
    virtual void set_window_title(QObject* window, const QString& title) = 0;
    // Draws the user's attention to the window once.
    virtual void flash_window(QObject* window) = 0;
    // The set-up dialog, hidden and shown modally again; err is the text
    // shown above the checklist, nothing keeps the text it showed last.
    // Returns after Continue, with the user's choice stored in the
    // communication settings; Abort ends the program.
    virtual void show_setup_dialog(const std::optional<QString>& err) = 0;
};

// The screen in use: the installed one, else the headless one.
Screen& screen();
// Installs a screen (nullptr: the headless one again); returns the previous one.
Screen* set_screen(Screen* s);

// The set-up dialog's warning: err, then the checklist of what to verify.
QString setup_warning_text(const QString& err);

} // namespace link_screen

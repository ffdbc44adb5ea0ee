#pragma once
// The kit every configuration and calibration dialog is built on.
//
// How to build a dialog on it:
//
//   class frm_xyz : public dialogs::InstrumentDialog {
//   public:
//       explicit frm_xyz(QWidget* parent)
//           : InstrumentDialog(parent, "frm_xyz", CloseBox::Shown) {
//           ... create the controls (object names as the form's) ...
//           begin_load();                 // asks the edit lock, clears the loaded flag
//           ... fill the controls from the instrument ...
//           end_load();                   // sets the loaded flag
//           enable_for_editing({...});    // disabled under the edit lock
//       }
//   protected:
//       bool close_routine() override;   // what every way of closing runs
//   };
//   // a handler that must do nothing while the controls are being filled:
//   connect(box, &QCheckBox::toggled, this, when_loaded([this] { ... }));
//   // buttons:
//   connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
//   connect(btn_next, &QPushButton::clicked, this, [this] { request_close(Leave::NextChannel); });
//
// - One close routine: request_close() runs close_routine() for every way of
//   closing (the buttons, Esc, the close box, the window manager's close) and
//   closes the window when it returns true. A request made while the routine
//   runs, or after the window has closed, does nothing, so the routine runs
//   exactly once for each close. With CloseBox::None the window has no close
//   box and ignores the window manager's close and Esc (unless an escape
//   button is set with set_escape_button, which Esc then clicks).
// - Leave::NextChannel calls the main window's set_tunnel_flag just before
//   the window closes, so a refused close asks for no next channel.
// - Under the edit lock (menus locked when begin_load ran) send_channel and
//   send_system send nothing and return false: a locked dialog only shows.
//   Everything they send is first cut to the command alphabet.
// - EntryField watches a text box: selects its text on entry, turns it red
//   while its check fails and checks it when the focus leaves it (only while
//   the dialog is loaded). let_leave_unchecked names buttons whose press
//   runs no leaving check (a dialog's Exit, when its close leaves bad fields
//   out anyway).
// - enable_technical_report(): F12 anywhere in the window shows the main
//   window's technical report. highlight_for_technician() gives a control the
//   technician highlight colour. show_message() is the dialogs' message box.
#include "common/layout.h"
#include "common/types.h"

#include <QAbstractButton>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QLineEdit;

namespace dialogs {

// Time-outs of the dialogs' exchanges in seconds: queries, and sets (which
// ask for the link's floor).
inline constexpr double kQueryTimeout = 0.2;
inline constexpr double kSetTimeout = -0.2;

// The dialogs' form font.
inline constexpr char kFormFont[] = "MS Sans Serif";
inline constexpr Single kFormFontSize = 8.25f;

class InstrumentDialog : public QDialog {
    Q_OBJECT
public:
    enum class CloseBox { Shown, None };
    enum class Leave { Close, NextChannel };

    InstrumentDialog(QWidget* parent, const QString& object_name, CloseBox close_box);
    ~InstrumentDialog() override;

    // ---- Loading and the loaded flag --------------------------------------------------
    bool loaded() const { return loaded_; }
    void set_loaded(bool on) { loaded_ = on; }
    // Asks menus_unlocked once (the answer holds for the dialog's life) and
    // clears the loaded flag.
    void begin_load();
    void end_load() { loaded_ = true; }
    bool edit_allowed() const { return edit_allowed_; }
    // Enables the controls when editing is allowed, else shows them disabled.
    void enable_for_editing(std::initializer_list<QWidget*> controls);

    // A handler that does nothing while the loaded flag is clear.
    template <class F> auto when_loaded(F f) {
        return [this, f](auto&&... args) {
            if (loaded_) f(std::forward<decltype(args)>(args)...);
        };
    }
    // While one lives the loaded flag is clear; it then goes back to what it was.
    class Unloaded {
    public:
        explicit Unloaded(InstrumentDialog& d) : d_(d), was_(d.loaded_) { d.loaded_ = false; }
        ~Unloaded() { d_.loaded_ = was_; }
        Unloaded(const Unloaded&) = delete;
        Unloaded& operator=(const Unloaded&) = delete;

    private:
        InstrumentDialog& d_;
        bool was_;
    };

    // ---- Closing ---------------------------------------------------------------------------
    void request_close(Leave how = Leave::Close);
    bool closing() const { return closing_; }
    bool closed() const { return closed_; }
    // Esc clicks this button, also in a window without a close box.
    void set_escape_button(QAbstractButton* button) { escape_button_ = button; }
    // Moving the focus from an entry field to this widget runs no leaving check.
    void let_leave_unchecked(QWidget* target);
    bool leaves_unchecked_to(const QWidget* target) const;

    // ---- Commands --------------------------------------------------------------------------
    // A set command of the current channel (the command layer inserts the
    // digit) or of the instrument; false and nothing sent under the edit lock.
    bool send_channel(const QString& command, double timeout_s = kSetTimeout);
    bool send_system(const QString& command, double timeout_s = kSetTimeout);

    // ---- Window ----------------------------------------------------------------------------
    void centre_on_screen();
    // F12 anywhere in the window shows the main window's technical report.
    void enable_technical_report();

protected:
    // What every way of closing runs; true lets the window close.
    virtual bool close_routine() { return true; }

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool loaded_ = false;
    bool edit_allowed_ = false;
    bool closing_ = false;
    bool closed_ = false;
    CloseBox close_box_;
    QPointer<QAbstractButton> escape_button_;
    std::vector<QPointer<QWidget>> unchecked_targets_;
};

// A control of the form: its object name and its design size in twips.
template <class W>
W* make_control(QWidget* parent, const QString& name, double width, double height) {
    auto* c = new W(parent);
    c->setObjectName(name);
    layout::set_width(c, width);
    layout::set_height(c, height);
    return c;
}

// The command cut to the command alphabet: letters, digits, blank, "[", "\",
// "]", "^", "_", the grave accent and "#@&.%-+/*"; CR, LF, TAB, ";" and every
// other character are dropped.
QString command_alphabet_only(const QString& command);

// The dialogs' message box: the prompt and the "|"-separated buttons with an
// empty title, "Courier New" 8 to 36 points and no count-down; style 0 normal,
// 16 red, 48 the warning colours. The index of the clicked button.
Integer show_message(const QString& prompt, const QString& buttons, Long style = 0);

// The back colour of controls that only a technician mode shows or extends.
void highlight_for_technician(QWidget* control);
// A control's background as a BGR colour (the box's base, a button's face).
void set_background(QWidget* control, Long bgr);
// Back to the style's background.
void clear_background(QWidget* control);

// A text box of a dialog: selects its text when the focus enters it, turns
// red while the text fails its check, and checks it when the focus leaves it.
class EntryField : public QObject {
    Q_OBJECT
public:
    EntryField(InstrumentDialog* dialog, QLineEdit* box);

    // A number under a sign constraint (tolz::NumericConstraint, kAnySign for
    // none). While typing, the texts of a number being begun ("", "+", "-",
    // ".", "+.", "-.") do not count as bad; leaving a bad text shows the
    // "Input error" box and puts the focus back.
    EntryField& number(Integer constraint);
    // Only the given characters: a change to other text shows the message in
    // the "Input error" box at once (while the dialog is loaded).
    EntryField& characters(const QString& allowed, const QString& message);

    QLineEdit* box() const { return box_; }
    // The text passes its check now (a number being begun does not).
    bool valid() const;
    // A number field's value when valid.
    std::optional<Single> value() const;
    // The field's text as a command's value: without surrounding blanks.
    QString text_to_send() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Any, Number, Characters };
    void text_changed();
    bool typing_ok(const QString& text) const;
    void left();

    InstrumentDialog* dialog_;
    QLineEdit* box_;
    Kind kind_ = Kind::Any;
    Integer constraint_ = 0;
    QString allowed_;
    QString message_;
    bool in_check_ = false;
};

} // namespace dialogs

/*
 * Gives dialogs a common way to load, send, close and check their text boxes. InstrumentDialog
 * holds the loaded, closing, closed and edit-allowed flags; EntryField reads the first three
 * before it shows an error box, so a field stays quiet while the form is filled or closed. The
 * exit paths meet in request_close, which asks close_routine and ends the dialog only when that
 * agrees. Commands pass the edit lock and then the character filter before they reach the link.
 * begin_load must run before anything is sent, since the lock answer starts as not allowed.
 */
#include "dialogs/dialog_kit.h"

#include "common/gib.h"
#include "common/layout.h"
#include "common/passwordzorplus.h"
#include "common/tolz_text.h"
#include "common/tolz_widgets.h"
#include "common/vrk_mode.h"
#include "link/modelzorp.h"
#include "mainwin/main_services.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

namespace dialogs {
namespace tw = platform::twips;

namespace {
constexpr Long kRed = tw::rgb(255, 0, 0);

// Command buttons take their colour from a style sheet; other controls from
// their palette.
bool is_command_button(const QWidget* c) {
    // Check boxes and option buttons are QAbstractButtons too, so they are ruled out by class name
    // and get their colour through the palette.
    return qobject_cast<const QAbstractButton*>(c) && !c->inherits("QCheckBox") &&
           !c->inherits("QRadioButton");
}
} // namespace

// ---- InstrumentDialog ---------------------------------------------------------------------

InstrumentDialog::InstrumentDialog(QWidget* parent, const QString& object_name, CloseBox close_box)
    : QDialog(parent), close_box_(close_box) {
    setObjectName(object_name);
    setModal(true);
    layout::set_font(this, QString::fromLatin1(kFormFont), kFormFontSize, 0);
    if (close_box == CloseBox::None) tw::set_no_control_box(this);
    tw::set_fixed_border(this);
}

InstrumentDialog::~InstrumentDialog() {
    // The fields' watchers ask this dialog about every focus change, and the
    // controls are destroyed after it: take the focus away while it can
    // still answer, muted, so no field sends or checks on the way out.
    loaded_ = false;
    closed_ = true;
    if (QWidget* f = focusWidget()) f->clearFocus();
}

void InstrumentDialog::begin_load() {
    // Asked once and kept, so a lock that changes while the dialog is open has no effect on it.
    edit_allowed_ = passwordzorplus::menus_unlocked();
    loaded_ = false;
}

void InstrumentDialog::enable_for_editing(std::initializer_list<QWidget*> controls) {
    for (QWidget* c : controls)
        if (c) c->setEnabled(edit_allowed_);
}

void InstrumentDialog::request_close(Leave how) {
    // close_routine may show a message box, whose event loop can deliver another click on Exit.
    // The closing flag turns that second request away.
    if (closing_ || closed_) return;
    closing_ = true;
    const bool may_close = close_routine();
    closing_ = false;
    if (!may_close) return;
    // Set before done(), so that a close event arriving from then on is accepted and fields losing
    // the focus run no check.
    closed_ = true;
    if (how == Leave::NextChannel) mainwin::set_tunnel_flag();
    // The result is Accepted for both kinds of leaving; only the tunnel flag tells them apart.
    done(QDialog::Accepted);
}

void InstrumentDialog::let_leave_unchecked(QWidget* target) {
    unchecked_targets_.emplace_back(target);
}

bool InstrumentDialog::leaves_unchecked_to(const QWidget* target) const {
    // The list holds guarded pointers, which become null when their widget is destroyed. Without
    // this test, a focus that went nowhere would match such an entry.
    if (!target) return false;
    for (const auto& t : unchecked_targets_)
        if (t == target) return true;
    return false;
}

void InstrumentDialog::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    // The close routine talks to the instrument; it runs from the event loop,
    // not inside the window system's close.
    e->ignore();
    // With the dialog as context, the timer's call is dropped if the dialog is destroyed first.
    if (close_box_ == CloseBox::Shown) QTimer::singleShot(0, this, [this] { request_close(); });
}

// QDialog calls this for Esc. The base version is not called, because it would close the window
// without close_routine. A set escape button takes over completely: while it is disabled or
// hidden, Esc does nothing, even with a close box.
void InstrumentDialog::reject() {
    if (escape_button_) {
        if (escape_button_->isEnabled() && escape_button_->isVisible()) escape_button_->click();
        return;
    }
    if (close_box_ == CloseBox::Shown) request_close();
}

bool InstrumentDialog::send_channel(const QString& command, double timeout_s) {
    if (!edit_allowed_) return false;
    return modelzorp::send_channel_command(command_alphabet_only(command), timeout_s);
}

bool InstrumentDialog::send_system(const QString& command, double timeout_s) {
    if (!edit_allowed_) return false;
    return modelzorp::send_command(command_alphabet_only(command), timeout_s);
}

void InstrumentDialog::centre_on_screen() {
    // Half of the space left over goes on each side: a screen of 15000 twips and a dialog of 9000
    // give a left edge of 3000.
    layout::set_left(this, (tw::screen_width() - layout::width(this)) / 2);
    layout::set_top(this, (tw::screen_height() - layout::height(this)) / 2);
}

void InstrumentDialog::enable_technical_report() {
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setObjectName(QStringLiteral("f12_report"));
    // The window context lets the key work whichever control of the dialog has the focus.
    f12->setContext(Qt::WindowShortcut);
    connect(f12, &QShortcut::activated, this, [] {
        const QString report = mainwin::technical_info_text();
        if (!report.isEmpty()) show_message(report, QStringLiteral("OK"), 0);
    });
}

// ---- Free helpers ---------------------------------------------------------------------------

QString command_alphabet_only(const QString& command) {
    // The filter keeps what follows a TAB as it is; with no TAB left it
    // filters the whole text.
    return modelzorp::filter_command(QString(command).remove(u'\t'));
}

Integer show_message(const QString& prompt, const QString& buttons, Long style) {
    return gib::gmb_show(prompt, buttons, style, QString(), QStringLiteral("Courier New"), 0.0, 8,
                         36);
}

void set_background(QWidget* control, Long bgr) {
    if (is_command_button(control)) {
        layout::set_back_color(static_cast<QAbstractButton*>(control), bgr);
        return;
    }
    QPalette p = control->palette();
    const QColor c = tw::color_from_bgr(bgr);
    // Text boxes and lists paint with Base, labels with Window; setting each role lets one
    // function serve them all.
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    // Check boxes and option buttons fill their background in the button role.
    p.setColor(QPalette::Button, c);
    control->setPalette(p);
    // Check boxes, option buttons and labels paint their own background only so.
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractItemView*>(control))
        control->setAutoFillBackground(true);
}

void clear_background(QWidget* control) {
    if (is_command_button(control)) {
        layout::set_back_color(static_cast<QAbstractButton*>(control), std::nullopt);
        return;
    }
    // An empty palette sets no colour itself, so the control inherits again. Other palette changes
    // made to the control are lost with it.
    control->setPalette(QPalette());
    control->setAutoFillBackground(false);
}

void highlight_for_technician(QWidget* control) {
    set_background(control, vrk_mode::tech_highlight_color());
}

// ---- EntryField -------------------------------------------------------------------------------

EntryField::EntryField(InstrumentDialog* dialog, QLineEdit* box)
    : QObject(box), dialog_(dialog), box_(box) {
    // The box is this object's parent and deletes it; the dialog is only referred to.
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, &EntryField::text_changed);
}

EntryField& EntryField::number(Integer constraint) {
    kind_ = Kind::Number;
    constraint_ = constraint;
    // Checks the text already in the box, so that a rule set after filling still colours it.
    text_changed();
    return *this;
}

EntryField& EntryField::characters(const QString& allowed, const QString& message) {
    kind_ = Kind::Characters;
    allowed_ = allowed;
    message_ = message;
    text_changed();
    return *this;
}

namespace {
bool is_number_begun(const QString& text) {
    static const QStringList begun = {
        QString(),           QStringLiteral("+"),  QStringLiteral("-"),
        QStringLiteral("."), QStringLiteral("+."), QStringLiteral("-.")};
    return begun.contains(text);
}
} // namespace

// The lenient check, used for the colour while typing: "-" passes here but fails valid(), because
// it has no value yet.
bool EntryField::typing_ok(const QString& text) const {
    switch (kind_) {
    case Kind::Number:
        return is_number_begun(text) || value().has_value();
    case Kind::Characters:
        for (QChar c : text)
            if (!allowed_.contains(c)) return false;
        return true;
    case Kind::Any:
        break;
    }
    return true;
}

// An empty text is bad for a number field but good for a character field, where no character
// breaks the rule.
bool EntryField::valid() const {
    if (kind_ == Kind::Number) return value().has_value();
    return typing_ok(box_->text());
}

std::optional<Single> EntryField::value() const {
    if (kind_ != Kind::Number) return std::nullopt;
    Single v = 0;
    if (!tolz::check_single_text(box_->text(), v, constraint_, QString()).isEmpty())
        return std::nullopt;
    return v;
}

// Only the sent text is trimmed. The checks see the blanks, so a character field that does not
// allow them turns red.
QString EntryField::text_to_send() const {
    return box_->text().trimmed();
}

void EntryField::text_changed() {
    const bool ok = typing_ok(box_->text());
    if (ok)
        clear_background(box_);
    else
        set_background(box_, kRed);
    // With only digits allowed, "12a" turns red and brings the box at once. in_check_ keeps a text
    // change made during the check from opening a second box.
    if (!ok && kind_ == Kind::Characters && dialog_->loaded() && !in_check_) {
        in_check_ = true;
        tolz::check_text_box_chars(box_, allowed_, message_);
        in_check_ = false;
    }
}

void EntryField::left() {
    if (kind_ != Kind::Number || in_check_) return;
    // Nothing is checked while close_routine runs, so a routine that cares about bad fields has to
    // ask valid() itself.
    if (!dialog_->loaded() || dialog_->closing() || dialog_->closed()) return;
    // Qt has already moved the focus when it sends the focus-out event, so this is the widget
    // being entered.
    if (dialog_->leaves_unchecked_to(QApplication::focusWidget())) return;
    in_check_ = true;
    Single v = 0;
    tolz::validate_text_box(box_, v, constraint_);
    in_check_ = false;
}

bool EntryField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::FocusIn) {
            // After the mouse press that gave the focus has placed the cursor.
            QTimer::singleShot(0, box_, [b = box_] { b->setSelection(0, 100); });
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            // Switching windows or opening a popup or menu is not leaving the field, and an error
            // box would only get in the way.
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason &&
                r != Qt::MenuBarFocusReason)
                left();
        }
    }
    // The event is only watched and still goes on to the box, which needs it for its cursor.
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs

/*
 * Asks for a password, or for the current one and a new one typed twice, and hands the entries to
 * the password module through pwd_set_result. The constructor makes the first row and the buttons,
 * then form_load adds the further rows and lays out the window. The mode comes from
 * pwd_change_mode, read while loading and again on OK, so it must be set before construction and
 * stay the same until the dialog closes; otherwise btn_ok_click could index rows that were not
 * made.
 */
#include "common/frm_password.h"
#include "common/names.h"

#include "common/layout.h"
#include "common/password.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace tw = platform::twips;

platform::MsgAnswer critical(const QString& text, platform::MsgButtons buttons) {
    return platform::prompter().message_box(
        {text, QString(), buttons, platform::MsgIcon::Critical});
}

// A text box at least as high as its style needs to show its text whole.
void at_least_hint_height(QWidget* w) {
    // sizeHint is in pixels while the layout works in twips, so it is converted before the
    // comparison; the box can only grow here, not shrink.
    const double hint = tw::from_pixels_y(w->sizeHint().height());
    if (layout::height(w) < hint) layout::set_height(w, hint);
}

} // namespace

frm_password::frm_password(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_password"));
    tw::set_no_control_box(this);
    layout::set_font(this, platform::fonts::kFormFont);

    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lb_title_0"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout::set_width(label, 2175);
    layout::set_height(label, 255);
    lb_title.push_back(label);

    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("txt_password_0"));
    box->setEchoMode(QLineEdit::Password);
    layout::set_width(box, 1455);
    layout::set_height(box, 285);
    txt_password.push_back(box);

    btn_ok = new QPushButton(this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setDefault(true);
    layout::set_width(btn_ok, 1035);
    layout::set_height(btn_ok, 375);

    btn_cancel = new QPushButton(this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    // Without auto-default, Cancel does not take over as the default button when it gets the
    // focus, so Enter still presses btn_ok.
    btn_cancel->setAutoDefault(false);
    layout::set_width(btn_cancel, 1035);
    layout::set_height(btn_cancel, 375);

    connect(btn_ok, &QPushButton::clicked, this, &frm_password::btn_ok_click);
    connect(btn_cancel, &QPushButton::clicked, this, &frm_password::btn_cancel_click);

    form_load();
    tw::set_fixed_border(this);
}

void frm_password::form_load() {
    // Cleared first, so a dialog that is cancelled or closed leaves a negative result rather than
    // that of an earlier run.
    password::pwd_set_result(false, QString(), QString());
    const bool change = password::pwd_change_mode();
    last_row_ = change ? 2 : 0;

    // Must come before the rows are laid out, because the label's height is then scaled from this
    // box.
    at_least_hint_height(txt_password[0]);
    layout::start_layout(lb_title[0], -1, -1, -1);
    layout::place_right_of(txt_password[0], lb_title[0], layout::kTopsAligned, 1);
    layout::scale_height_from(lb_title[0], txt_password[0], 1);

    for (int i = 0; i <= last_row_; ++i) {
        layout::load_show_label(this, lb_title, i);
        layout::load_show_text_box(this, txt_password, i);
        if (i > 0) {
            layout::place_below(lb_title[i], lb_title[i - 1], layout::kLeftsAligned, 1);
            layout::place_right_of(txt_password[i], lb_title[i], layout::kTopsAligned, 1);
        }
        lb_title[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Masked here for each box, so a row added by load_show_text_box does not depend on what
        // that call copies.
        txt_password[i]->setEchoMode(QLineEdit::Password);
        if (i > 0) setTabOrder(txt_password[i - 1], txt_password[i]);
    }
    setTabOrder(txt_password[last_row_], btn_ok);
    setTabOrder(btn_ok, btn_cancel);
    txt_password[0]->setFocus();

    setWindowTitle(password::pwd_caption());
    if (change) {
        lb_title[0]->setText(QStringLiteral("Current password"));
        lb_title[1]->setText(QStringLiteral("New password"));
        lb_title[2]->setText(QStringLiteral("Retype New password"));
    } else {
        lb_title[0]->setText(QStringLiteral("Enter password"));
    }

    layout::place_below(btn_ok, lb_title[last_row_], layout::kCentredAcross, 1);
    layout::place_below(btn_cancel, txt_password[last_row_], layout::kCentredAcross, 1);
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        layout::fit_form(this, txt_password[0], btn_ok);
    btn_ok->setText(QStringLiteral("O&k"));
    btn_cancel->setText(QStringLiteral("&Cancel"));

    layout::centre_on_screen(this);
}

// In enter mode the single text is stored without any check, even when it is empty; in change mode
// the new password is compared and measured first.
void frm_password::btn_ok_click() {
    if (!password::pwd_change_mode()) {
        password::pwd_set_result(true, txt_password[0]->text(), QString());
        accept();
        return;
    }
    const QString current = txt_password[0]->text();
    const QString typed = txt_password[1]->text();
    // The comparison is case-sensitive, and a mismatch keeps the dialog open with its boxes as
    // typed. Two empty entries match and go on to the length check.
    if (typed != txt_password[2]->text()) {
        critical(QStringLiteral("Passwords are not the same!") + names::kCrLf +
                     QStringLiteral("NOT changing password"),
                 platform::MsgButtons::Ok);
        return;
    }
    // size() counts UTF-16 units: "ab" gives 2 and brings up the question, "abc" gives 3 and
    // passes.
    if (typed.size() < 3) {
        const auto a =
            critical(QStringLiteral("Password should be 3 characters minimum") + names::kCrLf +
                         names::kCrLf + QStringLiteral("Do you want to choose a new password?"),
                     platform::MsgButtons::YesNo);
        if (a == platform::MsgAnswer::Yes) {
            reject();
            return;
        }
    }
    password::pwd_set_result(true, current, typed);
    accept();
}

// Stores nothing, so the result that form_load cleared still stands.
void frm_password::btn_cancel_click() {
    reject();
}

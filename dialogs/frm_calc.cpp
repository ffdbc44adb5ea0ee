#include "dialogs/frm_calc.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/passwordzorplus.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "dialogs/value_boxes.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "platform/twips.h"
#include "words/calc.h"
#include "words/cf.h"
#include "words/chn.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace calc = words::calc;
using dialogs::kQueryTimeout;

namespace {

// Indexed by the Box enum, like lb_title and txt_input2, so the three must keep one order.
const char* const kRowTitles[5] = {"RPN String", "Full Scale", "Constant A", "Constant B",
                                   "Constant C"};
constexpr Long kRed = platform::twips::rgb(255, 0, 0);

// The designed widths of the list and of the key help, in twips.
constexpr double kListWidth = 2175;
constexpr double kHelpWidth = 2775;

// Valid for kConstantA to kConstantC only. Subtracting 2 turns the box number into a constant
// index from 0: kConstantB is box 3, so it takes the index letter of 1.
QString constant_code(int box) {
    return QLatin1String(words::cf::kCc) + tolz::index_letter(static_cast<Integer>(box - 2));
}

} // namespace

frm_calc::frm_calc(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_calc"), CloseBox::Shown) {
    using dialogs::make_control;
    lb_calc_type = make_control<QLabel>(this, QStringLiteral("lb_calc_type"), kListWidth, 255);
    ls_calc_type =
        make_control<QListWidget>(this, QStringLiteral("ls_calc_type"), kListWidth, 3000);
    ls_calc_type->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row 0 of both arrays is made here and serves as their first member; form_load adds rows 1 to
    // 4.
    lb_title.push_back(make_control<QLabel>(this, QStringLiteral("lb_title_0"), 1335, 285));
    txt_input2.push_back(make_control<QLineEdit>(this, QStringLiteral("txt_input2_0"), 1335, 285));
    lb_rpn = make_control<QLabel>(this, QStringLiteral("lb_rpn"), kHelpWidth, 3000);
    lb_rpn->setFrameStyle(QFrame::Box | QFrame::Plain);
    lb_rpn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_rpn->setMargin(2);
    lb_calc = make_control<QLabel>(this, QStringLiteral("lb_calc"), kHelpWidth, 255);
    const auto leave = dialogs::make_leave_buttons(this, false);
    btn_next = leave.next;
    btn_exit = leave.exit;

    // The layout reads all five rows and their final sizes, so loading comes first. laid_out_ is
    // set only then, which keeps an earlier resize event from indexing rows that do not exist yet.
    form_load();
    laid_out_ = true;
    form_resize();
    centre_on_screen();
    enable_technical_report();
}

// Checks against the table's 27 slots, not the item count: slots behind the last item hold -1 from
// fill_formula_list, so an unused row and a missing selection (-1) give the same answer.
int frm_calc::code_at(int position) const {
    if (position < 0 || position >= static_cast<int>(code_table_.size())) return -1;
    return code_table_[static_cast<size_t>(position)];
}

// Returns -1 when the list does not offer the formula, for example when the instrument holds one
// that needs a channel which is not fitted. form_load then has no row to select, and rpn_changed
// leaves the selection alone.
int frm_calc::position_of(int code) const {
    for (size_t p = 0; p < code_table_.size(); ++p)
        if (code_table_[p] == code) return static_cast<int>(p);
    return -1;
}

void frm_calc::form_load() {
    // 1. The edit permission, once; the key help and the sizes; the rows.
    begin_load();
    lb_rpn->setText(calc::rpn_help_lines(vrk_mode::tech_bit2_set()).join(u'\n'));
    for (int i = 1; i < kBoxCount; ++i) {
        layout::load_show_label(this, lb_title, i);
        layout::load_show_text_box(this, txt_input2, i);
    }
    for (int i = 0; i < kBoxCount; ++i) {
        lb_title[i]->setText(QString::fromLatin1(kRowTitles[i]));
        lb_title[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lb_calc_type->setText(QStringLiteral("Calculation Type"));
    lb_calc->setText(QStringLiteral("Calculation Constants"));
    txt_input2[kRpn]->installEventFilter(this);

    // 2. The formulas of the fitted channels.
    fill_formula_list();
    size_controls();

    // 3. The full scale.
    txt_input2[kFullScale]->setText(
        modelzorp::query_channel_text(QLatin1String(words::chn::kFs), kQueryTimeout));

    // 4. The formula in the flag word.
    const int code =
        calc::formula_of(modelzorp::query_channel_hex_long(QLatin1String(words::cf::kCf)));
    list_choice::select_row(ls_calc_type, position_of(code));

    // 5. The constants.
    for (int i = kConstantA; i <= kConstantC; ++i)
        txt_input2[i]->setText(modelzorp::query_channel_text(constant_code(i), kQueryTimeout));
    for (int i = kFullScale; i <= kConstantC; ++i) {
        auto* field = &(new dialogs::EntryField(this, txt_input2[i]))
                           ->number(i == kFullScale ? tolz::kPositive : tolz::kAnySign);
        dialogs::send_on_leave(this, field, [this, i](const QString& v) { send_value(i, v); });
    }

    // 6. The RPN string.
    txt_input2[kRpn]->setText(read_rpn());

    // 7. What may be changed.
    enable_for_editing({ls_calc_type, txt_input2[kFullScale], txt_input2[kConstantA],
                        txt_input2[kConstantB], txt_input2[kConstantC]});
    enable_rpn_box(code_at(list_choice::selected_row(ls_calc_type)));
    list_choice::on_chosen(ls_calc_type, this,
                           when_loaded([this](auto&&...) { formula_clicked(); }));
    connect(txt_input2[kRpn], &QLineEdit::textChanged, this,
            when_loaded([this](auto&&...) { rpn_changed(); }));

    // 8.
    end_load();
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Calibrate")));
}

// Item and code are stored under the same index p, which is what makes a row number a key into
// code_table_. The table is cleared to -1 first so that no code of an earlier filling remains
// behind a shorter list. The codes must fit its 27 slots.
void frm_calc::fill_formula_list() {
    ls_calc_type->clear();
    code_table_.fill(-1);
    const std::vector<int> codes =
        calc::formula_list(modelzorp::channel_type(1) != QLatin1String("NONE"),
                           modelzorp::channel_type(2) != QLatin1String("NONE"));
    for (size_t p = 0; p < codes.size(); ++p) {
        ls_calc_type->addItem(calc::formula_caption(codes[p]));
        code_table_[p] = codes[p];
    }
}

// Works from the help outwards: its text sets its width and height, the list copies the height,
// and the rows share the width. form_resize only places the controls, so sizes changed here need a
// new layout to take effect.
void frm_calc::size_controls() {
    // The key help as high as its lines and a half, the list as high as the
    // help, and each label and box of the rows half the help's width.
    // As high as its lines and half a line more: the label's own measure of
    // its lines, which lays them out as it paints them.
    const int line = QFontMetrics(lb_rpn->font()).lineSpacing();
    layout::set_width(lb_rpn,
                      std::max(kHelpWidth, layout::text_width_of(this, lb_rpn->text()) + 240));
    // The sum is made in pixels and converted once. Adding 1 before halving rounds up: a line
    // spacing of 15 adds 8 pixels.
    layout::set_height(
        lb_rpn, platform::twips::from_pixels_y(lb_rpn->sizeHint().height() + (line + 1) / 2));
    layout::set_height(ls_calc_type, layout::height(lb_rpn));
    // The designed width is the minimum; a longer caption widens the list to its text plus 600
    // twips.
    double widest = kListWidth;
    for (int i = 0; i < ls_calc_type->count(); ++i)
        widest = std::max(widest, layout::text_width_of(this, ls_calc_type->item(i)->text()) + 600);
    layout::set_width(ls_calc_type, widest);
    layout::set_width(lb_calc_type, layout::width(ls_calc_type));
    // The gap is taken off before halving, so label, gap and box together span the help below
    // them. With a help width of 2775 and a gap of 75, each gets 1350.
    const double half = (layout::width(lb_rpn) - layout::layout_gap()) / 2;
    for (int i = 0; i < kBoxCount; ++i) {
        layout::set_width(lb_title[i], half);
        layout::set_width(txt_input2[i], half);
    }
    layout::set_width(lb_calc, layout::width(lb_rpn));
}

QString frm_calc::read_rpn() {
    const QString reply = modelzorp::query_channel_text(QLatin1String(calc::kRpn), kQueryTimeout);
    // A reply that is not hex is fatal: the link's reader tells and ends the program.
    return calc::rpn_from_decoded(hexstr::hex_to_text(reply, false));
}

// Needs the user-defined formula, the edit permission and unlocked menus together. With any of
// them missing the string is still shown, but greyed along with its title.
void frm_calc::enable_rpn_box(int code) {
    const bool on =
        code == calc::kUserDefined && edit_allowed() && passwordzorplus::menus_unlocked();
    txt_input2[kRpn]->setEnabled(on);
    lb_title[kRpn]->setEnabled(on);
}

void frm_calc::formula_clicked() {
    // A click that arrives while a choice is being sent is sent after it, so
    // the list never shows a formula the instrument was not given.
    if (busy_) return;
    busy_ = true;
    for (int sent = -1;;) {
        const int code = code_at(list_choice::selected_row(ls_calc_type));
        if (code < 0 || code == sent) break;
        dialogs::send_flag_word_and_take(this, calc::word_of(code));
        {
            Unloaded mute(*this);
            txt_input2[kRpn]->setText(read_rpn());
        }
        enable_rpn_box(code);
        sent = code;
    }
    busy_ = false;
}

void frm_calc::rpn_changed() {
    QLineEdit* box = txt_input2[kRpn];
    const QString text = box->text();
    if (!calc::check_rpn(text)) {
        dialogs::set_background(box, kRed);
        return;
    }
    dialogs::clear_background(box);
    // Every state of the typing that passes the check goes out.
    if (!send_channel(QLatin1String(calc::kRpn) + calc::rpn_to_wire(text),
                      dialogs::kSlowSetTimeout))
        return;
    const int code =
        calc::formula_of(modelzorp::query_channel_hex_long(QLatin1String(words::cf::kCf)));
    const int position = position_of(code);
    if (position >= 0) {
        Unloaded mute(*this);
        list_choice::select_row(ls_calc_type, position);
    }
}

void frm_calc::rpn_left() {
    if (calc::check_rpn(txt_input2[kRpn]->text())) return;
    QApplication::beep();
    dialogs::show_message(QStringLiteral("Invalid RPN String -- Please correct"),
                          QStringLiteral("OK"), 16);
    // Comes after the message so that the focus ends in the box. The FocusIn this causes also
    // selects the faulty text, ready to be typed over.
    txt_input2[kRpn]->setFocus(Qt::OtherFocusReason);
}

bool frm_calc::eventFilter(QObject* watched, QEvent* event) {
    // Events may arrive before the constructor has made the box; the null pointer then matches no
    // watched object and they go to the base class.
    QLineEdit* box = txt_input2.empty() ? nullptr : txt_input2[kRpn];
    if (watched != box) return InstrumentDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Typing before the selection below was made keeps what it typed.
        select_pending_ = false;
        // Only the RPN characters may be typed; control keys pass.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Tests single printable characters only. Backspace arrives as 8 and arrow keys with an
        // empty text, so both pass. Pasted text does not come through here character by character;
        // check_rpn catches it in rpn_changed.
        if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() != 127 &&
            !calc::rpn_alphabet().contains(t[0])) {
            QApplication::beep();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // After the mouse press that gave the focus has placed the cursor.
        select_pending_ = true;
        // A zero timer runs once the pending events are handled. Naming the box as context drops
        // the call if the box is destroyed first.
        QTimer::singleShot(0, box, [this, box] {
            if (select_pending_) box->setSelection(0, 100);
            select_pending_ = false;
        });
        break;
    case QEvent::FocusOut:
        // The check is skipped while the dialog loads or closes, so a faulty string cannot hold up
        // the way out.
        if (dialogs::leaves_control(static_cast<QFocusEvent*>(event)->reason()) && loaded() &&
            !closing() && !closed())
            rpn_left();
        break;
    default:
        break;
    }
    return InstrumentDialog::eventFilter(watched, event);
}

// The value follows its code directly, without a separator. Full scale takes the send_and_take
// route, the constants the plain one.
void frm_calc::send_value(int box, const QString& value) {
    if (box == kFullScale)
        dialogs::send_and_take(this, QLatin1String(words::chn::kFs) + value);
    else
        send_channel(constant_code(box) + value);
}

void frm_calc::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    if (laid_out_) form_resize();
}

// Builds three columns: formulas, RPN string with help, then full scale with constants. Each
// control is placed against one already placed, so the order of the calls matters.
void frm_calc::form_resize() {
    using namespace layout;
    start_layout(lb_calc_type, -1, -1, -1);
    place_below(ls_calc_type, lb_calc_type, kLeftsAligned, 0);
    place_right_of(lb_title[kRpn], lb_calc_type, kTopsAligned, 1);
    place_right_of(txt_input2[kRpn], lb_title[kRpn], kTopsAligned, 1);
    place_below(lb_rpn, lb_title[kRpn], kLeftsAligned, 1);
    place_right_of(lb_title[kFullScale], txt_input2[kRpn], kTopsAligned, 1);
    place_right_of(txt_input2[kFullScale], lb_title[kFullScale], kTopsAligned, 1);
    place_below(lb_calc, lb_title[kFullScale], kLeftsAligned, 1);
    for (int i = kConstantA; i <= kConstantC; ++i) {
        // Constant A hangs half a gap below the heading, B and C a full gap below the label before
        // them.
        place_below(lb_title[i], i == kConstantA ? static_cast<QWidget*>(lb_calc) : lb_title[i - 1],
                    kLeftsAligned, i == kConstantA ? 0.5 : 1);
        place_right_of(txt_input2[i], lb_title[i], kTopsAligned, 1);
    }
    // The buttons stack upwards from the bottom edge of the help, so Exit is placed before Next.
    // The form is fitted last, once its outermost controls are in position.
    place_right_of(btn_exit, lb_rpn, kBottomsAligned, 1);
    place_above(btn_next, btn_exit, kLeftsAligned, 1);
    fit_form(this, txt_input2[kConstantC], btn_exit);
}

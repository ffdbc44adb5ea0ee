/*
 * Shows the calibration of a frequency input and sends the flag word again whenever one of its
 * controls is used. form_load hands the three value boxes to load_transducer_values, which returns
 * the unit, then unpacks the flag word into read_ and the controls before it connects them. From
 * then on each click or choice runs send_frequency_flags, which builds the word from all the
 * controls and not just from the one that changed. read_ is set only at loading and supplies the
 * input type while no row is selected.
 */
#include "dialogs/frm_ctua.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/tolz_text.h"
#include "dialogs/value_boxes.h"
#include "link/modelzorp.h"
#include "words/chn.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace ctu = words::ctu;
using dialogs::kQueryTimeout;

namespace {

// Indexed by Value. The transducer caption is also quoted in the tip of the frequency box, so both
// follow a change made here.
const char* const kValueTitles[3] = {"Full Scale", "Xdcr Value", "Xdcr Frequency"};

// Caption, box and unit label share this width and so line up as one column per value.
constexpr double kValueWidth = 1335;
constexpr double kFlagWidth = 1815;

} // namespace

frm_ctua::frm_ctua(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_ctua"), CloseBox::Shown) {
    using dialogs::make_control;
    lb_value.push_back(make_control<QLabel>(this, QStringLiteral("lb_value_0"), kValueWidth, 255));
    txt_value.push_back(
        make_control<QLineEdit>(this, QStringLiteral("txt_value_0"), kValueWidth, 285));
    lb_unit.push_back(make_control<QLabel>(this, QStringLiteral("lb_unit_0"), kValueWidth, 255));
    lb_eq = make_control<QLabel>(this, QStringLiteral("lb_eq"), 195, 255);
    cb_flag.push_back(make_control<QCheckBox>(this, QStringLiteral("cb_flag_0"), kFlagWidth, 255));
    fr_zero_return =
        make_control<QGroupBox>(this, QStringLiteral("fr_zero_return"), kFlagWidth, 855);
    for (int i = 0; i < 2; ++i) {
        auto* rb = make_control<QRadioButton>(
            fr_zero_return, QStringLiteral("rb_zero_return_%1").arg(i), 1575, 255);
        layout::set_left(rb, 120);
        // The buttons sit at 270 and 540. The second ends at 795, inside the frame's height of
        // 855.
        layout::set_top(rb, 270 + 270 * i);
        rb_zero_return.push_back(rb);
    }
    lb_threshold = make_control<QLabel>(this, QStringLiteral("lb_threshold"), kFlagWidth, 255);
    ls_threshold =
        make_control<QListWidget>(this, QStringLiteral("ls_threshold"), kFlagWidth, 1455);
    ls_threshold->setSelectionMode(QAbstractItemView::SingleSelection);
    // A box that has the focus is left, and so sent, before Exit closes.
    const auto leave = dialogs::make_leave_buttons(this, true);
    btn_next = leave.next;
    btn_exit = leave.exit;

    form_load();
    laid_out_ = true;
    form_resize();
    centre_on_screen();
    enable_technical_report();
}

// The controls get their stored state before any handler is connected, and end_load comes after
// both, so filling the dialog sends nothing.
void frm_ctua::form_load() {
    // 1. The edit permission, once.
    begin_load();
    for (int i = 0; i < 3; ++i) {
        layout::load_show_label(this, lb_value, i);
        layout::load_show_text_box(this, txt_value, i);
        layout::load_show_label(this, lb_unit, i);
        lb_value[i]->setText(QString::fromLatin1(kValueTitles[i]));
    }
    // Index 0 came from the constructor; this adds the second box, which the next lines and
    // send_frequency_flags index.
    layout::load_show_check_box(this, cb_flag, 1);
    cb_flag[kInverted]->setText(QString::fromLatin1(ctu::kInvertedCaption));
    cb_flag[kFiltered]->setText(QString::fromLatin1(ctu::kFilteredCaption));
    lb_eq->setText(QStringLiteral("="));
    lb_eq->setAlignment(Qt::AlignCenter);
    fr_zero_return->setTitle(QStringLiteral("Lowest Freq."));
    const QStringList lowest = ctu::lowest_frequency_texts();
    for (int i = 0; i < 2; ++i)
        rb_zero_return[i]->setText(lowest[i]);
    lb_threshold->setText(QStringLiteral("Input Type"));
    // The frequency is in hertz whatever the channel's unit is; the other two labels wait for the
    // unit read below.
    lb_unit[kXdcrFrequency]->setText(QStringLiteral("Hz"));
    const QString tip = QStringLiteral("An convienient value in engineering unit to calibrate "
                                       "the Xdcr at");
    layout::set_tool_tip(lb_value[kXdcrValue], tip);
    layout::set_tool_tip(txt_value[kXdcrValue], tip);
    const QString hz_tip = QStringLiteral("The frequency in Hz, the corresponds to the \"") +
                           QString::fromLatin1(kValueTitles[kXdcrValue]) + u'"';
    layout::set_tool_tip(lb_value[kXdcrFrequency], hz_tip);
    layout::set_tool_tip(txt_value[kXdcrFrequency], hz_tip);

    // 2. The input types.
    ls_threshold->clear();
    ls_threshold->addItems(ctu::input_type_texts());
    // Has to follow the filling of the list, as the height depends on its items. form_resize later
    // hangs the buttons below this list.
    dialogs::fit_list_height(this, ls_threshold);

    // 3. The values and the unit.
    const QString unit = dialogs::load_transducer_values(this, txt_value);
    lb_unit[kFullScale]->setText(unit);
    lb_unit[kXdcrValue]->setText(unit);

    // 4. and 5. The flag word.
    read_ = ctu::unpack(modelzorp::query_channel_hex_long(QLatin1String(words::cf::kCf)));
    cb_flag[kInverted]->setChecked(read_.inverted);
    cb_flag[kFiltered]->setChecked(read_.filtered);
    // Button 1 stands for lowest_fine and button 0 for its absence. One of them is always checked
    // here, so reading button 1 alone is enough when sending.
    rb_zero_return[read_.lowest_fine ? 1 : 0]->setChecked(true);
    // A type the list does not name selects nothing and is written back as read.
    list_choice::select_row(ls_threshold, read_.input_type);

    // Qt emits clicked for a user's click but not for setChecked, so the state set above raises no
    // command.
    for (QCheckBox* c : cb_flag)
        connect(c, &QCheckBox::clicked, this,
                when_loaded([this](auto&&...) { send_frequency_flags(); }));
    // A choice gives one clicked, from the button chosen. The toggled signal would also come from
    // the button switched off and send the word twice.
    for (QRadioButton* r : rb_zero_return)
        connect(r, &QRadioButton::clicked, this,
                when_loaded([this](auto&&...) { send_frequency_flags(); }));
    list_choice::on_chosen(ls_threshold, this,
                           when_loaded([this](auto&&...) { send_frequency_flags(); }));

    // 6. and 7.
    enable_for_editing({ls_threshold, txt_value[0], txt_value[1], txt_value[2], cb_flag[0],
                        cb_flag[1], rb_zero_return[0], rb_zero_return[1]});
    end_load();
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Calibrate")));
}

// Serves the check boxes, the radio buttons and the list alike, since it reads all of them each
// time.
void frm_ctua::send_frequency_flags() {
    // Bits outside the four fields are written as 0.
    ctu::FrequencyFlags f;
    f.inverted = cb_flag[kInverted]->isChecked();
    f.filtered = cb_flag[kFiltered]->isChecked();
    const int row = list_choice::selected_row(ls_threshold);
    // If the stored type is, say, 9 and the list has no row 9, a click on a check box still sends
    // 9. Once a row is chosen, its number is the type.
    f.input_type = row >= 0 ? row : read_.input_type;
    f.lowest_fine = rb_zero_return[1]->isChecked();
    dialogs::send_flag_word_and_take(this, ctu::pack(f));
}

void frm_ctua::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    // Resize events that arrive before form_load is done are skipped, because the second and third
    // value columns do not exist until then.
    if (laid_out_) form_resize();
}

void frm_ctua::form_resize() {
    using namespace layout;
    // The value row: each caption above its box, each unit label below it,
    // "=" between the two calibration boxes.
    start_layout(lb_value[kFullScale], -1, -1, -1);
    place_below(txt_value[kFullScale], lb_value[kFullScale], kLeftsAligned, 0);
    place_right_of(txt_value[kXdcrValue], txt_value[kFullScale], kTopsAligned, 1);
    place_right_of(lb_eq, txt_value[kXdcrValue], kCentredDown, 1);
    place_right_of(txt_value[kXdcrFrequency], lb_eq, kCentredDown, 1);
    // Keeps the left edge just set and takes the top directly from the other box, so the two line
    // up without relying on the centring through the lower "=" label.
    place_relative(txt_value[kXdcrFrequency], txt_value[kXdcrValue], kLeftUnchanged, kTopsAligned,
                   1, 1);
    for (int i = 0; i < 3; ++i) {
        // Caption 0 is the starting point of the layout and its box hangs from it, so it is not
        // moved. The other two boxes were placed first, and their captions follow them.
        if (i > 0) place_above(lb_value[i], txt_value[i], kLeftsAligned, 0);
        place_below(lb_unit[i], txt_value[i], kLeftsAligned, 0);
    }
    // Below the first column the flags; the input types beside them.
    place_below(cb_flag[kInverted], lb_unit[kFullScale], kLeftsAligned, 1);
    place_below(cb_flag[kFiltered], cb_flag[kInverted], kLeftsAligned, 0.5);
    place_below(fr_zero_return, cb_flag[kFiltered], kLeftsAligned, 1);
    // Level with the first flag, so the input types form a second column beside the flags and the
    // frame.
    place_right_of(lb_threshold, cb_flag[kInverted], kTopsAligned, 1);
    place_below(ls_threshold, lb_threshold, kLeftsAligned, 0);
    place_below(btn_exit, ls_threshold, kRightsAligned, 2);
    place_left_of(btn_next, btn_exit, kTopsAligned, 1);
    // The frequency column reaches furthest to the right and Exit closes the column of input
    // types, so the form is fitted to these two.
    fit_form(this, lb_value[kXdcrFrequency], btn_exit);
}

/*
 * Shows the settings of the current channel in arrays of controls and turns them back into
 * commands on closing. The constructor makes the first member of each array; form_load adds the
 * rest, fills the lists and then reads the values that select rows in them. lc_read_ and ck_read_
 * keep the option bytes as read, and send_channel_options lays the controls over copies of them.
 * close_routine sends the options, the filter, the unit name and the changed limits in that order.
 * It asks for the current channel afresh, so that channel must stay the same while the dialog is
 * open.
 */
#include "dialogs/frm_chn.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/numz.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace chn = words::chn;
using dialogs::kQueryTimeout;

namespace {

// The field commands, indexed like the fields.
const char* const kFieldCodes[6] = {"FS", "UN", "HL", "LL", "HH", "LH"};
// Indexed by Field, as kFieldCodes is, so the enum and both tables have to change together.
const char* const kFieldTitles[6] = {"Full Scale", "Unit Name",       "High Limit",
                                     "Low Limit",  "High Hysteresis", "Low Hysteresis"};
// Indexed by Option, which is also the order down the screen. It is not tied to the bits of the
// two bytes, since packing goes through named members.
const char* const kOptionCaptions[8] = {
    "Latch High Limit",      "Latch Low Limit",          "Absolute Limits",
    "Tare Key Doesn't Tare", "Reset Doesn't Clear Tare", "Don't flash backlight on limit violation",
    "Max/Min on raw data",   "Reset Key resets counter"};

// A change smaller than ten parts per million of the new value is no change.
constexpr double kLimitTolerance = 0.00001;

// The designed size of the form, in twips.
constexpr double kFormWidth = 9180;
constexpr double kFormHeight = 5190;

QString hex(Long value, Integer digits) {
    return hexstr::long_to_hex(value, digits);
}

} // namespace

frm_chn::frm_chn(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_chn"), CloseBox::Shown) {
    // The design members of the control arrays.
    lb_title.push_back(
        dialogs::make_control<QLabel>(this, QStringLiteral("lb_title_0"), 1335, 315));
    txt_input.push_back(
        dialogs::make_control<QLineEdit>(this, QStringLiteral("txt_input_0"), 2535, 315));
    cb_stuff.push_back(
        dialogs::make_control<QCheckBox>(this, QStringLiteral("cb_stuff_0"), 3615, 255));
    fr_limit_data =
        dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_limit_data"), 1815, 1755);
    for (int i = 0; i < 5; ++i) {
        auto* rb = dialogs::make_control<QRadioButton>(
            fr_limit_data, QStringLiteral("rb_limit_data_%1").arg(i), 1575, 255);
        layout::set_left(rb, 120);
        // The tops run 300, 585, 870, 1155 and 1440. The last button ends at 1695, inside the
        // frame's height of 1755, so a sixth one would need a taller frame.
        layout::set_top(rb, 300 + 285 * i);
        rb_limit_data.push_back(rb);
    }
    lb_filter = dialogs::make_control<QLabel>(this, QStringLiteral("lb_filter"), 1095, 255);
    ls_filter = dialogs::make_control<QListWidget>(this, QStringLiteral("ls_filter"), 1095, 2865);
    lb_display = dialogs::make_control<QLabel>(this, QStringLiteral("lb_display"), 1935, 255);
    ls_display = dialogs::make_control<QListWidget>(this, QStringLiteral("ls_display"), 1935, 2865);
    btn_next = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_next"), 1455, 375);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_next->setText(QStringLiteral("&Next Channel"));
    btn_exit->setText(QStringLiteral("E&xit"));
    // Qt makes the push buttons of a dialog auto-default, and Enter in a field would then click
    // one of them and close the dialog.
    for (QPushButton* b : {btn_next, btn_exit})
        b->setAutoDefault(false);
    for (QListWidget* l : {ls_filter, ls_display})
        l->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
    connect(btn_next, &QPushButton::clicked, this, [this] { request_close(Leave::NextChannel); });
    // Closing leaves a bad field out, so the way out never stops at it.
    let_leave_unchecked(btn_exit);
    let_leave_unchecked(btn_next);

    // Setting the size can already raise a resize event. laid_out_ is still false here and holds
    // form_resize back, because that method indexes fields up to 5 and options up to 7, which
    // exist only after form_load.
    layout::set_width(this, kFormWidth);
    layout::set_height(this, kFormHeight);
    form_load();
    laid_out_ = true;
    form_resize();
    centre_on_screen();
}

// The order matters: controls first, then the lists, then the stored values that pick a row in
// those lists. Channel type and technician mode are looked up here, so the lists reflect the state
// at opening.
void frm_chn::form_load() {
    // 1. The edit permission, once; nothing below sends while loading.
    begin_load();

    // 2. The rest of the control arrays. Full scale is shown, never edited.
    for (int i = 0; i < 6; ++i) {
        // Index 0 is the member the constructor made. Everything below counts on six labels, six
        // boxes and, after the next loop, eight check boxes.
        layout::load_show_label(this, lb_title, i);
        layout::load_show_text_box(this, txt_input, i);
    }
    for (QLabel* l : lb_title)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 8; ++i)
        layout::load_show_check_box(this, cb_stuff, i);
    txt_input[kFullScale]->setEnabled(false);
    dialogs::set_background(txt_input[kFullScale],
                            platform::twips::bgr_from_color(palette().color(QPalette::Window)));

    // 3. What this channel has. Hidden boxes still carry their bits.
    const Integer channel = modelzorp::current_channel();
    // The channel number decides about the filter, while the counter option just below depends on
    // the type prefix.
    const bool has_filter = chn::channel_has_filter(channel);
    lb_filter->setVisible(has_filter);
    ls_filter->setVisible(has_filter);
    cb_stuff[kMaxMinRaw]->setVisible(has_filter);
    cb_stuff[kResetCounter]->setVisible(modelzorp::current_type_prefix() == QLatin1String("UDC"));

    // 4. Captions.
    for (int i = 0; i < 6; ++i)
        lb_title[i]->setText(QString::fromLatin1(kFieldTitles[i]));
    for (int i = 0; i < 8; ++i)
        cb_stuff[i]->setText(QString::fromLatin1(kOptionCaptions[i]));
    fr_limit_data->setTitle(QStringLiteral("&Data for limit checking"));
    const QStringList data = chn::limit_data_texts();
    for (int i = 0; i < 5; ++i)
        rb_limit_data[i]->setText(data[i]);
    lb_filter->setText(QStringLiteral("Filter"));
    lb_display->setText(QStringLiteral("Display Resolution"));

    // 5. and 6. The lists.
    fill_filter_list();
    // One reply serves twice: as a number it scales the resolution texts, and as text it is shown
    // unchanged. A reply that is no number counts as a full scale of 0, so the list is still
    // filled.
    const QString fs = modelzorp::query_channel_text(QLatin1String(chn::kFs), kQueryTimeout);
    fill_resolution_list(tolz::to_double_dot(fs).value_or(0));

    // 7. The fields, each with its check.
    txt_input[kFullScale]->setText(fs);
    txt_input[kUnitName]->setText(chn::unit_name_from_reply(
        modelzorp::query_channel_text(QLatin1String(chn::kUn), kQueryTimeout)));
    for (int i = kHighLimit; i <= kLowHysteresis; ++i)
        txt_input[i]->setText(tolz::single_text(
            modelzorp::query_channel_single(QString::fromLatin1(kFieldCodes[i]), kQueryTimeout)));
    // Slot kFullScale stays null because that box has no check. A loop over fields_ must therefore
    // start at kUnitName or later.
    fields_.assign(6, nullptr);
    fields_[kUnitName] = &(new dialogs::EntryField(this, txt_input[kUnitName]))
                              ->characters(chn::unit_name_chars(), chn::unit_name_message());
    // The sign rule rests on the order of Field: indexes 2 and 3, the limits, may be negative,
    // while 4 and 5, the hystereses, may not.
    for (int i = kHighLimit; i <= kLowHysteresis; ++i)
        fields_[i] = &(new dialogs::EntryField(this, txt_input[i]))
                          ->number(i <= kLowLimit ? tolz::kAnySign : tolz::kNonNegative);

    // 8. to 10. The option bytes and the filter.
    read_option_bytes();
    // Without a filter the list keeps no selection, and close_routine leaves "FL" out as well.
    if (has_filter) read_filter();

    // 11. and 12.
    end_load();
    std::vector<QWidget*> editing(cb_stuff.begin(), cb_stuff.end());
    editing.insert(editing.end(), rb_limit_data.begin(), rb_limit_data.end());
    // Starts at index 1, so the full scale box, disabled above, stays out of the editable
    // controls.
    editing.insert(editing.end(), txt_input.begin() + 1, txt_input.end());
    editing.push_back(ls_filter);
    editing.push_back(ls_display);
    for (QWidget* w : editing)
        enable_for_editing({w});

    // 13.
    layout::set_height(ls_display, layout::height(ls_filter) * 10 / 14);
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Settings")));
}

// The row number is the stored "FL" value itself: read_filter selects the row by it and
// close_routine writes the row back. The order of the items is therefore part of what the
// instrument sees.
void frm_chn::fill_filter_list() {
    ls_filter->clear();
    ls_filter->addItems(
        chn::filter_items(modelzorp::current_channel_type(), vrk_mode::tech_bit2_set()));
}

// Fills the list so that the row number equals the resolution code in "CK". Each step is worked
// out from the full scale, so another full scale changes the texts but not the codes.
void frm_chn::fill_resolution_list(double full_scale) {
    const int kept = list_choice::selected_row(ls_display);
    ls_display->clear();
    const bool technician = vrk_mode::tech_bit2_set();
    // In technician mode the item count includes the closing kResolutionNone entry. It has no step
    // to calculate, so it is taken off here and added after the loop.
    const int steps = chn::resolution_item_count(technician) - (technician ? 1 : 0);
    for (int k = 0; k < steps; ++k) {
        const double step = modelzorp::resolution_step(full_scale, static_cast<Integer>(k), 5);
        ls_display->addItem(chn::resolution_item_text(full_scale, step));
    }
    if (technician) {
        ls_display->addItem(QString::fromLatin1(chn::kResolutionNone));
        dialogs::highlight_for_technician(ls_display);
    }
    // A former selection survives refilling, cut to the last row if the list got shorter: row 9
    // becomes row 7 in a list of eight. With no former selection none is made.
    if (kept >= 0) list_choice::select_row(ls_display, std::min(kept, ls_display->count() - 1));
}

// Keeps both unpacked bytes as well as showing them, because the kept copies supply whatever the
// controls cannot express when the bytes are written.
void frm_chn::read_option_bytes() {
    lc_read_ = chn::unpack_lc(modelzorp::query_channel_hex_byte(QLatin1String(chn::kLc)));
    cb_stuff[kAbsolute]->setChecked(lc_read_.absolute);
    cb_stuff[kLatchHigh]->setChecked(lc_read_.latch_high);
    cb_stuff[kLatchLow]->setChecked(lc_read_.latch_low);
    cb_stuff[kNoFlash]->setChecked(lc_read_.no_flash);
    // Limit data without a name selects no option and is written back as read.
    if (lc_read_.limit_data < chn::kLimitDataCount)
        rb_limit_data[lc_read_.limit_data]->setChecked(true);

    ck_read_ = chn::unpack_ck(modelzorp::query_channel_hex_byte(QLatin1String(chn::kCk)));
    cb_stuff[kNoTare]->setChecked(ck_read_.no_tare);
    cb_stuff[kResetKeepsTare]->setChecked(ck_read_.reset_keeps_tare);
    cb_stuff[kMaxMinRaw]->setChecked(ck_read_.maxmin_raw);
    cb_stuff[kResetCounter]->setChecked(ck_read_.reset_counter);
    // A resolution this list lacks selects nothing and is written back as read.
    list_choice::select_row(ls_display, ck_read_.resolution);
}

// Accepts a stored number only if it is a row of the list: with eight items 0 to 7 pass, while 8
// or a negative number brings the message. This runs inside the constructor, so the message comes
// before the dialog is on screen.
void frm_chn::read_filter() {
    const Long fl = modelzorp::query_channel_hex_long(QLatin1String(chn::kFl));
    if (fl < 0 || fl >= ls_filter->count()) {
        // Not shown, so kept: nothing is selected and nothing written.
        dialogs::show_message(QStringLiteral("Filter Setting (") + QString::number(fl) +
                                  QStringLiteral(") out of range!"),
                              QStringLiteral("OK"), 16);
        list_choice::select_row(ls_filter, -1);
        return;
    }
    list_choice::select_row(ls_filter, fl);
}

// Returns true on both paths, so neither a field that fails its check nor a skipped command keeps
// the dialog open.
bool frm_chn::close_routine() {
    // A locked dialog only shows: it writes nothing, not even what it read.
    if (!edit_allowed()) return true;
    send_channel_options();
    // Row -1 means that nothing is selected, as after a filter number out of range, and then the
    // stored filter is left alone.
    const int filter = list_choice::selected_row(ls_filter);
    if (chn::channel_has_filter(modelzorp::current_channel()) && filter >= 0) {
        // Asked again rather than remembered from loading, so the comparison is with what the
        // instrument holds now.
        const Long stored = modelzorp::query_channel_hex_long(QLatin1String(chn::kFl));
        if (stored != filter) send_channel(QLatin1String(chn::kFl) + hex(filter, chn::kFlDigits));
    }
    if (fields_[kUnitName]->valid())
        send_channel(QLatin1String(chn::kUn) +
                     chn::unit_name_to_send(txt_input[kUnitName]->text()));
    send_changed_limits();
    return true;
}

// Sends both bytes whole, whether or not a box was touched. Before loading has finished the boxes
// do not yet show the stored bits, so nothing may be sent then.
void frm_chn::send_channel_options() {
    if (!loaded()) return;
    chn::LimitOptions lc = lc_read_;
    lc.absolute = cb_stuff[kAbsolute]->isChecked();
    lc.latch_high = cb_stuff[kLatchHigh]->isChecked();
    lc.latch_low = cb_stuff[kLatchLow]->isChecked();
    lc.no_flash = cb_stuff[kNoFlash]->isChecked();
    // Radio buttons in one frame exclude each other, so at most one is checked. If none is,
    // limit_data keeps the value copied from lc_read_.
    for (int i = 0; i < chn::kLimitDataCount; ++i)
        if (rb_limit_data[i]->isChecked()) lc.limit_data = i;
    send_channel(QLatin1String(chn::kLc) + hex(chn::pack_lc(lc), chn::kLcDigits));

    chn::KeyOptions ck = ck_read_;
    ck.no_tare = cb_stuff[kNoTare]->isChecked();
    ck.reset_keeps_tare = cb_stuff[kResetKeepsTare]->isChecked();
    ck.maxmin_raw = cb_stuff[kMaxMinRaw]->isChecked();
    ck.reset_counter = cb_stuff[kResetCounter]->isChecked();
    // With no row selected the resolution read at loading stays in ck.
    if (const int row = list_choice::selected_row(ls_display); row >= 0) ck.resolution = row;
    send_channel(QLatin1String(chn::kCk) + hex(chn::pack_ck(ck), chn::kCkDigits));
}

void frm_chn::send_changed_limits() {
    // In the order the instrument checks them: high, low, then the hystereses.
    for (int i : {kHighLimit, kLowLimit, kHighHysteresis, kLowHysteresis}) {
        // A text that is no number, or breaks its sign rule, is left out.
        const auto value = fields_[i]->value();
        if (!value) continue;
        const QString code = QString::fromLatin1(kFieldCodes[i]);
        // The comparison uses numbers, but what goes out is the field's own text.
        const Single stored = modelzorp::query_channel_single(code, kQueryTimeout);
        // For a new limit of 500 the tolerance is 0.005: a stored 500.004 counts as the same, a
        // stored 500.01 makes the limit go out.
        if (!numz::nearly_equal(*value, stored, kLimitTolerance))
            send_channel(code + fields_[i]->text_to_send());
    }
}

void frm_chn::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    if (laid_out_) form_resize();
}

// Each control is placed against one that already has its position, so the calls cannot be
// reordered freely.
void frm_chn::form_resize() {
    // Three rows of two label/field pairs; labels as high as the fields.
    layout::start_layout(lb_title[kFullScale], -1, -1, -1);
    for (QLabel* l : lb_title)
        layout::set_height(l, layout::height(txt_input[0]));
    // Even indexes start a row and odd ones continue it. Index 2 goes below label 0, and index 3
    // goes right of box 2, which the previous pass has just placed.
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 1)
            layout::place_right_of(lb_title[i], txt_input[i - 1], layout::kTopsAligned, 1);
        else if (i > 0)
            layout::place_below(lb_title[i], lb_title[i - 2], layout::kLeftsAligned, 1);
        layout::place_right_of(txt_input[i], lb_title[i], layout::kTopsAligned, 1);
    }
    // Below them: the limit data frame, the two lists under their labels and
    // the column of option boxes.
    layout::place_below(fr_limit_data, lb_title[kHighHysteresis], layout::kLeftsAligned, 2);
    layout::place_right_of(lb_filter, fr_limit_data, layout::kTopsAligned, 1);
    layout::place_below(ls_filter, lb_filter, layout::kLeftsAligned, 0);
    layout::set_width(lb_display, layout::width(ls_display));
    // Placed against the filter label even when that is hidden, so the column keeps its position
    // on channels without a filter.
    layout::place_right_of(lb_display, lb_filter, layout::kTopsAligned, 1);
    layout::place_below(ls_display, lb_display, layout::kLeftsAligned, 0);
    // All boxes get one width, that of the longest caption plus 360 twips, since a check box needs
    // more room than its text.
    double widest = 0;
    for (QCheckBox* c : cb_stuff)
        widest = std::max(widest, layout::text_width_of(this, c->text()));
    for (QCheckBox* c : cb_stuff)
        layout::set_width(c, widest + 360);
    layout::place_right_of(cb_stuff[0], lb_display, layout::kTopsAligned, 1);
    for (int i = 1; i < 8; ++i)
        layout::place_below(cb_stuff[i], cb_stuff[i - 1], layout::kLeftsAligned, 0.5);
    // Hangs below the last option, which keeps its place in the column even when it is hidden.
    layout::place_below(btn_exit, cb_stuff[kResetCounter], layout::kRightsAligned, 2);
    layout::place_left_of(btn_next, btn_exit, layout::kTopsAligned, 1);
}

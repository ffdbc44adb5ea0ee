/*
 * Shows two instrument words as check boxes and lists, and sends them back as the user changes
 * them. The constructor makes the controls; form_load fills them through read_system_settings and
 * connects the handlers only afterwards, so that loading sends nothing. ss_read_ and ct_read_ keep
 * the values as read, and send_system_settings lays the state of the controls over them. The
 * contrast list has its own handler, contrast_clicked, which copes with a new choice arriving
 * during a send. Both sending paths take the contrast from contrast_to_send.
 */
#include "dialogs/frm_ss.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/rs232.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace ss = words::ss;
namespace tw = platform::twips;
using dialogs::kQueryTimeout;

namespace {

// The typed readers at the link's floor.
constexpr double kFloorMs = -200;

const char* const kPowerUpCaptions[2] = {"&Power Up in Test Mode", "No Power Up Logo"};
// Entry i belongs to caption i and to cb_pu[i], in the order of PowerUpBox. Reordering one of them
// alone would tie a box to the wrong bit.
const Long kPowerUpMasks[2] = {ss::kTestModeAtPowerUp, ss::kNoLogo};
const char* const kSystemCaptions[6] = {"&Show plus sign",          "&Max/Mins under I/O control ",
                                        "&Limit under I/O control", "&Backlight on",
                                        "S&tate Machine Active",    "Serial Line End==LF"};
// Runs parallel to kSystemCaptions, cb_ss and SystemBox in the same way.
const Long kSystemMasks[6] = {ss::kPlusSign,  ss::kMaxMinUnderIo, ss::kLimitsUnderIo,
                              ss::kBacklight, ss::kStateMachine,  ss::kLineEndLf};
const char* const kListCaptions[3] = {"Power Up Data", "Power Up View", "Power Up Channel"};

// A list just tall enough for its items, or for `rows` of them.
double list_height(const QListWidget* list, int rows) {
    // Qt returns -1 as the size hint when the list has no such row; the lower bound of 1 keeps the
    // height positive for an empty list.
    const int row_px = std::max(list->sizeHintForRow(0), 1);
    // The frame counts twice, at top and bottom: 4 rows of 17 pixels with a 1 pixel frame make 70
    // pixels before conversion.
    return tw::from_pixels_y(rows * row_px + 2 * list->frameWidth());
}

QString contrast_caption(const QString& value) {
    return QStringLiteral("Contrast=") + value;
}

} // namespace

frm_ss::frm_ss(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_ss"), CloseBox::Shown) {
    setWindowTitle(QStringLiteral("System Options"));
    for (int i = 0; i < 2; ++i)
        cb_pu.push_back(
            dialogs::make_control<QCheckBox>(this, QStringLiteral("cb_pu_%1").arg(i), 2415, 255));
    for (int i = 0; i < 6; ++i)
        cb_ss.push_back(
            dialogs::make_control<QCheckBox>(this, QStringLiteral("cb_ss_%1").arg(i), 2415, 255));
    // Only element 0 of the label and list arrays is made here; form_load brings both up to three.
    lb_pu.push_back(dialogs::make_control<QLabel>(this, QStringLiteral("lb_pu_0"), 1695, 255));
    ls_pu.push_back(
        dialogs::make_control<QListWidget>(this, QStringLiteral("ls_pu_0"), 1695, 1200));
    lb_pu[0]->hide();
    ls_pu[0]->hide();
    lb_contrast = dialogs::make_control<QLabel>(this, QStringLiteral("lb_contrast"), 1695, 255);
    ls_contrast =
        dialogs::make_control<QListWidget>(this, QStringLiteral("ls_contrast"), 735, 1200);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_exit->setText(QStringLiteral("E&xit"));
    btn_exit->setAutoDefault(false);
    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });

    form_load();
    centre_on_screen();
}

void frm_ss::form_load() {
    // 1.
    begin_load();
    contrast_nesting_ = 0;

    // 2. The lists and their captions.
    for (int v = ss::kContrastMin; v <= ss::kContrastMax; ++v)
        ls_contrast->addItem(QString::number(v));
    for (int i = 0; i < 3; ++i) {
        layout::load_show_label(this, lb_pu, i);
        layout::load_show_list_box(this, ls_pu, i);
        lb_pu[i]->setText(QString::fromLatin1(kListCaptions[i]));
    }
    // The row number serves as the code: reading selects the row by the code and sending takes the
    // row back as the code. The texts must therefore stay in code order, and be there before
    // read_system_settings selects.
    ls_pu[kData]->addItems(ss::power_up_data_texts());
    ls_pu[kView]->addItems(ss::power_up_view_texts());
    ls_pu[kChannel]->addItems(ss::power_up_channel_texts());
    for (QListWidget* l : {ls_pu[0], ls_pu[1], ls_pu[2], ls_contrast})
        l->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < 2; ++i)
        cb_pu[i]->setText(QString::fromLatin1(kPowerUpCaptions[i]));
    for (int i = 0; i < 6; ++i)
        cb_ss[i]->setText(QString::fromLatin1(kSystemCaptions[i]));

    // 3. and 4.
    read_system_settings();
    end_load();

    // 5. Hidden or not, every bit is read and sent back.
    const bool logo_shown = vrk_mode::tech_bit0_set();
    cb_pu[kNoLogo]->setVisible(logo_shown);
    if (logo_shown) dialogs::highlight_for_technician(cb_pu[kNoLogo]);

    // 6.
    for (QWidget* w : std::initializer_list<QWidget*>{ls_contrast, ls_pu[0], ls_pu[1], ls_pu[2]})
        enable_for_editing({w});
    for (QCheckBox* c : cb_pu)
        enable_for_editing({c});
    for (QCheckBox* c : cb_ss)
        enable_for_editing({c});

    // Clicks from here on go to the instrument.
    for (QCheckBox* c : cb_pu)
        connect(c, &QCheckBox::clicked, this,
                when_loaded([this](auto&&...) { send_system_settings(); }));
    // Qt emits clicked for the user's action but not for setChecked, so setting a box from code
    // does not send.
    for (QCheckBox* c : cb_ss)
        connect(c, &QCheckBox::clicked, this,
                when_loaded([this](auto&&...) { send_system_settings(); }));
    // Each choice in a list, also of the item already selected, sends.
    for (QListWidget* l : ls_pu)
        list_choice::on_chosen(l, this, when_loaded([this](auto&&...) { send_system_settings(); }));
    // This list needs its own handler because send_system_settings does not mark the contrast as
    // chosen and would go on sending the stored value.
    list_choice::on_chosen(ls_contrast, this,
                           when_loaded([this](auto&&...) { contrast_clicked(); }));

    // 7.
    lay_out();
}

void frm_ss::read_system_settings() {
    const Long word = rs232::query_hex_long(QLatin1String(ss::kSs), kFloorMs, false);
    ss_read_ = ss::unpack_ss(word);
    // The argument is the masked bit in its own position, so a set bit arrives as a nonzero number
    // that need not be 1.
    for (int i = 0; i < 2; ++i)
        layout::set_check_long(cb_pu[i], word & kPowerUpMasks[i]);
    for (int i = 0; i < 6; ++i)
        layout::set_check_long(cb_ss[i], word & kSystemMasks[i]);
    list_choice::select_row(ls_pu[kData], ss_read_.power_up_data);
    list_choice::select_row(ls_pu[kView], ss_read_.power_up_view);
    list_choice::select_row(ls_pu[kChannel], ss_read_.power_up_channel);

    ct_read_ = rs232::query_hex_byte(QLatin1String(ss::kCt), kFloorMs);
    contrast_chosen_ = false;
    // The shown value may differ from the stored one. A stored 0 is shown as 50, which is row 49,
    // while ct_read_ stays 0 and is what goes out until the user picks a contrast.
    const int shown = ss::contrast_shown(ct_read_);
    list_choice::select_row(ls_contrast, shown - ss::kContrastMin);
    ls_contrast->scrollToItem(ls_contrast->currentItem(), QAbstractItemView::PositionAtCenter);
    // Dereferences the current item, so the row selected above must exist: shown has to lie within
    // kContrastMin to kContrastMax.
    lb_contrast->setText(contrast_caption(ls_contrast->currentItem()->text()));
}

Long frm_ss::contrast_to_send() const {
    if (!contrast_chosen_) return ct_read_;
    // Rows count from 0 and contrasts from 1, so row 74 gives 75.
    return list_choice::selected_row(ls_contrast) + ss::kContrastMin;
}

void frm_ss::send_system_settings() {
    // Starts from the word as read, so a field that no control overrides below keeps its value.
    ss::SystemSettings s = ss_read_;
    s.test_mode_at_power_up = cb_pu[kTestMode]->isChecked();
    s.no_logo = cb_pu[kNoLogo]->isChecked();
    s.plus_sign = cb_ss[kPlusSign]->isChecked();
    s.maxmin_under_io = cb_ss[kMaxMinUnderIo]->isChecked();
    s.limits_under_io = cb_ss[kLimitsUnderIo]->isChecked();
    s.backlight = cb_ss[kBacklight]->isChecked();
    s.state_machine = cb_ss[kStateMachine]->isChecked();
    s.line_end_lf = cb_ss[kLineEndLf]->isChecked();
    // A code without an item stays as read until an item is chosen.
    if (const int r = list_choice::selected_row(ls_pu[kData]); r >= 0) s.power_up_data = r;
    if (const int r = list_choice::selected_row(ls_pu[kView]); r >= 0) s.power_up_view = r;
    if (const int r = list_choice::selected_row(ls_pu[kChannel]); r >= 0) s.power_up_channel = r;
    // The copy brought in the bit as read, so it has to be cleared before packing.
    s.spare = false;
    send_system(QLatin1String(ss::kSs) + hexstr::long_to_hex(ss::pack_ss(s), ss::kSsDigits),
                kQueryTimeout);
    // Goes through contrast_to_send, not the list, so that changing a check box does not overwrite
    // an unusual stored contrast with the 50 on display.
    send_system(QLatin1String(ss::kCt) + hexstr::long_to_hex(contrast_to_send(), ss::kCtDigits),
                kQueryTimeout);
}

void frm_ss::contrast_clicked() {
    // Leaves before contrast_chosen_ is set, so a click that ends with no selection does not
    // replace the stored value.
    if (list_choice::selected_row(ls_contrast) < 0) return;
    contrast_chosen_ = true;
    // A choice made while one is being sent is sent after it, not lost.
    if (contrast_nesting_ > 0) return;
    ++contrast_nesting_;
    // No selected row yields -1, so the first pass sends even when the choice equals the stored
    // contrast.
    Long sent = -1;
    // Reads the list afresh after each send. If 40 is being sent and the user picks 60, the nested
    // call returns at once; this loop then finds 60 different from 40, sends it, and stops when
    // the list still says 60.
    while (list_choice::selected_row(ls_contrast) >= 0 && contrast_to_send() != sent) {
        sent = contrast_to_send();
        send_system(QLatin1String(ss::kCt) + hexstr::long_to_hex(sent, ss::kCtDigits),
                    kQueryTimeout);
        lb_contrast->setText(contrast_caption(QString::number(sent)));
    }
    --contrast_nesting_;
}

// Works in three stages: measure the texts, set the sizes, then place the controls. It needs the
// items and captions in place, and the sizes must be final before placing, since positions build
// on them.
void frm_ss::lay_out() {
    const double g = layout::layout_gap();
    // Widths from the texts: the lists as wide as their labels, the labels
    // wide enough for every item, and the contrast column with room for
    // "E&xit" beside it under the "Power Up View" column.
    double items = layout::text_width_of(this, contrast_caption(QStringLiteral("100")));
    for (QListWidget* l : ls_pu)
        for (int i = 0; i < l->count(); ++i)
            items = std::max(items, layout::text_width_of(this, l->item(i)->text()));
    for (QLabel* l : lb_pu)
        items = std::max(items, layout::text_width_of(this, l->text()));
    double boxes = 0;
    for (QCheckBox* c : cb_pu)
        boxes = std::max(boxes, layout::text_width_of(this, c->text()));
    for (QCheckBox* c : cb_ss)
        boxes = std::max(boxes, layout::text_width_of(this, c->text()));
    const double box_width = boxes + 360;
    layout::set_width(ls_contrast, layout::text_width_of(this, QStringLiteral("100")) + 480);
    // Exit's left edge one gap right of the contrast list, and the contrast
    // label within the "Power Up View" column's right edge.
    const double beside_exit =
        (2 * box_width + 2 * layout::width(btn_exit) + layout::width(ls_contrast) + 2 * g) / 3;
    // With column c, box width b, Exit width e, list width l and gap g, the list ends at b + g +
    // (c + l) / 2 and Exit starts at 2c + g - e. One gap between them gives c = (2b + 2e + l + 2g)
    // / 3; for b 3000, e 1095, l 900 and g 120 that is 3110. Taking at least b keeps the contrast
    // label's right edge, b + g + c, within 2c + g.
    const double column = std::max({items + 240, beside_exit, box_width});

    for (QCheckBox* c : cb_pu)
        layout::set_width(c, box_width);
    for (QCheckBox* c : cb_ss)
        layout::set_width(c, box_width);
    for (int i = 0; i < 3; ++i) {
        layout::set_width(lb_pu[i], column);
        layout::set_width(ls_pu[i], column);
        layout::set_height(ls_pu[i], list_height(ls_pu[i], ls_pu[i]->count()));
    }
    // The width formula above counts on this label being one column wide.
    layout::copy_size(lb_contrast, lb_pu[kData]);

    // The anchor of the whole arrangement: each later call places a control relative to one
    // already placed, so the order matters.
    layout::start_layout(lb_pu[kData], -1, -1, -1);
    layout::place_below(ls_pu[kData], lb_pu[kData], layout::kLeftsAligned, 0);
    layout::place_below(cb_pu[kTestMode], ls_pu[kData], layout::kLeftsAligned, 2);
    // Placed even when hidden, because the system boxes hang below it.
    layout::place_below(cb_pu[kNoLogo], cb_pu[kTestMode], layout::kLeftsAligned, 0.5);
    layout::place_right_of(lb_pu[kView], lb_pu[kData], layout::kTopsAligned, 1);
    layout::place_below(ls_pu[kView], lb_pu[kView], layout::kLeftsAligned, 0);
    layout::place_below(lb_pu[kChannel], ls_pu[kView], layout::kLeftsAligned, 2);
    layout::place_below(ls_pu[kChannel], lb_pu[kChannel], layout::kLeftsAligned, 0);
    layout::place_below(cb_ss[0], cb_pu[kNoLogo], layout::kLeftsAligned, 4);
    for (int i = 1; i < 6; ++i)
        layout::place_below(cb_ss[i], cb_ss[i - 1], layout::kLeftsAligned, 0.5);
    layout::place_right_of(lb_contrast, cb_ss[0], layout::kTopsAligned, 1);
    // Centring under the wider label is what puts (c + l) / 2 into the column formula.
    layout::place_below(ls_contrast, lb_contrast, layout::kCentredAcross, 0);
    // Stretches the list down to the foot of the last check box: a box at 6000 with height 255 and
    // a list top at 4000 give 2255.
    layout::set_height(ls_contrast,
                       layout::top(cb_ss[5]) + layout::height(cb_ss[5]) - layout::top(ls_contrast));
    layout::fit_form(this, lb_pu[kView], cb_ss[5]);
    // Comes after fit_form, because the corner depends on the form's final size.
    layout::dock_bottom_right(btn_exit, this);
}

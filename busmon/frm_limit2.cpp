/*
 * Builds a modal dialog that edits the graphing limits of one record in the caller's table. The
 * constructor lays out the controls, fills them from the record and then connects the signals.
 * Ticking the box changes just the working colour index held in the dialog; OK checks both limits,
 * copies everything into the record and writes it to the store, so Cancel drops these edits. The
 * remaining button works outside that scheme: it either hands the instrument to the main program
 * or changes the multiplier in the record at once.
 */
#include "busmon/frm_limit2.h"

#include "busmon/bus_widgets.h"
#include "busmon/limit_fields.h"
#include "busmon/record_edits.h"
#include "common/layout.h"
#include "common/tolz_text.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace demobuszor_bas;
using bus_widgets::make_control;
namespace tw = platform::twips;

namespace {

const char* const kInputCaptions[3] = {"Full Scale", "Upper Limit", "Lower Limit"};
constexpr double kLabelTops[3] = {120, 450, 780};
constexpr double kBoxTops[3] = {60, 420, 780};
constexpr double kBoxLeft = 1200;
// Works out to 2700, so the buttons end at 2700 + 1095 = 3795, inside the window width of 3885 set
// in the constructor.
constexpr double kButtonLeft = kBoxLeft + 1500;
constexpr double kButtonWidth = 1095, kButtonHeight = 375;
// OK ends at 1140 + 375 = 1515, within the window height of 1605. The top of Cancel is derived
// from this value and comes to 765.
constexpr double kOkTop = 1140;
constexpr Single kFontSize = 8.25f;

} // namespace

frm_limit2::frm_limit2(RecordTable& table, int selected_record, QWidget* parent)
    : QDialog(parent), table_(table), selected_(selected_record) {
    setObjectName(QStringLiteral("frm_limit2"));
    setModal(true);
    // The designed sizes hold their captions at the form font's smaller size.
    layout::set_font(this, QString::fromLatin1(platform::fonts::kFormFont.face), kFontSize, 0);
    for (int i = 0; i < 3; ++i) {
        QLabel* l = make_control<QLabel>(this, QStringLiteral("lb_input_%1").arg(i), 60,
                                         kLabelTops[i], 1095, 255);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setText(QString::fromLatin1(kInputCaptions[i]));
        lb_input.push_back(l);
        QLineEdit* t = make_control<QLineEdit>(this, QStringLiteral("txt_input_%1").arg(i),
                                               kBoxLeft, kBoxTops[i], 1035, 315);
        txt_input.push_back(t);
    }
    // The full scale is shown for reference; btn_ok_Click reads back just the two limits.
    txt_input[0]->setEnabled(false);
    txt_input[0]->setReadOnly(true);
    btn_mzorp = make_control<QPushButton>(this, QStringLiteral("btn_mzorp"), kButtonLeft, 60,
                                          kButtonWidth, kButtonHeight);
    // Cancel ends where OK begins: at the designed top of 780 the two would
    // share a row of pixels.
    btn_cancel = make_control<QPushButton>(this, QStringLiteral("btn_cancel"), kButtonLeft,
                                           kOkTop - kButtonHeight, kButtonWidth, kButtonHeight);
    btn_cancel->setText(QStringLiteral("&Cancel"));
    btn_ok = make_control<QPushButton>(this, QStringLiteral("btn_ok"), kButtonLeft, kOkTop,
                                       kButtonWidth, kButtonHeight);
    btn_ok->setText(QStringLiteral("&Ok"));
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key.
    // Switching that off here leaves Enter to OK.
    for (QPushButton* b : {btn_mzorp, btn_cancel})
        b->setAutoDefault(false);
    btn_ok->setDefault(true);
    cb_graphit = make_control<QCheckBox>(this, QStringLiteral("cb_graphit"), 120, 1200, 2055, 255);
    cb_graphit->setText(QStringLiteral("Graph this channel"));
    // Each call puts its second widget right after its first, so the calls have to follow the
    // chain from front to back.
    setTabOrder(txt_input[1], txt_input[2]);
    setTabOrder(txt_input[2], cb_graphit);
    setTabOrder(cb_graphit, btn_mzorp);
    setTabOrder(btn_mzorp, btn_ok);
    setTabOrder(btn_ok, btn_cancel);
    tw::resize_window(this, QSize(tw::to_pixels_x(3885), tw::to_pixels_y(1605)));
    tw::set_no_control_box(this);
    tw::set_fixed_border(this);

    // Makes cb_graphit_Click return early while the controls are being filled, so that loading a
    // record cannot draw a new colour.
    loading_ = true;
    ChannelRecord& r = record();
    const int n = table_.instrument_count();
    // Indexes below 3n are channels, three to an instrument: with three instruments, record 7 is
    // the letter at position 7 / 3 = 2 and channel 7 % 3 + 1 = 2. Later indexes are efficiency
    // records: with two instruments, record 7 is Calc:2.
    if (selected_ < 3 * n) {
        const QString id = table_.id_string().mid(selected_ / 3, 1);
        btn_mzorp->setText(QStringLiteral("&Edit Zor+ #") + id);
        setWindowTitle(QStringLiteral("Change Graphing Limits ID:") + id + QStringLiteral(" CH") +
                       QString::number(selected_ % 3 + 1));
    } else {
        show_multiplier();
        setWindowTitle(QStringLiteral("Change Graphing Limits Calc:") +
                       QString::number(selected_ - 3 * n + 1) + u' ' + r.name);
    }
    txt_input[0]->setText(tolz::single_text(r.full_scale));
    txt_input[1]->setText(tolz::single_text(r.upper_limit));
    txt_input[2]->setText(tolz::single_text(r.lower_limit));
    // Index 0 stands for a record that is not graphed. Keeping the stored index here means that OK
    // writes back the same colour when the box was not touched.
    working_index_ = r.colour_index;
    cb_graphit->setChecked(working_index_ != 0);
    if (working_index_ != 0) bus_widgets::paint_back(cb_graphit, palette_colour(working_index_));
    loading_ = false;

    connect(cb_graphit, &QCheckBox::clicked, this, &frm_limit2::cb_graphit_Click);
    connect(btn_mzorp, &QPushButton::clicked, this, &frm_limit2::btn_mzorp_Click);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_ok, &QPushButton::clicked, this, &frm_limit2::btn_ok_Click);
    layout::centre_on_screen(this);
}

frm_limit2::~frm_limit2() = default;

// Looks the record up afresh on each call, so the dialog holds no reference that a change to the
// vector could invalidate. at() throws for an index outside the table, including a negative one,
// which turns into a huge size_t.
ChannelRecord& frm_limit2::record() {
    return table_.records.at(size_t(selected_));
}

void frm_limit2::show_multiplier() {
    btn_mzorp->setText(QStringLiteral("Mult:") + tolz::single_text(record().multiplier));
}

// Ticking asks draw_colour_index for an index and does not restore the one held before unticking.
// The record itself stays as it is until OK.
void frm_limit2::cb_graphit_Click() {
    if (loading_) return;
    if (cb_graphit->isChecked()) {
        working_index_ = draw_colour_index();
        bus_widgets::paint_back(cb_graphit, palette_colour(working_index_));
    } else {
        working_index_ = 0;
        bus_widgets::paint_window_face(cb_graphit);
    }
}

void frm_limit2::btn_mzorp_Click() {
    // Channel records carry a single instrument letter as their id; edit_in_main_program applies
    // the same length test and returns at once for other records.
    if (record().id.size() == 1) {
        edit_in_main_program(this, table_, selected_);
    } else {
        ask_multiplier(record());
        show_multiplier();
    }
    show();
}

// Both fields are checked before the record is touched, so a bad entry leaves record and store
// unchanged and the dialog open. When both are bad, just the upper limit is reported.
void frm_limit2::btn_ok_Click() {
    const auto upper = limit_fields::checked_number(txt_input[1], limit_fields::kUpperNotNumeric);
    if (!upper) return;
    const auto lower = limit_fields::checked_number(txt_input[2], limit_fields::kLowerNotNumeric);
    if (!lower) return;
    ChannelRecord& r = record();
    set_graphing(r, cb_graphit->checkState() != Qt::Unchecked, working_index_);
    r.upper_limit = *upper;
    r.lower_limit = *lower;
    // Both limits have to be in the record before this call, and the store is written after it so
    // that it receives the limits as they finally stand.
    ensure_limits_differ(r);
    store_graph_settings(r);
    accept();
}

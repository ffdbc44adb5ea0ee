/*
 * Builds a row of controls for each record of the table, up to a cap, and keeps every row's colour
 * index in working_ while the dialog is open. Row r, record r and element r of each row vector
 * belong together, so an empty slot gets hidden controls instead of being left out. Ticking a box
 * changes only working_ and the colours painted from it. OK first checks all fields and only then
 * writes limits, colours and sweep time, while Cancel closes without that step. A row's own button
 * works directly on the table's record, without waiting for OK.
 */
#include "busmon/frm_limit.h"

#include "busmon/bus_widgets.h"
#include "busmon/limit_fields.h"
#include "busmon/record_edits.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

using namespace demobuszor_bas;
using bus_widgets::make_control;
namespace tw = platform::twips;

namespace {

// Design sizes in twips: a column title (every column is as wide), a limit
// field (every row is as high) and the controls at the right.
constexpr double kTitleWidth = 1335, kTitleHeight = 255;
constexpr double kFieldHeight = 315;
constexpr double kButtonWidth = 1095, kButtonHeight = 375;
constexpr double kSecLabelHeight = 255;
// A row's colour when it is not graphed: palette entry 7, light grey.
constexpr int kUngraphedColour = 7;
// What a dialog's frame and the task bar take of the screen's height.
constexpr double kFrameAllowance = 1200;

// In column order: title t stands at L + t * d, and make_row places its controls at the same
// multiples of d, so a change of order here needs the same change there.
const char* const kTitles[6] = {"Name",        "Full Scale", "Upper Limit",
                                "Lower Limit", "Graph?",     "Edit"};

// Both edges are in twips and relative to the widget's parent, so they compare only between
// widgets that share one.
double right_of(const QWidget* w) {
    return layout::left(w) + layout::width(w);
}
double bottom_of(const QWidget* w) {
    return layout::top(w) + layout::height(w);
}

} // namespace

// The panel of the rows: behind each row a band in the row's colour.
class RowsPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Refilled by paint_rows in the panel's own coordinates; hidden rows have no entry.
    std::vector<std::pair<QRect, QColor>> bands; // pixels

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (const auto& [rect, colour] : bands)
            p.fillRect(rect, colour);
    }
};

// The table is held by reference and indexed by row number throughout, so it must outlive the
// dialog and must not shrink while the dialog is open.
frm_limit::frm_limit(RecordTable& table, QWidget* parent) : QDialog(parent), table_(table) {
    setObjectName(QStringLiteral("frm_limit"));
    setWindowTitle(QStringLiteral("Change Graphing Limits"));
    setModal(true);
    layout::set_font(this, platform::fonts::kFormFont);
    loading_ = true;

    const double g = layout::layout_gap();
    const double d = kTitleWidth + g;
    const double L = g;
    for (int t = 0; t < 6; ++t) {
        QLabel* title = make_control<QLabel>(this, QStringLiteral("lb_title_%1").arg(t), L + t * d,
                                             g, kTitleWidth, kTitleHeight);
        title->setAlignment(Qt::AlignCenter);
        title->setText(QString::fromLatin1(kTitles[t]));
        lb_title.push_back(title);
    }

    // The rows stand on a panel of their own, which scrolls when the screen
    // is too short for them all.
    auto* panel = new RowsPanel(this);
    panel->setObjectName(QStringLiteral("pic_rows"));
    rows_panel = panel;
    // With 40 records only 0 to 30 get a row, and OK leaves records 31 to 39 alone.
    const int rows = std::min<int>(kMaxRows, static_cast<int>(table_.records.size()));
    int shown = 0;
    for (int r = 0; r < rows; ++r) {
        // The position follows the rows shown, not r. With a gap of 60, row 0 stands at 60; if
        // record 1 is an empty slot, its hidden row and row 2 both get 435, so no hole is left in
        // the list.
        make_row(r, g + shown * (g + kFieldHeight));
        if (!table_.records[size_t(r)].is_empty_slot()) ++shown;
    }
    const double titles_bottom = bottom_of(lb_title[0]);
    // The extra half gap here and in the height is the margin by which a band reaches past its
    // row's controls; without it the last band would be cut off at the right and bottom.
    const double panel_width = L + 5 * d + kTitleWidth + g / 2;
    const double panel_height = shown * (g + kFieldHeight) + g / 2;
    // The scroll area leaves its widget's size alone by default, so the panel must be given its
    // full size here.
    layout::set_width(panel, panel_width);
    layout::set_height(panel, panel_height);
    rows_area = new QScrollArea(this);
    rows_area->setObjectName(QStringLiteral("rows_area"));
    rows_area->setFrameShape(QFrame::NoFrame);
    rows_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_area->setWidget(panel);
    // Height left for the rows, in twips. With a gap of 60 and a usable screen height of 11520,
    // room is 11520 - 315 - 1200 = 10005; 31 shown rows need 31 * 375 + 30 = 11625 and therefore
    // scroll.
    const double room =
        tw::from_pixels_y(screen()->availableGeometry().height()) - titles_bottom - kFrameAllowance;
    const bool scrolls = panel_height > room;
    // The area is widened by the scroll bar's thickness, and the controls at the right move over
    // by as much. Otherwise the bar would cover part of the last column, which cannot be scrolled
    // sideways.
    const double bar =
        scrolls ? tw::from_pixels_x(style()->pixelMetric(QStyle::PM_ScrollBarExtent)) : 0;
    bus_widgets::place(rows_area, 0, titles_bottom, panel_width + bar,
                       scrolls ? room : panel_height);

    const double right_left = L + 6 * d + g + bar;
    btn_cancel = make_control<QPushButton>(this, QStringLiteral("btn_cancel"), right_left, g,
                                           kButtonWidth, kButtonHeight);
    btn_cancel->setText(QStringLiteral("&Cancel"));
    btn_cancel->setAutoDefault(false);
    btn_ok = make_control<QPushButton>(this, QStringLiteral("btn_ok"), right_left,
                                       bottom_of(btn_cancel), kButtonWidth, kButtonHeight);
    btn_ok->setText(QStringLiteral("&Ok"));
    // Enter presses OK from any field, since Cancel and the row buttons have autoDefault switched
    // off and cannot take over as default.
    btn_ok->setDefault(true);
    lb_sec_per_screen = make_control<QLabel>(this, QStringLiteral("lb_sec_per_screen"), right_left,
                                             bottom_of(btn_ok) + g, kButtonWidth, kSecLabelHeight);
    lb_sec_per_screen->setText(QStringLiteral("Sec/Screen"));
    txt_sec_per_screen =
        make_control<QLineEdit>(this, QStringLiteral("txt_sec_per_screen"), right_left,
                                bottom_of(lb_sec_per_screen), kButtonWidth, kFieldHeight);
    txt_sec_per_screen->setText(tolz::get_setting(names::kMZorPlus, kSettingsSection,
                                                  kSecondsPerScreenKey, QStringLiteral("10")));

    // Row after row: upper limit, lower limit, check box, button; then the
    // fields at the right.
    QWidget* previous = nullptr;
    // Each call links the widget to the one before it, so the order of the calls is the tab order;
    // the first call only sets the start.
    auto chain = [&](QWidget* w) {
        if (previous) setTabOrder(previous, w);
        previous = w;
    };
    for (int r = 0; r < rows; ++r) {
        chain(txt_ulimit[size_t(r)]);
        chain(txt_llimit[size_t(r)]);
        chain(cb_graphit[size_t(r)]);
        chain(btn_mzor[size_t(r)]);
    }
    chain(txt_sec_per_screen);
    chain(btn_ok);
    chain(btn_cancel);

    // With few rows the column at the right is the taller side, with many the rows are; the window
    // fits whichever reaches lower.
    const double inner_height =
        std::max(bottom_of(rows_area) + g / 2, bottom_of(txt_sec_per_screen) + g);
    const double inner_width = right_of(btn_cancel) + g;
    tw::resize_window(this, QSize(tw::to_pixels_x(inner_width), tw::to_pixels_y(inner_height)));
    tw::set_no_control_box(this);
    tw::set_fixed_border(this);

    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_ok, &QPushButton::clicked, this, &frm_limit::btn_ok_Click);
    loading_ = false;
    // Needs all row vectors filled and the controls in place, because the bands are computed from
    // the controls' positions.
    paint_rows();
    layout::centre_on_screen(this);
}

frm_limit::~frm_limit() = default;

// Must be called for r = 0, 1, 2 and so on without a skip: the controls are appended, and their
// place in the vectors has to equal r.
void frm_limit::make_row(int r, double top) {
    const ChannelRecord& rec = table_.records[size_t(r)];
    const double g = layout::layout_gap();
    const double d = kTitleWidth + g;
    const double L = g;
    const QString n = QString::number(r);

    QLabel* name = make_control<QLabel>(rows_panel, QStringLiteral("lb_name_") + n, L, top,
                                        kTitleWidth, kFieldHeight);
    name->setAlignment(Qt::AlignCenter);
    name->setText(rec.id + u'-' + rec.name);
    QLabel* fs = make_control<QLabel>(rows_panel, QStringLiteral("lb_full_scale_") + n, L + d, top,
                                      kTitleWidth, kFieldHeight);
    fs->setAlignment(Qt::AlignCenter);
    fs->setText(tolz::single_text(rec.full_scale));
    fs->setEnabled(false);
    QLineEdit* upper = make_control<QLineEdit>(rows_panel, QStringLiteral("txt_ulimit_") + n,
                                               L + 2 * d, top, kTitleWidth, kFieldHeight);
    upper->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    upper->setText(tolz::single_text(rec.upper_limit));
    QLineEdit* lower = make_control<QLineEdit>(rows_panel, QStringLiteral("txt_llimit_") + n,
                                               L + 3 * d, top, kTitleWidth, kFieldHeight);
    lower->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lower->setText(tolz::single_text(rec.lower_limit));
    auto* box = new QCheckBox(rows_panel);
    box->setObjectName(QStringLiteral("cb_graphit_") + n);
    // The box keeps its natural size in pixels and is centred in its column, so only the centre
    // point is converted from twips.
    const QSize hint = box->sizeHint();
    box->setGeometry(tw::to_pixels_x(L + 4 * d + kTitleWidth / 2) - hint.width() / 2,
                     tw::to_pixels_y(top + kFieldHeight / 2) - hint.height() / 2, hint.width(),
                     hint.height());
    box->setChecked(rec.colour_index != 0);
    auto* button = make_control<QPushButton>(rows_panel, QStringLiteral("btn_mzor_") + n, L + 5 * d,
                                             top, kTitleWidth, kFieldHeight);
    button->setAutoDefault(false);

    lb_name.push_back(name);
    lb_full_scale.push_back(fs);
    txt_ulimit.push_back(upper);
    txt_llimit.push_back(lower);
    cb_graphit.push_back(box);
    btn_mzor.push_back(button);
    // row_count() is the size of this vector, so a row counts only once its controls are stored.
    // The caption below also needs the button in btn_mzor already, as show_multiplier looks it up
    // there.
    working_.push_back(rec.colour_index);
    if (rec.id.size() == 1)
        button->setText(QStringLiteral("&Edit Zor #") + rec.id);
    else
        show_multiplier(r);

    // An empty slot's row stays out of sight and out of reach; OK still
    // stores it.
    if (rec.is_empty_slot()) {
        // A child hidden explicitly stays hidden when the dialog is shown, and paint_rows
        // recognises the row by that. Being disabled, its controls are also passed over by the Tab
        // key.
        for (QWidget* w : std::initializer_list<QWidget*>{name, fs, upper, lower, box, button}) {
            w->setEnabled(false);
            w->hide();
        }
    }
    // r is captured by value, so each handler keeps its own row. The clicked signal comes from the
    // user and not from setChecked, so filling in the box above draws no colour.
    connect(box, &QCheckBox::clicked, this, [this, r] { cb_graphit_Click(r); });
    connect(button, &QPushButton::clicked, this, [this, r] { btn_mzor_Click(r); });
}

void frm_limit::show_multiplier(int r) {
    btn_mzor[size_t(r)]->setText(QStringLiteral("Mult:") +
                                 tolz::single_text(table_.records[size_t(r)].multiplier));
}

// Rebuilds all bands from working_, so it can be called after any change of a colour index.
void frm_limit::paint_rows() {
    const double half = layout::layout_gap() / 2.0;
    auto* panel = static_cast<RowsPanel*>(rows_panel);
    panel->bands.clear();
    for (int r = 0; r < row_count(); ++r) {
        const Integer index = working_[size_t(r)];
        const Long colour = palette_colour(index == 0 ? kUngraphedColour : index);
        const std::initializer_list<QWidget*> row = {
            lb_name[size_t(r)],    lb_full_scale[size_t(r)], txt_ulimit[size_t(r)],
            txt_llimit[size_t(r)], cb_graphit[size_t(r)],    btn_mzor[size_t(r)]};
        for (QWidget* w : row)
            bus_widgets::paint_back(w, colour);
        // isHidden() rather than !isVisible(): the constructor calls this before the dialog is on
        // screen, when no row is visible yet and every band would be skipped.
        if (lb_name[size_t(r)]->isHidden()) continue;
        const QWidget* name = lb_name[size_t(r)];
        const QWidget* button = btn_mzor[size_t(r)];
        // Half a gap on each side makes neighbouring bands meet. With a gap of 60, a row at 60 has
        // a band from 30 to 405, and the next row, at 435, starts its band at 405.
        const QPoint top_left(tw::to_pixels_x(layout::left(name) - half),
                              tw::to_pixels_y(layout::top(name) - half));
        const QPoint bottom_right(tw::to_pixels_x(right_of(button) + half),
                                  tw::to_pixels_y(bottom_of(name) + half));
        // A QRect built from two corners includes the second one, so a pixel is taken off to keep
        // a band from overlapping the next.
        panel->bands.emplace_back(QRect(top_left, bottom_right - QPoint(1, 1)),
                                  tw::color_from_bgr(colour));
    }
    panel->update();
}

// Keeps the rule that index 0 means not graphed. Unticking forgets the colour, so ticking again
// draws an index anew instead of bringing the old one back; a row that already has a colour keeps
// it.
void frm_limit::cb_graphit_Click(int r) {
    if (loading_ || r < 0 || r >= row_count()) return;
    if (!cb_graphit[size_t(r)]->isChecked())
        working_[size_t(r)] = 0;
    else if (working_[size_t(r)] == 0)
        working_[size_t(r)] = draw_colour_index();
    paint_rows();
}

void frm_limit::btn_mzor_Click(int r) {
    if (r < 0 || r >= row_count()) return;
    // A one-character ID marks an instrument's record, the same test make_row uses for the
    // caption; other records have a multiplier, whose caption is read again after the question.
    if (table_.records[size_t(r)].id.size() == 1) {
        edit_in_main_program(this, table_, r);
    } else {
        ask_multiplier(table_.records[size_t(r)]);
        show_multiplier(r);
    }
    // Brings the dialog back if it was hidden meanwhile, and changes nothing if it is still on
    // screen.
    show();
}

// Works in two passes: the first failed check returns with the dialog open and nothing stored, so
// a mistake in the last row cannot leave earlier rows half saved.
void frm_limit::btn_ok_Click() {
    // Stored as typed, so only a text the window reads back as seconds.
    if (!tolz::to_double_dot(txt_sec_per_screen->text())) {
        limit_fields::report(txt_sec_per_screen,
                             QStringLiteral("Seconds per screen must be numeric"));
        return;
    }
    std::vector<std::pair<Single, Single>> limits;
    for (int r = 0; r < row_count(); ++r) {
        const auto upper =
            limit_fields::checked_number(txt_ulimit[size_t(r)], limit_fields::kUpperNotNumeric);
        if (!upper) return;
        const auto lower =
            limit_fields::checked_number(txt_llimit[size_t(r)], limit_fields::kLowerNotNumeric);
        if (!lower) return;
        // Compares the texts, so "5" and "5.0" pass as different here; ensure_limits_differ deals
        // with the numbers in the second pass. Empty slots are exempt, since the user could not
        // reach their fields to correct them.
        if (!table_.records[size_t(r)].is_empty_slot() &&
            txt_ulimit[size_t(r)]->text() == txt_llimit[size_t(r)]->text()) {
            limit_fields::report(txt_ulimit[size_t(r)],
                                 QStringLiteral("Upper and Lower graphing limits on channel ") +
                                     QString::number(r + 1) +
                                     QStringLiteral(" should be different"));
            return;
        }
        // One entry is added per row, hidden rows included, so limits[r] belongs to record r
        // below.
        limits.emplace_back(*upper, *lower);
    }

    tolz::save_setting(names::kMZorPlus, kSettingsSection, kSecondsPerScreenKey,
                       txt_sec_per_screen->text());
    for (int r = 0; r < row_count(); ++r) {
        ChannelRecord& rec = table_.records[size_t(r)];
        rec.upper_limit = limits[size_t(r)].first;
        rec.lower_limit = limits[size_t(r)].second;
        ensure_limits_differ(rec);
        set_graphing(rec, cb_graphit[size_t(r)]->checkState() != Qt::Unchecked,
                     working_[size_t(r)]);
        // Comes last in the pass, once the record holds its final limits and colour.
        store_graph_settings(rec);
    }
    accept();
}

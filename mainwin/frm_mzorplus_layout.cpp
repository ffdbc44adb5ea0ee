// The controls made at start-up and the window's layout: every pass places
// the whole window again from its inner size and the channels' view state.
#include "common/layout.h"
#include "common/tolz_text.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/lamp.h"
#include "mainwin/view_settings.h"
#include "platform/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace task = mainwin::task;
namespace tw = platform::twips;

namespace {

const QString kValueFont = QStringLiteral("Arial");

template <class W> W* at(const std::vector<W*>& array, size_t i) {
    return i < array.size() ? array[i] : nullptr;
}

double bottom_of(const QWidget* w) {
    return layout::top(w) + layout::height(w);
}

double right_of(const QWidget* w) {
    return layout::left(w) + layout::width(w);
}

// Moves w across as little as keeps it within left .. right, when it fits.
void keep_between(QWidget* w, double left, double right) {
    layout::set_left(w,
                     std::clamp(layout::left(w), left, std::max(left, right - layout::width(w))));
}

// Twips rounded down to whole pixels: controls stacked with no gap then
// never share a row of pixels.
double whole_pixels_y(double twips) {
    const double pixel = tw::from_pixels_y(1);
    return std::floor(twips / pixel) * pixel;
}

// The height of the time labels under the graph.
double time_label_height(const QLabel* label) {
    return 1.2 * tw::text_height(label->font(), QStringLiteral("11"));
}

// The units of the plotted channels beside the graph, as designed.
constexpr double kYAxisHeight = 735;

// The value labels' room on the right of their text, in pixels.
constexpr int kValueIndent = 4;

// The largest size up to `points` at which every text fits the label.
Integer fitting_font(const QLabel* label, Integer points, const QStringList& texts) {
    QFont f = label->font();
    const double room = layout::width(label) - tw::from_pixels_x(2 * label->indent() + 2);
    for (; points > 1; --points) {
        f.setPointSize(points);
        bool fits = true;
        for (const QString& t : texts)
            fits = fits && tw::text_width(f, t) <= room;
        if (fits) break;
    }
    return points;
}

// Clears a flag however the block it guards is left.
struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

} // namespace

// ---- Controls made at start ---------------------------------------------------------------

void frm_mzorplus::create_main_controls() {
    set_graphing_gate(mainwin::GraphingGate::kClose);

    for (int i = 0; i < 9; ++i)
        layout::load_show(this, sh_stat, i);
    for (int i = 0; i < 6; ++i)
        layout::load_show(this, txt_graph_limits, i)->installEventFilter(this);

    for (int n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        QLabel* title = layout::load_show_label(this, lb_data_title, n - 1);
        QLabel* value = layout::load_show_label(this, lb_data, n - 1);
        QLabel* unit = layout::load_show_label(this, lb_data_unit, n - 1);
        for (QLabel* l : {title, value, unit})
            layout::set_font(l, kValueFont, 0, layout::kFontBold);
        title->setAlignment(lb_data_title[0]->alignment());
        value->setAlignment(lb_data[0]->alignment());
        value->setIndent(kValueIndent);
        unit->setAlignment(lb_data_unit[0]->alignment());
        title->setText(QStringLiteral("CH") + QString::number(n));
        value->setToolTip(QStringLiteral("Data for CH") + QString::number(n) +
                          QStringLiteral(".  Ctrl+Mousebutton changes background color") +
                          QStringLiteral(".  Alt+Mousebutton changes foreground color"));
        const mainwin::ChannelView& c = view_.channels[i];
        QLineEdit* upper = txt_graph_limits[i];
        QLineEdit* lower = txt_graph_limits[i + 3];
        upper->setText(tolz::single_text(c.upper));
        upper->setToolTip(QStringLiteral("Upper Limit of graphing for CH") + QString::number(n));
        lower->setText(tolz::single_text(c.lower));
        lower->setToolTip(QStringLiteral("Lower Limit of graphing for CH") + QString::number(n));
    }
    // From their first text on, a change of a limit box queues its task.
    for (int i = 0; i < 6; ++i)
        connect(txt_graph_limits[static_cast<size_t>(i)], &QLineEdit::textChanged, this,
                [this, i] { post_task(task::kGraphLimitFirst + i); });
    // In the tab order the three upper boxes come first, then the three lower ones.
    for (size_t i = 0; i + 1 < txt_graph_limits.size(); ++i)
        setTabOrder(txt_graph_limits[i], txt_graph_limits[i + 1]);

    for (int k = 0; k < 16; ++k) {
        mainwin::Lamp* lamp = layout::load_show_picture_box(this, pic_io, k);
        connect(lamp, &mainwin::Lamp::clicked, this,
                [this, k] { post_task(task::kForcedOutputFirst + k); });
    }
    static const char* const io_captions[3] = {"Outputs:", "Matrix:", "Inputs:"};
    for (int r = 0; r < 3; ++r) {
        QLabel* l = layout::load_show_label(this, lb_io, r);
        l->setAlignment(lb_io[0]->alignment());
        l->setText(QString::fromLatin1(io_captions[r]));
    }
    static const char* const key_captions[6] = {"Tare", "Hold", "Reset", "No Cal", "+CAL", "-CAL"};
    for (int k = 0; k < 6; ++k) {
        QPushButton* key = layout::load_show_button(this, btn_key, k);
        key->setText(QString::fromLatin1(key_captions[k]));
        // The key tasks follow the order of the keys: 1 to 6.
        connect(key, &QPushButton::clicked, this, [this, k] { post_task(task::kKeyTare + k); });
    }

    // No entry is chosen until the stored kind is selected, which queues
    // the task that takes it over.
    {
        const QSignalBlocker quiet(cmb_displayed_type);
        cmb_displayed_type->clear();
        for (int i = 0; i < mainwin::view::kDisplayedTypes; ++i)
            cmb_displayed_type->addItem(mainwin::view::displayed_type_entry(i));
        cmb_displayed_type->setCurrentIndex(-1);
    }
    connect_graph_controls();
}

// ---- Layout ----------------------------------------------------------------------------------

void frm_mzorplus::size_to_window(QWidget* control, Single width_fraction, Single height_fraction,
                                  Integer font_size) {
    // In single precision, as the fractions are: 10500 x 0.08 is 840.
    const Single h = static_cast<Single>(layout::scale_height(this)) * height_fraction;
    layout::set_height(control, h);
    const Single w = static_cast<Single>(layout::scale_width(this)) * width_fraction;
    layout::set_width(control, std::min(static_cast<double>(w), 10 * layout::height(control)));
    if (font_size > 0) {
        QFont f = control->font();
        f.setPointSizeF(font_size);
        control->setFont(f);
    }
}

double frm_mzorplus::height_for_limit_boxes() const {
    // The graph starts under the logic I/O rows (the channel rows end above
    // them in a window this low) and must be tall enough for the upper
    // limit boxes of three channels above their three lower ones.
    const double g = layout::layout_gap();
    const double io_bottom =
        g + 4 * layout::height(btn_key[0]) + 3 * g + 3 * (layout::height(lb_io[0]) + g);
    const double box = layout::height(txt_graph_limits[0]);
    const double under = std::max(time_label_height(lb_graph_time_beg), box);
    const double inner =
        std::round(g + io_bottom) + 6 * box + 2 * g + under + layout::height(txt_label);
    return inner + layout::height(this) - layout::scale_height(this);
}

void frm_mzorplus::layout_main_window() {
    if (layout_busy_ || isMinimized()) return;
    if (btn_key.size() < 6 || lb_data.size() < 3 || pic_io.size() < 16) return; // not made yet

    // The smallest window the layout fills is the window's own minimum, so
    // the window system never offers a size the layout must refuse. A
    // window still smaller grows to it; its resize brings the next pass.
    const double min_width = 10 * layout::width(btn_key[0]);
    const double min_height = std::max(15 * layout::height(btn_key[0]), height_for_limit_boxes());
    const QSize frame = frameGeometry().size() - size();
    const QSize minimum(tw::to_pixels_x(min_width) - frame.width(),
                        tw::to_pixels_y(min_height) - frame.height());
    const bool too_small = min_height > layout::height(this) || min_width > layout::width(this);
    if (minimumSize() != minimum) setMinimumSize(minimum);
    if (too_small) {
        if (min_height > layout::height(this)) layout::set_height(this, min_height);
        if (min_width > layout::width(this)) layout::set_width(this, min_width);
        return;
    }

    BusyGuard busy(layout_busy_);
    const double sw = layout::scale_width(this);
    const double sh = layout::scale_height(this);
    Integer f = static_cast<Integer>(tolz::round_half_even(sh * 0.003));

    if (cmb_displayed_type->currentIndex() != view_.displayed_type)
        cmb_displayed_type->setCurrentIndex(view_.displayed_type);
    load_display_formats();

    // The limit boxes show the limits; a box whose text changes queues its task.
    for (size_t i = 0; i < 3; ++i) {
        mainwin::ChannelView& c = view_.channels[i];
        c.span = c.plot ? c.upper - c.lower : 0;
        for (auto [box, v] : {std::pair{txt_graph_limits[i], c.upper},
                              std::pair{txt_graph_limits[i + 3], c.lower}}) {
            const QString text = tolz::single_text(v);
            if (box->text() != text) box->setText(text);
        }
    }

    layout::start_layout(cb_test, -1, -1, -1);
    const Integer g = layout::layout_gap();

    // The font grows with the window's height; in a narrow window it stays
    // small enough for the widest value, the title and the units to fit.
    // Keys, placed one gap apart, and the saving controls beside them: the
    // channel rows keep clear of them.
    layout::copy_size(cb_test, btn_key[0]);
    layout::place_below(btn_key[0], cb_test, layout::kLeftsAligned, 1);
    layout::place_below(btn_key[1], btn_key[0], layout::kLeftsAligned, 1);
    layout::place_below(btn_key[2], btn_key[1], layout::kLeftsAligned, 1);
    layout::place_right_of(btn_key[3], cb_test, layout::kTopsAligned, 1);
    layout::place_below(btn_key[4], btn_key[3], layout::kLeftsAligned, 1);
    layout::place_below(btn_key[5], btn_key[4], layout::kLeftsAligned, 1);
    layout::copy_size(btn_save, btn_key[0]);
    layout::place_below(btn_save, btn_key[5], layout::kLeftsAligned, 1);
    layout::place_right_of(cb_halt_saving, btn_save, layout::kTopsAligned, 1);
    cb_test->show();
    btn_save->show();

    // The channel rows, the data kind list and the points readout stand
    // between the saving controls and the graph's column at the top right;
    // in a narrow window the rows narrow to fit there.
    double column_width = 0;
    for (QWidget* w : {static_cast<QWidget*>(cb_stop_graphing),
                       static_cast<QWidget*>(cb_single_screen), static_cast<QWidget*>(cb_style),
                       static_cast<QWidget*>(btn_clrscrn), static_cast<QWidget*>(cb_no_erase)})
        column_width = std::max(column_width, layout::width(w));
    const double rows_left = right_of(cb_halt_saving) + g;
    const double rows_right = sw - g - column_width - g;
    const auto size_row = [&](size_t i, Integer font) {
        QLabel* parts[3] = {lb_data_title[i], lb_data[i], lb_data_unit[i]};
        size_to_window(parts[0], 0.1f, 0.08f, font);
        size_to_window(parts[1], 0.2f, 0.08f, font);
        size_to_window(parts[2], 0.2f, 0.08f, font);
        // The lamps are whole pixels high, so three stacked ones never
        // share a row of pixels.
        const double lamp = whole_pixels_y(layout::height(parts[0]) / 3);
        const double labels =
            layout::width(parts[0]) + layout::width(parts[1]) + layout::width(parts[2]);
        const double room = rows_right - rows_left - lamp - 3 * g;
        if (labels > room && labels > 0)
            for (QLabel* l : parts)
                layout::set_width(l, std::floor(std::max(0.0, room) * layout::width(l) / labels));
        return lamp;
    };
    if (f > 0) {
        size_row(0, f);
        QStringList units;
        for (size_t i = 0; i < 3; ++i)
            if (view_.channels[i].present) units << view_.channels[i].unit;
        f = std::min(
            {fitting_font(lb_data_title[0], f, {QStringLiteral("CH8")}),
             fitting_font(lb_data[0], f, {QStringLiteral("Overload"), QStringLiteral("-8888888")}),
             fitting_font(lb_data_unit[0], f, units)});
    }

    // Channel rows: the first displayed one centred at the top, each further
    // one a gap below the one before.
    int displayed = 0, plotted = 0;
    QLabel* last_title = nullptr;
    QLabel* last_value = nullptr;
    for (int n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        const mainwin::ChannelView& c = view_.channels[i];
        for (size_t member : {i + 1, i + 5, i + 9})
            if (QAction* a = at(menu_view, member)) a->setVisible(c.present);
        if (c.plot) ++plotted;
        QLabel* title = lb_data_title[i];
        QLabel* value = lb_data[i];
        QLabel* unit = lb_data_unit[i];
        const double lamp_height = size_row(i, f);
        mainwin::Lamp* lamps[3] = {sh_stat[3 * i], sh_stat[3 * i + 1], sh_stat[3 * i + 2]};
        for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(value),
                           static_cast<QWidget*>(unit), static_cast<QWidget*>(lamps[0]),
                           static_cast<QWidget*>(lamps[1]), static_cast<QWidget*>(lamps[2])})
            w->setVisible(c.display);
        for (mainwin::Lamp* lamp : lamps) {
            layout::set_height(lamp, lamp_height);
            layout::set_width(lamp, lamp_height);
        }
        if (!last_title) {
            const double labels = layout::width(title) + layout::width(value) + layout::width(unit);
            const double row = labels + lamp_height + 3 * g;
            layout::set_left(title, std::clamp((sw - labels) / 2, rows_left,
                                               std::max(rows_left, rows_right - row)));
            layout::set_top(title, g);
        } else {
            layout::place_below(title, last_title, layout::kLeftsAligned, 1);
        }
        layout::place_right_of(value, title, layout::kTopsAligned, 1);
        layout::place_right_of(lamps[0], value, layout::kTopsAligned, 1);
        layout::place_below(lamps[1], lamps[0], layout::kLeftsAligned, 0);
        layout::place_below(lamps[2], lamps[1], layout::kLeftsAligned, 0);
        layout::place_right_of(unit, lamps[0], layout::kTopsAligned, 1);
        if (c.display) {
            last_title = title;
            last_value = value;
            ++displayed;
        }
    }

    // Logic I/O indicators: inputs, matrix and outputs in rows.
    layout::place_below(lb_io[2], btn_key[2], layout::kLeftsAligned, 1);
    layout::place_below(lb_io[1], lb_io[2], layout::kLeftsAligned, 1);
    layout::place_below(lb_io[0], lb_io[1], layout::kLeftsAligned, 1);
    for (int k = 0; k < 16; ++k) {
        mainwin::Lamp* lamp = pic_io[static_cast<size_t>(k)];
        layout::set_tool_tip(lamp, mainwin::live::io_tool_tip(k));
        if (k == 0 || k == 6 || k == 12)
            layout::place_right_of(lamp, lb_io[static_cast<size_t>(k / 6)], layout::kCentredDown,
                                   1);
        else
            layout::place_right_of(lamp, pic_io[static_cast<size_t>(k - 1)], layout::kTopsAligned,
                                   1);
    }

    // Data type and point count.
    cmb_displayed_type->setVisible(displayed > 0);
    lb_points_plotted->setVisible(plotted > 0);
    layout::set_width(lb_points_plotted, layout::width(cmb_displayed_type));
    if (!last_value) {
        layout::set_top(lb_points_plotted, g);
    } else {
        layout::place_below(cmb_displayed_type, last_value, layout::kCentredAcross, 1);
        layout::place_below(lb_points_plotted, cmb_displayed_type, layout::kCentredAcross, 1);
        keep_between(cmb_displayed_type, rows_left, rows_right);
    }
    // The points readout stands as low as the seconds per screen, left of them.
    const double points_right =
        std::min(rows_right, sw - 3 * g - layout::width(lb_time) - layout::width(txt_time));
    const auto place_points = [&] {
        if (layout::width(lb_points_plotted) > points_right - rows_left)
            layout::set_width(lb_points_plotted, std::max(0.0, points_right - rows_left));
        keep_between(lb_points_plotted, rows_left, points_right);
    };
    place_points();

    // The graph fills what is left.
    const QLineEdit* box0 = txt_graph_limits[0];
    const double box_h = layout::height(box0);
    const int graph_top = static_cast<int>(
        std::lround(g + std::max(bottom_of(lb_points_plotted), bottom_of(lb_io[0]))));
    const int graph_left = static_cast<int>(std::lround(2 * g + layout::width(box0)));
    layout::start_layout(pic, -1, graph_top, graph_left);
    const double h = time_label_height(lb_graph_time_beg);
    // Against another channel the X channel's limit boxes stand under the
    // graph's ends, so the room there is the taller of them and the labels.
    const double under = view_.time_axis() ? h : std::max(h, box_h);
    layout::set_height(pic, sh - layout::top(pic) - 2 * g - under - layout::height(txt_label));
    layout::set_width(pic, sw - 3 * g - layout::width(box0));
    pic->show();
    if (displayed == 0) {
        layout::place_above(lb_points_plotted, pic, layout::kCentredAcross, 1);
        place_points();
    }

    // Under the graph.
    for (QLabel* l : {lb_graph_time_beg, lb_graph_time_end, lb_x_axis})
        layout::set_height(l, h);
    layout::place_below(lb_graph_time_beg, pic, layout::kLeftsAligned, 1);
    layout::place_below(lb_graph_time_end, pic, layout::kRightsAligned, 1);
    layout::place_below(lb_x_axis, pic, layout::kCentredAcross, 1);
    lb_x_axis->show();
    layout::set_left(txt_label, g);
    layout::set_width(txt_label, sw - 2 * g);
    layout::set_top(txt_label, sh - layout::height(txt_label) - g);
    txt_label->show();

    // Limit boxes: the upper ones stack down from the graph's top edge, the
    // lower ones up to its bottom edge; the X channel's sit under its ends.
    const int count = plotted - (view_.time_axis() ? 0 : 1);
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        const mainwin::ChannelView& c = view_.channels[static_cast<size_t>(i)];
        QLineEdit* upper = txt_graph_limits[static_cast<size_t>(i)];
        QLineEdit* lower = txt_graph_limits[static_cast<size_t>(i + 3)];
        if (!view_.time_axis() && i == view_.x_axis_channel) {
            layout::set_top(upper, layout::top(pic) + layout::height(pic));
            layout::set_top(lower, layout::top(pic) + layout::height(pic));
            layout::set_left(upper, layout::left(pic) + layout::width(pic) - layout::width(upper));
            layout::set_left(lower, layout::left(pic));
            upper->setVisible(true);
            lower->setVisible(true);
            continue;
        }
        layout::set_left(upper, g);
        layout::set_left(lower, g);
        upper->setVisible(c.plot);
        lower->setVisible(c.plot);
        layout::set_top(upper, layout::top(pic) + k * box_h);
        layout::set_top(lower, layout::top(pic) + layout::height(pic) + (k - count) * box_h);
        if (c.present && c.plot) ++k;
    }

    // Beside the graph.
    layout::place_above(lb_time, pic, layout::kRightsAligned, 1);
    layout::place_left_of(txt_time, lb_time, layout::kTopsAligned, 1);
    const QString seconds = tolz::double_text(view_.seconds_per_screen);
    if (txt_time->text() != seconds) txt_time->setText(seconds);
    lb_time->show();
    txt_time->show();
    // The axis label, the instrument's limits and the mouse readout share
    // the room between the upper and the lower limit boxes; in a low window
    // they get what is left there, and a label without room is hidden.
    const double upper_end = layout::top(pic) + k * box_h;
    const double lower_start = bottom_of(pic) - count * box_h;
    const double room = lower_start - upper_end;
    layout::set_width(lb_y_axis, layout::width(box0));
    layout::set_height(lb_y_axis, whole_pixels_y(std::clamp(room, 0.0, kYAxisHeight)));
    layout::place_left_of(lb_y_axis, pic, layout::kCentredDown, 1);
    const double units_height =
        std::min(kYAxisHeight, whole_pixels_y(tw::from_pixels_y(lb_y_axis->sizeHint().height())));
    const bool units_fit = layout::height(lb_y_axis) > 0 && room >= units_height;
    lb_y_axis->setVisible(units_fit);
    layout::set_width(lb_show_limits, layout::width(box0));
    layout::place_below(lb_show_limits, lb_y_axis, layout::kLeftsAligned, 0);
    if (!units_fit) layout::set_top(lb_show_limits, upper_end);
    layout::set_height(lb_show_limits, std::max(0.0, lower_start - layout::top(lb_show_limits)));
    lb_show_limits->setVisible(view_.show_limits && layout::height(lb_show_limits) > 0);
    layout::set_height(lb_mouse_data,
                       units_fit
                           ? whole_pixels_y(std::clamp(layout::top(lb_y_axis) - upper_end, 0.0,
                                                       layout::height(lb_show_limits) / 2))
                           : 0);
    layout::set_width(lb_mouse_data, layout::width(box0));
    layout::place_above(lb_mouse_data, lb_y_axis, layout::kLeftsAligned, 0);
    lb_mouse_data->setVisible(layout::height(lb_mouse_data) > 0);
    layout::set_top(cb_stop_graphing, g);
    layout::set_left(cb_stop_graphing, sw - layout::width(cb_stop_graphing) - g);
    QWidget* column[] = {cb_stop_graphing, cb_single_screen, cb_style, btn_clrscrn, cb_no_erase};
    for (size_t i = 1; i < std::size(column); ++i)
        layout::place_below(column[i], column[i - 1], layout::kRightsAligned, 1);
    for (size_t i = 0; i + 1 < std::size(column); ++i)
        column[i]->show();

    draw_graph_frame();
}

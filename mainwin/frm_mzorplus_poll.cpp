// The poll cycle and the live display: the main loop runs poll_cycle once a
// pass while the graphing gate is open. Most passes ask only for "EC0";
// at most every 250 ms the same pass also reads the status, the displayed
// kind of data, the test mode, the shunt calibration state and the logic
// I/O word, and refreshes the labels, lamps and readouts. Also here: the
// entry boxes beside the graph.
#include "common/layout.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "mainwin/control_colors.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/lamp.h"
#include "mainwin/view_settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

namespace live = mainwin::live;
namespace paint = mainwin::paint;

namespace {

// Every query of the cycle waits 200 ms (or the link's floor, when longer).
constexpr double kPollTimeoutS = 0.2;
// The status group runs when more than this has passed since it last completed.
constexpr double kStatusPeriodMs = 250;
constexpr int kFirstShuntKey = 3;

QString query(const QString& command) {
    return modelzorp::query_text(command, kPollTimeoutS);
}

void trace(const QString& text) {
    tolz::debug_trace(QStringLiteral("POLL ") + text, false);
}

} // namespace

void frm_mzorplus::poll_cycle() {
    const double t0 = tolz::ms_clock();
    const QString r = query(QStringLiteral("EC0"));
    if (r.isEmpty()) {
        poll_no_reply();
        return;
    }
    if (no_reply_) {
        update_caption();
        set_window_back_color(view_.normal_back_colour);
        no_reply_ = false;
    }

    std::optional<Integer> io_word;
    if (im2_mode_) {
        io_word = rs232::query_hex_int(QStringLiteral("IO"), rs232::kFloorRequestMs);
        gate_saving_by_im2(*io_word);
    }

    const bool status_group = t0 - last_status_ms_ > kStatusPeriodMs;
    QString s, d;
    if (status_group) {
        s = query(QStringLiteral("ST0"));
        const auto& kinds = mainwin::view::displayed_data_types();
        const bool current = view_.displayed_type <= 0 || view_.displayed_type >= int(kinds.size());
        d = current ? live::current_data_of(r)
                    : query(kinds[static_cast<size_t>(view_.displayed_type)].command);
        test_mode_ = query(QStringLiteral("T?")) != QLatin1String("0");
        layout::set_check_int(cb_test, test_mode_ ? 1 : 0);
        for (int k = kFirstShuntKey; k < 6; ++k)
            btn_key[static_cast<size_t>(k)]->setEnabled(!test_mode_);
        update_menu_enabling();
    }

    QString why;
    const auto sample = live::parse_ec0(r, &why);
    if (!sample) {
        // One garbled line ends this pass only; the next one asks again.
        trace(QStringLiteral("EC0 \"") + r + QStringLiteral("\" not read: ") + why);
        return;
    }
    tick_counter_ = ticks_.extend(sample->ticks);
    seconds_text_ = live::seconds_text(tick_counter_, modelzorp::tick_rate());
    const bool saved =
        save_sample(seconds_text_, sample->values[0], sample->values[1], sample->values[2]);

    if (status_group) {
        if (view_.time_axis()) paint::set_caption(lb_x_axis, seconds_text_);
        const auto status = live::parse_st0(s, &why);
        const auto data = live::split_three(d);
        if (!status || !data) {
            // The group runs again on the next pass.
            trace(!status ? QStringLiteral("ST0 \"") + s + QStringLiteral("\" not read: ") + why
                          : QStringLiteral("data \"") + d + QStringLiteral("\" not 3 fields"));
            return;
        }
        for (Integer n = 1; n <= 3; ++n) {
            const size_t i = static_cast<size_t>(n - 1);
            if (view_.channels[i].display) show_channel(n, (*data)[i], (*status)[i]);
        }
        if (!im2_mode_)
            io_word = rs232::query_hex_int16(QStringLiteral("IO"), rs232::kFloorRequestMs, false);
        show_logic_io(*io_word);
        paint::set_caption(
            lb_points_plotted,
            live::points_text(points_plotted_, points_since_status_, t0 - last_status_ms_));
        update_caption();
        last_status_ms_ = t0;
        points_since_status_ = 0;
    }

    plot_sample(*sample, saved);
}

void frm_mzorplus::show_channel(Integer n, const QString& value, uint32_t status) {
    const size_t i = static_cast<size_t>(n - 1);
    mainwin::ChannelView& c = view_.channels[i];
    const live::ValueText t =
        live::value_text(value, status, view_.displayed_type == 0, c.resolution_step,
                         c.display_format, vrk_mode::tech_bit0_set());
    if (t.shown) c.last_displayed = *t.shown;
    paint::set_caption(lb_data[i], t.text);

    const std::array<Long, 3> colours = live::lamp_colours(status);
    for (size_t k = 0; k < 3; ++k)
        sh_stat[3 * i + k]->set_fill_color(colours[k]);

    if (!live::asks_shunt_state(modelzorp::firmware_version())) return;
    const auto lit = live::shunt_key(query(QStringLiteral("AS")));
    if (!lit) return;
    for (int k = kFirstShuntKey; k < 6; ++k)
        paint::set_back_color(btn_key[static_cast<size_t>(k)],
                              k == *lit ? live::kGreen : window_back_color());
}

void frm_mzorplus::show_logic_io(Integer word) {
    for (int k = 0; k < 16 && k < int(pic_io.size()); ++k)
        pic_io[static_cast<size_t>(k)]->set_fill_color(live::io_colour(word, forced_output_, k));
}

void frm_mzorplus::poll_no_reply() {
    // Nothing is saved or plotted on such a pass.
    if (!no_reply_) {
        setWindowTitle(live::no_reply_caption());
        no_reply_ = true;
        for (QLabel* l : lb_data)
            paint::set_caption(l, QStringLiteral("?"));
        set_window_back_color(live::fm_value(query(QStringLiteral("FM"))) == 0
                                  ? view_.normal_back_colour
                                  : live::kBlack);
        return;
    }
    // Blinks red once a pass.
    set_window_back_color(window_back_color() == live::kRed ? view_.normal_back_colour
                                                            : live::kRed);
}

Long frm_mzorplus::window_back_color() const {
    return paint::back_color(this).value_or(view_.normal_back_colour);
}

void frm_mzorplus::set_window_back_color(Long bgr) {
    paint::set_back_color(this, bgr);
}

// ---- The entry boxes beside the graph ------------------------------------------------------

void frm_mzorplus::enter_graph_limit(Integer i) {
    if (fill_flag_ || i < 0 || i >= Integer(txt_graph_limits.size())) return;
    QLineEdit* box = txt_graph_limits[static_cast<size_t>(i)];
    const auto v = tolz::to_double(box->text());
    if (!v || std::fabs(*v) > std::numeric_limits<Single>::max()) {
        paint::set_back_color(box, live::kRed);
        return;
    }
    const size_t n = static_cast<size_t>(i % 3);
    mainwin::ChannelView& c = view_.channels[n];
    (i < 3 ? c.upper : c.lower) = static_cast<Single>(*v);
    c.span = c.upper - c.lower;
    restart_screen(true, false);
    save_channel_graph_settings();
    paint::set_back_color(box, paint::back_color(lb_data[n]).value_or(c.trace_colour));
}

void frm_mzorplus::seconds_per_screen_changed() {
    if (fill_flag_) return;
    Single value = 0;
    if (!tolz::check_single_text(txt_time->text(), value, tolz::kAnySign, QString()).isEmpty() ||
        value < 1) {
        paint::set_back_color(txt_time, live::kRed);
        return;
    }
    paint::set_back_color(txt_time, paint::system_window_color());
    // The number as typed: 1.1 stays 1.1, not the single-precision 1.10000002.
    view_.seconds_per_screen = tolz::to_double(txt_time->text()).value_or(value);
    tolz::save_double_setting(szor::port_settings_app(), mainwin::view::kSection,
                              mainwin::view::kSecondsKey, view_.seconds_per_screen);
    if (!layout::check_is_on(cb_stop_graphing)) restart_screen(true, false);
}

void frm_mzorplus::comment_changed() {
    tolz::save_setting(szor::port_settings_app(), mainwin::view::kSection, mainwin::view::kLabelKey,
                       txt_label->text());
}

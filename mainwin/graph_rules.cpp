/*
 * Works out what the plotting step should do with a sample, where it lands and what goes into the
 * graph file. The functions keep no state: they read what is passed in, and the caller carries out
 * the result. For a sample, restart_decision() comes first, honours_clear() turns its answer into
 * the restart's argument, and end_ticks_of() supplies the end that later decisions compare with.
 * Two pairs must stay in step: parse_graph_row() reads what graph_row_text() writes, and
 * mouse_readout() reverses value_y().
 */
#include "mainwin/graph_rules.h"

#include "common/names.h"
#include "common/numz.h"
#include "common/tolz_text.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace mainwin::graph {

namespace {

constexpr double kLimitMax = 1e12;
constexpr double kLimitMin = 1e-12;
constexpr int kPalette = 16;

} // namespace

// ---- The sweep ---------------------------------------------------------------------------

Restart restart_decision(const SweepState& s, bool time_axis, int64_t ticks, bool single_screen) {
    // The click is tested before the axis, so it works with a channel on the X axis too, where
    // none of the later reasons applies.
    if (s.clear_request) return Restart::ClearRequest;
    if (!time_axis) return Restart::None;
    // An instrument that restarted shows here: a sweep begun at 50000 and a sample at 120.
    if (s.start_ticks > ticks) return Restart::CounterBack;
    if (!s.started) return Restart::FirstStart;
    // A sample exactly on the end still belongs to the sweep. Begun at 1000 with 10 seconds at
    // 7812.5 ticks, it ends at 79125, and 79126 is the first tick past it.
    if (s.end_ticks < static_cast<double>(ticks))
        return single_screen ? Restart::SingleScreenEnd : Restart::SweepFull;
    return Restart::None;
}

bool honours_clear(Restart r, bool no_erase) {
    switch (r) {
    case Restart::ClearRequest:
    case Restart::CounterBack:
        return true;
    case Restart::SweepFull:
        return no_erase;
    default:
        return false;
    }
}

double end_ticks_of(int64_t start_ticks, double seconds_per_screen, double tick_rate) {
    return seconds_per_screen * tick_rate + static_cast<double>(start_ticks);
}

double sweep_seconds(int64_t ticks, int64_t start_ticks, double tick_rate) {
    // The ticks are subtracted as integers, so a large counter costs no precision. A rate of 0 or
    // less gives 0 instead of a division.
    return tick_rate > 0 ? static_cast<double>(ticks - start_ticks) / tick_rate : 0;
}

bool advances(double e, double x, double x_step) {
    return e >= x + x_step;
}

// ---- Vertical position ---------------------------------------------------------------------

Single value_y(Single upper, Single value, Single span) {
    // Measured downwards from the upper limit: with upper 10 and span 10, a value of 7.5 gives
    // 0.25.
    const double y = numz::safe_divide(static_cast<double>(upper) - value, span, 0);
    return static_cast<Single>(std::clamp(y, -10.0, 11.0));
}

// ---- The graph file ---------------------------------------------------------------------------

Long graph_row_every(const QString& seconds_per_screen_text) {
    const std::optional<double> v = tolz::to_double(seconds_per_screen_text);
    // The negated test also catches a NaN. From 100 on, halves go to the even number: 250 gives 2
    // and 350 gives 4.
    if (!v || !(*v >= 100)) return 1;
    const double m = tolz::round_half_even(*v / 100);
    // The cap comes before the cast, since converting a double too large for Long is undefined.
    return m >= 2147483647.0 ? 2147483647 : std::max<Long>(1, static_cast<Long>(m));
}

bool keeps_graph_row(const QString& seconds_per_screen_text, Long points_plotted) {
    return points_plotted % graph_row_every(seconds_per_screen_text) == 0;
}

QString graph_row_text(const GraphRow& row) {
    // Fields are joined without quoting. A comma inside one would make a fifth field, and
    // parse_graph_row() would drop the line.
    return QString::number(row.ticks) + u',' + row.values[0] + u',' + row.values[1] + u',' +
           row.values[2];
}

std::optional<GraphRow> parse_graph_row(const QString& line) {
    const QStringList f = line.split(u',');
    // split() keeps empty fields, so "12,,," is accepted with three empty values.
    if (f.size() != 4) return std::nullopt;
    bool ok = false;
    const qlonglong ticks = f[0].toLongLong(&ok);
    // toLongLong() tolerates blanks around a number; the comparison with the trimmed text rejects
    // them.
    if (!ok || f[0].trimmed() != f[0]) return std::nullopt;
    GraphRow row;
    row.ticks = ticks;
    for (size_t i = 0; i < 3; ++i)
        row.values[i] = f[qsizetype(i) + 1];
    return row;
}

// ---- Graphing limits ---------------------------------------------------------------------------

double clamp_limit(double v) {
    // The sign survives: 5e-13 becomes 1e-12 and -3e12 becomes -1e12.
    if (v > 0) return std::clamp(v, kLimitMin, kLimitMax);
    if (v < 0) return std::clamp(v, -kLimitMax, -kLimitMin);
    return 0;
}

Limits graph_limits(Single upper, Single lower, double factor, Integer mode,
                    std::optional<double> shown_value, double full_scale) {
    const double u = upper, l = lower;
    double c = 0;
    if (mode != 2) {
        c = (u + l) / 2;
        if (mode == 1 && shown_value) c = *shown_value;
    }
    // Limits 10 and 0 with factor 0.5 in mode 0 give centre 5 and half range 2.5, so 7.5 and 2.5.
    // With factor 0 and full scale 20 they become 25 and -15.
    const double h = factor > 0 ? factor * (u - l) / 2 : full_scale;
    Limits r;
    r.upper = static_cast<Single>(clamp_limit(numz::round_sig_digits(c + h, 6)));
    r.lower = static_cast<Single>(clamp_limit(numz::round_sig_digits(c - h, 6)));
    return r;
}

// ---- Gestures
// ------------------------------------------------------------------------------------

Integer step_colour(Integer index, Button b) {
    // A step back is written as +15, which is the same modulo 16 and keeps the sum from going
    // negative.
    const int d = b == Button::Left ? 1 : b == Button::Right ? kPalette - 1 : 0;
    // In C++ the remainder of a negative number is negative or 0, so 16 is added first: index -1
    // counts as 15, and a left click takes it to 0.
    return static_cast<Integer>(((index % kPalette + kPalette) % kPalette + d) % kPalette);
}

QString mouse_readout(const ViewState& v, double x, double y) {
    QString text;
    if (v.time_axis()) {
        text = QStringLiteral("X:") + tolz::format_pattern(x, QStringLiteral("0.00")) + u's';
    } else {
        const ChannelView& c = v.channels[static_cast<size_t>(v.x_axis_channel)];
        text = QStringLiteral("CH") + QString::number(v.x_axis_channel + 1) + u':' +
               tolz::format_pattern(x, c.display_format);
    }
    text += names::kCrLf;
    for (int i = 0; i < 3; ++i) {
        const ChannelView& c = v.channels[static_cast<size_t>(i)];
        // The X channel already has its line. On the time axis the index is -1, which matches no
        // channel, so each plotted one is listed.
        if (i == v.x_axis_channel || !c.plot) continue;
        // With upper 10 and span 10, y 0.25 reads back as 7.5.
        const double value = static_cast<double>(c.upper) - static_cast<double>(c.span) * y;
        text += QStringLiteral("CH") + QString::number(i + 1) + u':' +
                tolz::format_pattern(value, c.display_format) + names::kCrLf;
    }
    return text;
}

} // namespace mainwin::graph

/*
 * Keeps the mean, range and sum of squared deviations of a stream in one pass, and turns them into
 * report text. Samples enter through stats_add, and the standard deviation is worked out from m2
 * when asked for. report_text works from its arguments and sends each quantity through stats_row
 * or stats_delta_row; stats_report alone reads the extended flag and writes the clipboard.
 */
#include "mainwin/stats.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "platform/clipboard.h"

#include <algorithm>
#include <cmath>

namespace stats {
namespace {

constexpr Integer kCellWidth = 11;
const QString kCrLf = QStringLiteral("\r\n");
// First units that name raw readings: the clipboard takes the second unit's
// mean instead. Entries match whole.
const QString kRawUnits = QStringLiteral("A/D,Count,Counts,Raw,Hz,RRC");

bool& extended_flag() {
    static bool flag = false;
    return flag;
}

QString fixed(double value, Integer width, Integer decimals) {
    return tolz::format_fixed(value, width, decimals, false, QStringLiteral(" "));
}

QString header_cell(const Unit& u) {
    const QString prefix = u.offset != 0 ? QStringLiteral("d") : QString();
    return tolz::pad_text(prefix + u.name, kCellWidth, QStringLiteral(" "));
}

Units without_offsets(Units units) {
    for (Unit& u : units)
        u.offset = 0;
    return units;
}

} // namespace

StatsRecord stats_empty() {
    return StatsRecord{};
}

// Storing m2 this way lets stats_stddev recover the variance: count 5 and variance 4 store 16, and
// 16 / 4 gives a deviation of 2.
StatsRecord stats_make(double count, double mean, double variance, double min, double max) {
    return StatsRecord{count, mean, min, max, (std::fabs(count) - 1) * variance};
}

double stats_add(StatsRecord& r, double x) {
    const double d = x - r.mean;
    // An empty record holds min 1 and max 0; without this test those figures would stay in the
    // range of the real samples.
    const bool no_range = r.count == 0 || r.max < r.min;
    r.count += 1;
    r.mean += d / r.count;
    // One factor uses the mean before the update, the other the mean after it, so the order
    // matters. For samples 2 and 4 the second has d = 2, the mean becomes 3 and m2 grows by 2 x 1
    // = 2.
    r.m2 += d * (x - r.mean);
    if (no_range) {
        r.min = r.max = x;
    } else {
        if (x < r.min) r.min = x;
        if (x > r.max) r.max = x;
    }
    return d;
}

double stats_count(const StatsRecord& r) {
    return r.count;
}
double stats_mean(const StatsRecord& r) {
    return r.mean;
}
double stats_min(const StatsRecord& r) {
    return r.min;
}
double stats_max(const StatsRecord& r) {
    return r.max;
}
double stats_spread(const StatsRecord& r) {
    return r.max - r.min;
}

double stats_stddev(const StatsRecord& r) {
    const double n = std::fabs(r.count);
    if (n > 1 && r.m2 >= 0) return std::sqrt(r.m2 / (n - 1));
    return 0;
}

double stats_range_ratio(const StatsRecord& r) {
    return numz::safe_divide(stats_spread(r), numz::expected_range(r.count, stats_stddev(r)), 0);
}

void set_extended_stats(Integer flag) {
    extended_flag() = flag != 0;
}

bool extended_stats() {
    return extended_flag();
}

Integer stats_decimals(double scale, double reference) {
    if (scale == 0 || reference == 0) return 4;
    const double ratio = std::fabs(scale / reference);
    // A ratio beyond the range of a double gets the fewest decimals.
    if (!std::isfinite(ratio)) return 0;
    // Equal scales give ceil(-0.3) = 0 and so 4 decimals; a ratio of 1000 gives ceil(2.7) = 3 and
    // 1 decimal. A ratio that underflows to 0 makes d infinite, so the clamp must come before the
    // cast.
    const double d = 4 - std::ceil(std::log10(ratio) - 0.3);
    return static_cast<Integer>(std::clamp(d, 0.0, 9.0));
}

QString stats_cell(double x, double scale, double offset, Integer decimals) {
    if (scale == 0) return QString();
    return fixed((x - offset) * scale, kCellWidth, decimals);
}

QString stats_row(double x, const Units& units) {
    QString row;
    for (const Unit& u : units)
        row += stats_cell(x, u.scale, u.offset, stats_decimals(u.scale, units[2].scale));
    return row;
}

// An offset cancels when two shown values are subtracted, so only the scale applies to a
// difference.
QString stats_delta_row(double x, const Units& units) {
    return stats_row(x, without_offsets(units));
}

ReportText report_text(const StatsRecord& r, const Units& units, bool extended) {
    const double n = r.count;
    const double s = stats_stddev(r);
    ReportText out;
    QString& t = out.text;

    t = tolz::format_long(static_cast<Long>(tolz::round_half_even(n)), 10, false) + u':';
    t += header_cell(units[0]);
    // stats_cell returns an empty string for scale 0, so a header here would push the later
    // headers out of line with their values.
    for (size_t i = 1; i < units.size(); ++i)
        if (units[i].scale != 0) t += header_cell(units[i]);
    if (n > 1 || extended)
        t += tolz::pad_text(QStringLiteral("Ratios"), kCellWidth, QStringLiteral(" "));
    t += kCrLf;

    t += QStringLiteral("      MEAN:") + stats_row(r.mean, units);

    const Unit& u1 = units[0];
    const Unit& u2 = units[1];
    const QString clip =
        tolz::is_in_list(u1.name, kRawUnits, QStringLiteral(","))
            ? stats_cell(r.mean, u2.scale, u2.offset, 4)
            : stats_cell(r.mean, u1.scale, u1.offset, stats_decimals(u1.scale, u2.scale));
    out.clipboard = clip.trimmed();

    if (n > 1) {
        const double munc = 2 * s * std::sqrt(1 / (n - 1));
        if (extended) t += kCrLf + QStringLiteral(" MUnc(k=2):") + stats_delta_row(munc, units);
        // This is 0 when s is 0 or the third unit is switched off, and the ratio cell is then left
        // out. An uncertainty of 0.2 in that unit shows 500.
        const double in_third = munc * units[2].scale;
        if (in_third != 0 && std::isfinite(in_third)) {
            const double ratio = numz::round_sig_digits(100 / in_third, 3);
            t += fixed(ratio, kCellWidth, 0);
        }
    }

    t += kCrLf + QStringLiteral("    STDDEV:") + stats_delta_row(s, units) + kCrLf;

    if (extended && n > 1) {
        const double z = numz::normal_quantile(0.975);
        // With n = 201 the inner root is 0.1 and z is about 1.96, so sunc is about 0.094 x s.
        const double sunc = (std::sqrt(1 + z * std::sqrt(2 / (n - 1))) - 1) * s;
        t += QStringLiteral(" SUnc(k=2):") + stats_delta_row(sunc, units) + kCrLf;
    }

    if (n > 1) {
        t += QStringLiteral("    SPREAD:") + stats_delta_row(r.max - r.min, units);
        if (s != 0) t += fixed(stats_range_ratio(r), kCellWidth, 3);
        t += kCrLf;
    }
    return out;
}

QString stats_report(const StatsRecord& record, const Units& units) {
    const ReportText r = report_text(record, units, extended_flag());
    platform::clipboard::set_text(r.clipboard);
    return r.text;
}

QString stats_summary(const StatsRecord& r, const QString& separator) {
    const QStringList fields = {
        fixed(r.count, 10, 0), fixed(r.mean, 12, -2), fixed(stats_stddev(r), 12, -2),
        fixed(r.max, 12, -2),  fixed(r.min, 12, -2),  fixed(stats_range_ratio(r), 12, -2),
    };
    return fields.join(separator);
}

} // namespace stats

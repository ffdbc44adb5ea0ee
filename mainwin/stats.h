#pragma once
// Running statistics of a stream of readings (Welford's one-pass update),
// and the texts the service functions make of them: a report that shows each
// quantity in up to four units side by side, in columns 11 characters wide,
// and a one-line summary for the noise log.
//
// Records are plain values that their users own. The only module state is
// the extended-statistics flag, which adds the uncertainty lines to the
// report and forces its Ratios column.
#include "common/types.h"

#include <QString>
#include <array>

namespace stats {

struct StatsRecord {
    double count = 0; // samples added
    double mean = 0;  // running mean
    double min = 1;   // a min above the max: no valid range yet
    double max = 0;
    double m2 = 0; // sum of squared deviations from the running mean
};

// Count 0, mean 0, min 1, max 0, m2 0.
StatsRecord stats_empty();
// A record of known figures; m2 = (|count| - 1) x variance.
StatsRecord stats_make(double count, double mean, double variance, double min, double max);
// Adds a sample; the result is x minus the mean before the update.
double stats_add(StatsRecord& record, double x);

double stats_count(const StatsRecord& record);
double stats_mean(const StatsRecord& record);
double stats_min(const StatsRecord& record);
double stats_max(const StatsRecord& record);
// max - min.
double stats_spread(const StatsRecord& record);
// The sample standard deviation; 0 with one sample or none.
double stats_stddev(const StatsRecord& record);
// The spread over the spread that normal noise of that standard deviation
// would show in as many samples; 0 when that expected spread is 0.
double stats_range_ratio(const StatsRecord& record);

// The extended-statistics flag (false at start); any non-zero value is true.
void set_extended_stats(Integer flag);
bool extended_stats();

// Decimals (0 to 9) for a column of scale `scale` next to the reference
// column: 4 when either is 0 or they are equal, one more for each decade
// below the reference and one fewer for each decade above, stepping at a
// ratio of 10^0.3 within a decade.
Integer stats_decimals(double scale, double reference);
// (x - offset) x scale right-aligned in 11 characters; "" when scale is 0.
QString stats_cell(double x, double scale, double offset, Integer decimals);

// A unit of the report: a quantity q is shown as (q - offset) x scale under
// the name. A scale of 0 switches the column off (the first unit keeps its
// header cell, with empty value cells).
struct Unit {
    QString name;
    double scale = 0;
    double offset = 0;
};
using Units = std::array<Unit, 4>;

// The four cells of x, the third unit's scale being the reference for the
// decimals.
QString stats_row(double x, const Units& units);
// stats_row with every offset 0: for differences (spread, deviations).
QString stats_delta_row(double x, const Units& units);

// The report and the text it puts on the clipboard.
struct ReportText {
    QString text;
    QString clipboard;
};
// The report as the flag given; nothing but text.
ReportText report_text(const StatsRecord& record, const Units& units, bool extended);
// The report under the module's flag; the mean goes to the clipboard (a
// clipboard that cannot be used only loses the copy).
QString stats_report(const StatsRecord& record, const Units& units);

// Count, mean, standard deviation, max, min and range ratio, with the
// separator between them.
QString stats_summary(const StatsRecord& record, const QString& separator);

} // namespace stats

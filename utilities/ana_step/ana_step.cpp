/*
 * Turns a step level into volts or milliamps, then into converter counts by way of an output's
 * calibration points, and finally into command or caption text. Each mode uses three points joined
 * by two straight lines. The functions keep no state, but their texts depend on the regional
 * number separators.
 */
#include "utilities/ana_step/ana_step.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "words/analog.h"

namespace ana_step {

namespace analog = words::analog;

namespace {

constexpr double kMiddleMilliamps = 12;

// The index is not checked, and the reference is valid only as long as the calibration object.
const double& point(const OutputCalibration& o, int j) {
    return o.points[static_cast<size_t>(j)];
}

// Values beyond the end points are extrapolated, so the result has to be limited to the
// converter's range.
double held(double counts) {
    return numz::clamp_value(counts, 0, analog::kMaxCount);
}

QString value_with_unit(int b, int mode) {
    const bool milliamps = mode != analog::kVolts;
    return tolz::format_pattern(milliamps ? level_milliamps(b) : level_volts(b),
                                QStringLiteral("#0.00")) +
           (milliamps ? QStringLiteral("mA") : QStringLiteral("V"));
}

} // namespace

double level_volts(int b) {
    // A higher level number means a lower output, one volt per level.
    return (kMiddleLevel - b) * 15 / 15.0;
}

double level_milliamps(int b) {
    // Each level is 0.8 mA: five below kMiddleLevel gives 5 * 12 / 15 + 12 = 16 mA.
    return (kMiddleLevel - b) * 12 / 15.0 + kMiddleMilliamps;
}

double volts_to_counts(double volts, const OutputCalibration& o) {
    const double p0 = point(o, analog::kZeroV);
    const double pm = point(o, analog::kMinus10V);
    const double pp = point(o, analog::kPlus10V);
    // Each side of zero has its own slope, and both meet at p0.
    return held(volts < 0 ? p0 + volts * (p0 - pm) / 10 : p0 + volts * (pp - p0) / 10);
}

double milliamps_to_counts(double milliamps, const OutputCalibration& o) {
    const double p12 = point(o, analog::k12mA);
    const double p4 = point(o, analog::k4mA);
    const double p20 = point(o, analog::k20mA);
    const double d = milliamps - kMiddleMilliamps;
    // At 4 mA d is -8, which gives exactly p4.
    return held(milliamps < kMiddleMilliamps ? p12 + (p12 - p4) * d / 8
                                             : p12 + (p20 - p12) * d / 8);
}

double level_counts(int b, const OutputCalibration& o) {
    return o.milliamps() ? milliamps_to_counts(level_milliamps(b), o)
                         : volts_to_counts(level_volts(b), o);
}

QString wire_counts(double counts) {
    QString t = tolz::format_pattern(counts, QStringLiteral("0.0"));
    const QString dec = tolz::number_separators().decimal;
    // The format uses the regional decimal sign, but the command needs a point.
    if (dec != QLatin1String(".")) t.replace(dec, QStringLiteral("."));
    return t;
}

QString drive_command(int output, double counts) {
    return analog::direct_drive_code(output) + wire_counts(counts);
}

QString level_caption(int b, int mode1, int mode2) {
    QString caption = value_with_unit(b, mode1);
    if (mode1 != mode2) caption += QStringLiteral(" and ") + value_with_unit(b, mode2);
    return caption;
}

QString calibration_line(int output, int j, double counts) {
    return analog::point_code(output, j) + tolz::format_pattern(counts, QStringLiteral("0.0"));
}

} // namespace ana_step

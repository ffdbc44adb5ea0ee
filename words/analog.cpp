/*
 * Builds the command codes of the analog outputs and maps DAC counts to nominal volts or
 * milliamperes. Point captions aside, the facts about a point come from kDacPoints, which
 * point_code, point_fits_mode and nominal_output index directly. Output numbers and point indexes
 * are not checked here, so callers must keep them in range.
 */
#include "words/analog.h"

#include "common/tolz_text.h"

#include <algorithm>

namespace words::analog {
namespace {
QString output_digit(int output) {
    return QString::number(output);
}
} // namespace

QString drive_code(int output) {
    return QStringLiteral("A") + output_digit(output);
}

int driving_channel_index(Long value) {
    return static_cast<int>(value & kDrivingChannel);
}

QString mode_code(int output) {
    return QStringLiteral("AM") + output_digit(output);
}

QString scaling_letter(int mode, bool at_full_scale) {
    if (mode != kVolts && mode != kMilliamps) return QString();
    // Two letters per mode, zero before full scale: mode 1 at full scale is index 3, "D".
    return tolz::index_letter(static_cast<Integer>(2 * mode + (at_full_scale ? 1 : 0)));
}

QString scaling_code(int output, int mode, bool at_full_scale) {
    const QString letter = scaling_letter(mode, at_full_scale);
    if (letter.isEmpty()) return QString();
    return QStringLiteral("AU") + output_digit(output) + letter;
}

QString scaling_title(int mode, bool at_full_scale) {
    return (mode != 0 ? QStringLiteral("mA") : QStringLiteral("Volts")) +
           (at_full_scale ? QStringLiteral(" at FS") : QStringLiteral(" at Zero"));
}

QString point_code(int output, int j) {
    return QStringLiteral("AT") + output_digit(output) + QLatin1Char(kDacPoints[j].letter);
}

int output_of(int p) {
    // Index 7 is output 7 / 6 + 1 = 2 and point 7 % 6 = 1, hence "AT2B".
    return p / kPointsPerOutput + 1;
}
int point_of(int p) {
    return p % kPointsPerOutput;
}
QString point_code(int p) {
    return point_code(output_of(p), point_of(p));
}

bool point_fits_mode(int j, int mode) {
    // Both sides ask for milliamperes, so any non-zero mode takes the milliampere points.
    return (kDacPoints[j].kind == Kind::Milliamps) == (mode != kVolts);
}

double clamp_count(double count) {
    return std::clamp(count, 0.0, kMaxCount);
}

double nominal_output(int j, double count) {
    const DacPoint* p = kDacPoints;
    // Point j only selects the line, not a position on it. Counts beyond the end points are
    // extrapolated, not clamped.
    if (p[j].kind == Kind::Volts)
        return (count - p[kZeroV].nominal) * 10 / (p[kPlus10V].nominal - p[kZeroV].nominal);
    // The line is anchored at 12 mA: a count of 55224.4 gives 8 + 12 = 20.
    return (count - p[k12mA].nominal) * 8 / (p[k20mA].nominal - p[k12mA].nominal) + 12;
}

QString direct_drive_code(int output) {
    return QStringLiteral("AO") + tolz::index_letter(static_cast<Integer>(output - 1));
}

} // namespace words::analog

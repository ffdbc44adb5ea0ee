#pragma once
// The analog output stepper's arithmetic: 31 fixed levels, +15 V down to
// -15 V in 1 V steps on a volts output and 24 mA down to 0 mA in 0.8 mA
// steps on a milliamperes output, turned into DAC counts from the six
// calibration points the instrument stores for each output (words/analog.h).
// Between the points the counts follow straight lines, which also carry on
// beyond them; the result is held within the DAC's 0 to 65535.
#include <QString>
#include <array>

namespace ana_step {

inline constexpr int kLevelCount = 31;
// 0 V or 12 mA.
inline constexpr int kMiddleLevel = 15;

// Level b = 0 to 30 in volts and in milliamperes.
double level_volts(int b);
double level_milliamps(int b);

// What the stepper reads of one output: its mode ("AM", 0 volts, any other
// value milliamperes) and its six calibration points "A" to "F" in counts.
struct OutputCalibration {
    int mode = 0;
    std::array<double, 6> points{};
    bool milliamps() const { return mode != 0; }
};

// Counts of an output value by the output's points, held within 0 to 65535.
double volts_to_counts(double volts, const OutputCalibration& output);
double milliamps_to_counts(double milliamps, const OutputCalibration& output);
// The counts that give level b on the output in its mode.
double level_counts(int b, const OutputCalibration& output);

// The counts as the instrument reads them, "." whatever the regional
// format: one decimal ("32971.6").
QString wire_counts(double counts);
// The direct drive of output 1 or 2 with the counts: "AOA32971.6".
QString drive_command(int output, double counts);

// The caption of level b: the first output's level in its unit ("15.00V",
// "24.00mA") and, when the two outputs' mode numbers differ, " and " and the
// second output's.
QString level_caption(int b, int mode1, int mode2);

// A line of the calibration table: the point's command and its counts with
// one decimal ("AT1A11673.5"), no line end.
QString calibration_line(int output, int j, double counts);

} // namespace ana_step

#pragma once
// The two analog outputs: which channel drives each ("A1", "A2"), its mode
// set by the board's jumpers ("AM"), its scaling ("AU"), the six DAC
// calibration points of each output ("AT") and direct driving ("AO"). The
// analog output dialog, the DAC calibration and the analog output stepper
// use these.
//
// Outputs are numbered 1 and 2; the point index p = 0 to 11 runs over
// output 1's six points, then output 2's.
#include "common/types.h"

#include <QString>

namespace words::analog {

inline constexpr int kOutputCount = 2;

// ---- Driving channel "A1", "A2" ----------------------------------------------------------
//
// Hex; bits 0-1 are the driving channel's index 0 to 2 (3 names no channel).
// Set as the code and 2 hex digits: "A202" drives output 2 from channel 3.

inline constexpr Long kDrivingChannel = 0x03;
inline constexpr Integer kDriveDigits = 2;
// "A1" or "A2".
QString drive_code(int output);
// 0 to 3.
int driving_channel_index(Long value);

// ---- Mode "AM" + output ----------------------------------------------------------------
//
// A decimal integer the jumpers set (never a dialog): 0 volts, 1 milliamperes.
// The stepper counts every non-zero mode as milliamperes.

enum Mode { kVolts = 0, kMilliamps = 1 };
QString mode_code(int output); // "AM1", "AM2"

// ---- Scaling "AU" + output + letter ------------------------------------------------------
//
// Decimal numbers: "A" volts at zero, "B" volts at full scale, "C"
// milliamperes at zero, "D" milliamperes at full scale.

// The letter of the value at zero or at full scale for a mode 0 or 1; "" for
// another mode, which has no scaling letter.
QString scaling_letter(int mode, bool at_full_scale);
// "AU1A" and so on; "" where scaling_letter is "".
QString scaling_code(int output, int mode, bool at_full_scale);
// "Volts at Zero", "Volts at FS", "mA at Zero", "mA at FS" (any non-zero mode
// is titled in mA).
QString scaling_title(int mode, bool at_full_scale);

// ---- DAC calibration points "AT" + output + letter --------------------------------------
//
// Each point holds the DAC count, a decimal number from 0 to 65535 (fractions
// allowed), that gives the point's nominal output.

enum class Kind { Volts, Milliamps };
struct DacPoint {
    char letter;         // "A" to "F"
    const char* caption; // as the calibration grid shows it
    double nominal;      // the count of an ideal DAC
    Kind kind;
};
inline constexpr int kPointsPerOutput = 6;
// -10 V, 0 V, +10 V, 4 mA, 12 mA, 20 mA, in letter order.
inline constexpr DacPoint kDacPoints[kPointsPerOutput] = {
    {'A', "-10 V", 11673.5, Kind::Volts},     {'B', "+ 0 V", 32971.6, Kind::Volts},
    {'C', "+10 V", 54269.8, Kind::Volts},     {'D', " 4 mA", 19462.1, Kind::Milliamps},
    {'E', "12 mA", 37343.2, Kind::Milliamps}, {'F', "20 mA", 55224.4, Kind::Milliamps},
};
// Points of the straight lines through the nominal counts.
inline constexpr int kMinus10V = 0, kZeroV = 1, kPlus10V = 2;
inline constexpr int k4mA = 3, k12mA = 4, k20mA = 5;

// DAC counts for one volt and one milliampere of an ideal DAC.
inline constexpr double kCountsPerVolt = 2129.818507218709;
inline constexpr double kCountsPerMilliamp = 2235.139202630623;
inline constexpr double kMaxCount = 65535;

// "AT1A" .. "AT2F"; point j = 0 to 5.
QString point_code(int output, int j);
// Of the point index p = 0 to 11.
int output_of(int p);
int point_of(int p);
QString point_code(int p);
// Whether a point belongs to an output's mode (a volts point on a volts output).
bool point_fits_mode(int j, int mode);
// A count held within 0 to 65535.
double clamp_count(double count);
// The output value a count gives on the nominal line of point j's kind: volts
// for -10 V to +10 V points, milliamperes for the others.
double nominal_output(int j, double count);

// ---- Direct driving "AO" -------------------------------------------------------------------
//
// "AO", the output's letter ("A" output 1, "B" output 2) and a DAC count
// drives the output directly; the letter and "-1" ends that; "AO-1" ends
// direct driving of both.

inline constexpr char kEndDirectDrive[] = "AO-1";
QString direct_drive_code(int output); // "AOA", "AOB"

} // namespace words::analog

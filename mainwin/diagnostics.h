#pragma once
// The rules and texts of the Misc menu's service functions, apart from the
// window that runs them (mainwin/frm_mzorplus_diagnostics.cpp): the noise
// test's scales and command, the rows of the zero-calibration and gain
// tables, and the personality switch's buttons and codes. Widget-free.
#include "common/types.h"
#include "mainwin/stats.h"

#include <QString>
#include <optional>
#include <vector>

namespace mainwin::diagnostics {

// ---- Texts -----------------------------------------------------------------------------------

inline constexpr char kCollectingText[] = "Please wait -- Collecting Data...";
inline constexpr char kNoChannelText[] = "Noise Test: no channel to test."
                                         "\r\n"
                                         "Channels 1 and 2 are both empty.";
// The gain test does not start when it cannot read the gain to put back;
// the reply follows in quotes.
inline constexpr char kGainUnreadText[] =
    "Test Gains: the gain of channel 1 cannot be read, nothing was changed."
    "\r\n"
    "GN1A: ";
inline constexpr char kSetPersonalityText[] = "Set Personality";
inline constexpr char kPowerCycleText[] = "Please exit the MZor+ Software,"
                                          "\r\n"
                                          "   Power cycle the Zor+, and"
                                          "\r\n"
                                          "   then restart the MZor+ Software.";
// The noise log, in writable_dir("", kNoiseLogFolder).
inline constexpr char kNoiseLogFolder[] = "vrk-noise";
inline constexpr char kNoiseLogName[] = "vrk-noise-zor.txt";

// ---- Timing ----------------------------------------------------------------------------------

// How long the noise test collects and how many raw readings the gain test
// takes at each gain; tests shorten them.
struct Timing {
    int noise_collect_ms = 3000;
    int gain_readings = 2500;
};

// ---- Replies ---------------------------------------------------------------------------------

// A reply read as a number; nothing for text that is none.
std::optional<double> reply_number(const QString& reply);
// A reply read as a 16-bit integer: a whole number from -32768 to 32767.
std::optional<Integer> reply_int16(const QString& reply);

// ---- Noise test ------------------------------------------------------------------------------

// Engineering units per raw count of one channel, and its raw offset.
struct NoiseScale {
    double offset = 0;   // the reply to "CC<c>B"
    double positive = 0; // used when the mean raw reading is 0 or more
    double negative = 0; // used when it is below 0
    // The scale for a mean raw reading.
    double for_mean(double mean) const { return mean < 0 ? negative : positive; }
};

// Counter and frequency modules ("UDCA", "CTUA") count in ten-thousandths of
// full scale; the others scale by their calibration coefficients.
bool counts_in_ten_thousandths(const QString& channel_type);
// fs / 10000 both ways.
NoiseScale counter_scale(double fs, double offset);
// fs x C / D (fs when D is 0) and fs x E / F (the positive scale when F is 0),
// from the replies to "CC<c>C" to "CC<c>F".
NoiseScale amplifier_scale(double fs, double c, double d, double e, double f, double offset);
// Percent of full scale per count; 0 (the column off) when fs is 0.
double percent_per_count(double scale, double fs);

// "XZ0" reads channels 1 and 2 together, "XZ1" channel 1 alone.
QString noise_command(int channels);
// The units of a channel's report: raw counts, engineering units and % FS,
// or engineering units and % FS.
stats::Units noise_units(bool engineering, const QString& unit, double scale, double percent,
                         double offset);
// The result box's text around the channels' reports.
QString noise_results_text(double seconds, double samples, const QString& report);
// The noise log's line of one channel.
QString noise_log_line(const stats::StatsRecord& record, bool engineering, int channel);

// ---- Zero-calibration series -----------------------------------------------------------------

inline constexpr int kZeroCalRuns = 21;
QString zero_cal_table_head();
QString zero_cal_row(int run, double mean_seconds, Single zero, double noise);

// ---- Gain test ---------------------------------------------------------------------------------

// 0, 1, 3, 7, ... 4095: each next gain is 2g + 1.
std::vector<Integer> gain_steps();
QString gain_table_head();
// The gain, right-aligned in 4.
QString gain_row_start(Integer gain);
// The mean and standard deviation of its readings, and the line end.
QString gain_row_end(double mean, double stddev);

// ---- Personality -------------------------------------------------------------------------------

enum class Personality { Maker, Brackmoor };
// The button list with the focus on the current personality ("LB" 0 is the
// maker's): "?!VRK|Brackmoor|Cancel" or "VRK|?!Brackmoor|Cancel".
QString personality_buttons(Integer current);
// The personality a click in that box chooses; nothing for Cancel or a box
// taken down without a click.
std::optional<Personality> chosen_personality(Integer choice);

// The code sent after "LB": 8 upper-case hex digits from the settings
// (application "MZorPlus", section "Other"), read without writing back; the
// built-in default while none is stored or the stored one is not 8 hex digits.
inline constexpr char kPersonalitySection[] = "Other";
inline constexpr char kMakerCodeKey[] = "VRK Personality Code";
inline constexpr char kBrackmoorCodeKey[] = "Brackmoor Personality Code";
inline constexpr char kDefaultMakerCode[] = "3F1B7E05";
inline constexpr char kDefaultBrackmoorCode[] = "B80E4D92";
QString personality_code(Personality p);

} // namespace mainwin::diagnostics

/*
 * Does the arithmetic and builds the texts for the noise test, the zero-calibration series, the
 * gain test and the personality switch. A noise scale holds engineering units per raw count, and
 * percent_per_count turns such a figure into a share of full scale; noise_units then packs both
 * for the statistics. Nothing is kept between calls, and personality_code alone looks up a
 * setting. Replies and settings that don't have the expected form give an empty result or a
 * default.
 */
#include "mainwin/diagnostics.h"

#include "common/names.h"
#include "common/numz.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"

#include <cmath>

namespace mainwin::diagnostics {
namespace {

QString fixed(double value, Integer width, bool plus) {
    Integer decimals = -2; // as many as the width holds
    return tolz::format_fixed(value, width, decimals, plus, QStringLiteral(" "));
}

// Lower-case hex digits fail, so the caller converts to upper case first.
bool is_code(const QString& text) {
    if (text.size() != 8) return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

} // namespace

std::optional<double> reply_number(const QString& reply) {
    const auto v = tolz::to_double_dot(reply);
    // Infinity and NaN are rejected here, which lets reply_int16 compare and round without
    // checking again.
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

std::optional<Integer> reply_int16(const QString& reply) {
    const auto v = reply_number(reply);
    // The range is tested before the cast, because converting a double that doesn't fit is
    // undefined in C++. 12.5 is refused, not rounded.
    if (!v || *v != std::floor(*v) || *v < -32768 || *v > 32767) return std::nullopt;
    return static_cast<Integer>(*v);
}

// ---- Noise test ------------------------------------------------------------------------------

bool counts_in_ten_thousandths(const QString& channel_type) {
    return channel_type == QLatin1String("UDCA") || channel_type == QLatin1String("CTUA");
}

NoiseScale counter_scale(double fs, double offset) {
    // A full scale of 5000 gives 0.5 units per count.
    return NoiseScale{offset, fs / 10000, fs / 10000};
}

// With fs 100, C 8 and D 4 the positive scale is 200; E 3 and F 4 make the negative one 75. F is
// tested by hand because its fallback is the positive scale, not a fixed ratio.
NoiseScale amplifier_scale(double fs, double c, double d, double e, double f, double offset) {
    const double positive = fs * numz::safe_divide(c, d, 1.0);
    const double negative = f == 0 ? positive : fs * e / f;
    return NoiseScale{offset, positive, negative};
}

double percent_per_count(double scale, double fs) {
    // A scale of 0.5 at full scale 5000 gives 0.01 percent per count.
    return numz::safe_divide(scale * 100, fs, 0);
}

QString noise_command(int channels) {
    // Expects 1 or 2 channels; the digit runs opposite to the count.
    return QStringLiteral("XZ") + QString::number(2 - channels);
}

stats::Units noise_units(bool engineering, const QString& unit, double scale, double percent,
                         double offset) {
    // Percent shares the raw offset with the engineering unit since both convert from raw counts.
    // The raw unit itself uses scale 1 and offset 0, leaving counts unchanged.
    const stats::Unit percent_fs{QStringLiteral("% FS"), percent, offset};
    if (engineering) return {stats::Unit{unit, scale, offset}, percent_fs, {}, {}};
    return {stats::Unit{QStringLiteral("Raw A/D"), 1.0, 0.0},
            stats::Unit{unit, scale, offset},
            percent_fs,
            {}};
}

QString noise_results_text(double seconds, double samples, const QString& report) {
    const double rate = numz::safe_divide(samples, seconds, 0);
    // The parenthesis opened before the rate is closed inside the number pattern. 3000 samples in
    // 3 seconds show as 1000.00 Hz, and zero seconds as a rate of 0.
    return QStringLiteral("Noise Test Results -- ") + tolz::double_text(seconds) +
           QStringLiteral(" seconds (") + tolz::format_pattern(rate, QStringLiteral("0.00 Hz)")) +
           names::kCrLf + report + names::kCrLf + QStringLiteral("*****") +
           QStringLiteral(" Filter ignored *****") + names::kCrLf;
}

QString noise_log_line(const stats::StatsRecord& record, bool engineering, int channel) {
    const QString label = engineering ? QString() : QStringLiteral("Raw A/D");
    return stats::stats_summary(record, QStringLiteral(" ")) + u' ' + label +
           QStringLiteral(" Zor CH") + QString::number(channel);
}

// ---- Zero-calibration series -----------------------------------------------------------------

QString zero_cal_table_head() {
    return QStringLiteral("Please Wait...") + names::kCrLf +
           QStringLiteral("NUM  TIME  CZO(A/D)  NOISE(A/D)") + names::kCrLf;
}

QString zero_cal_row(int run, double mean_seconds, Single zero, double noise) {
    // The widths and spacing here belong to the columns of zero_cal_table_head; change them
    // together.
    return tolz::format_pattern(run, QStringLiteral(" 00 ")) +
           tolz::format_pattern(mean_seconds, QStringLiteral("0.000")) + QStringLiteral("s ") +
           fixed(zero, 7, true) + QStringLiteral("   ") + fixed(noise, 7, false) + names::kCrLf;
}

// ---- Gain test ---------------------------------------------------------------------------------

std::vector<Integer> gain_steps() {
    std::vector<Integer> g;
    // Each value is a run of one bits, 13 in all; after 4095 the next would be 8191, which ends
    // the loop.
    for (Integer v = 0; v <= 4095; v = Integer(2 * v + 1))
        g.push_back(v);
    return g;
}

QString gain_table_head() {
    return QStringLiteral("GAIN  Average  StdDev") + names::kCrLf;
}

QString gain_row_start(Integer gain) {
    return tolz::format_long(gain, 4, false);
}

QString gain_row_end(double mean, double stddev) {
    return u' ' + fixed(mean, 8, false) + u' ' + fixed(stddev, 8, false) + names::kCrLf;
}

// ---- Personality -------------------------------------------------------------------------------

QString personality_buttons(Integer current) {
    const QString focus = QStringLiteral("?!");
    // Any nonzero current value marks the second button.
    return (current == 0 ? focus : QString()) + QStringLiteral("VRK|") +
           (current != 0 ? focus : QString()) + QStringLiteral("Brackmoor|Cancel");
}

std::optional<Personality> chosen_personality(Integer choice) {
    // The numbers are button positions in personality_buttons, so reordering that list means
    // changing these tests too.
    if (choice == 0) return Personality::Maker;
    if (choice == 1) return Personality::Brackmoor;
    return std::nullopt;
}

QString personality_code(Personality p) {
    const bool maker = p == Personality::Maker;
    const QString fallback = QString::fromLatin1(maker ? kDefaultMakerCode : kDefaultBrackmoorCode);
    // The code goes onto the line after "LB": only 8 hex digits are ever sent.
    const QString stored =
        tolz::get_setting(names::kMZorPlus, QString::fromLatin1(kPersonalitySection),
                          QString::fromLatin1(maker ? kMakerCodeKey : kBrackmoorCodeKey), fallback)
            .trimmed()
            .toUpper();
    // Trimming and upper-casing come first, so a stored code with blanks around it or in lower
    // case still passes. A malformed one is replaced for this call only and stays in the settings.
    return is_code(stored) ? stored : fallback;
}

} // namespace mainwin::diagnostics

/*
 * Works out what the bus monitor stores, shows and draws for a channel or efficiency record.
 * Settings text is written by graph_settings_text and read back by apply_graph_settings, so the
 * two must agree on field order and number format. Efficiency records take their names from
 * eff_name and their operands from eff_operands, which must pair the same instruments for the same
 * index. The one state kept here is the random source behind the colour draw; the poll clock's
 * counters belong to its caller.
 */
#include "busmon/demobuszor_bas.h"

#include "common/hex_text.h"
#include "common/numz.h"
#include "common/tolz_text.h"
#include "platform/bgr.h"

#include <QRandomGenerator>
#include <cmath>

namespace demobuszor_bas {
namespace {

using platform::twips::rgb;

// Index 0 is black and also stands for "not graphed", so a drawn record uses 1 to 15.
constexpr Long kPalette[16] = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

constexpr Long kWhite = rgb(255, 255, 255);
constexpr Long kRed = rgb(255, 0, 0);
constexpr Long kYellow = rgb(255, 255, 0);
constexpr Long kGreen = rgb(0, 255, 0);

// Stored fields and file columns are joined by ",", so a decimal comma would split one number into
// two fields: "12,5" has to become "12.5".
QString with_dot(QString t) {
    const QString dec = tolz::number_separators().decimal;
    if (dec != QLatin1String(".")) t.replace(dec, QStringLiteral("."));
    return t;
}

// Seeded once, at the first call; seed_colour_draw then replaces that state to make the draws
// repeatable.
QRandomGenerator& colour_source() {
    static QRandomGenerator source(QRandomGenerator::system()->generate());
    return source;
}

std::optional<Single> single_of(const QString& text) {
    const auto v = tolz::to_double_dot(text);
    if (!v) return std::nullopt;
    // A number can be finite as a double and still overflow a Single, so the test comes after the
    // narrowing.
    const auto s = static_cast<Single>(*v);
    if (!std::isfinite(s)) return std::nullopt;
    return s;
}

} // namespace

bool ChannelRecord::plotted() const {
    // A previous value is needed because a line starts from it; the first reading after a gap is
    // therefore not drawn.
    if (colour_index == 0 || !has_value()) return false;
    // An efficiency record is drawn by its colour index alone, whatever its graph flag says.
    return is_efficiency() || graph_flag;
}

Long palette_colour(int index) {
    return index >= 0 && index < 16 ? kPalette[index] : kPalette[0];
}

void ensure_limits_differ(ChannelRecord& record) {
    if (record.upper_limit == record.lower_limit) record.upper_limit = record.lower_limit + 1;
}

void set_graphing(ChannelRecord& record, bool ticked, Integer working_index) {
    record.colour_index = ticked ? working_index : Integer(0);
    record.colour = ticked ? palette_colour(working_index) : 0;
    record.graph_flag = ticked;
}

std::optional<Single> limit_number(const QString& text) {
    const auto v = tolz::to_double(text);
    if (!v) return std::nullopt;
    const auto s = static_cast<Single>(*v);
    if (!std::isfinite(s)) return std::nullopt;
    return s;
}

QString settings_key(const ChannelRecord& record) {
    return record.id + QStringLiteral("-CHANNEL-") + record.name;
}

QString graph_settings_text(const ChannelRecord& record) {
    return QString::number(record.colour_index) + u',' + dot_text(record.lower_limit) + u',' +
           dot_text(record.upper_limit) + u',' +
           (record.graph_flag ? QStringLiteral("True") : QStringLiteral("False")) + u',' +
           dot_text(record.multiplier);
}

bool apply_graph_settings(ChannelRecord& record, const QString& stored, bool none_rule) {
    // A bound above five, so that a sixth field is not folded into the fifth.
    const QStringList f = tolz::split_list(stored, QStringLiteral(","), 8);
    if (f.size() != 5) return false;
    Integer index = 0;
    // The index starts at 0, so text that is no whole number from 0 to 15 ends as "not graphed";
    // 3.5 gives 0.
    if (const auto v = tolz::to_double_dot(f[0]); v && *v >= 0 && *v <= 15 && *v == std::floor(*v))
        index = static_cast<Integer>(*v);
    if (none_rule && record.is_empty_slot()) index = 0;
    record.colour_index = index;
    record.colour = palette_colour(index);
    if (const auto v = single_of(f[1])) record.lower_limit = *v;
    if (const auto v = single_of(f[2])) record.upper_limit = *v;
    // Done after both fields, since either limit may have kept its old value and now equal the new
    // one.
    ensure_limits_differ(record);
    const QString flag = f[3].trimmed();
    if (flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        record.graph_flag = true;
    else if (flag.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        record.graph_flag = false;
    else if (const auto v = tolz::to_double_dot(flag))
        record.graph_flag = *v != 0;
    if (const auto v = single_of(f[4])) record.multiplier = *v;
    return true;
}

int eff_count(int instruments, bool shown) {
    if (!shown || instruments < 2) return 0;
    // Two instruments form a single pair; from three on, the last record closes the ring between
    // the last and the first.
    return instruments == 2 ? 1 : instruments;
}

QString eff_name(const QString& id_string, int k, int m) {
    if (id_string.isEmpty()) return QString();
    // For "ABC" the three names are B/A, C/B and C/A.
    if (k == m - 1) return id_string.right(1) + u'/' + id_string.left(1);
    return id_string.mid(k + 1, 1) + u'/' + id_string.mid(k, 1);
}

std::pair<int, int> eff_operands(int e, int m) {
    // With one record, e is also the last index, and the next line would divide record 2 by
    // itself. With three records the pairs are 5/2, 8/5 and 8/2.
    if (m == 1) return {5, 2};
    if (e == m - 1) return {3 * e + 2, 2};
    return {3 * (e + 1) + 2, 3 * e + 2};
}

std::optional<Single> efficiency_value(Single multiplier, Single numerator, Single denominator) {
    // Written as a negated "less than" so that a NaN is refused along with the marker.
    if (!(numerator < kNoValue) || !(denominator < kNoValue)) return std::nullopt;
    if (denominator == 0) return 0.0f;
    const Single v = multiplier * 100.0f * numerator / denominator;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

QString move_char(const QString& text, int from, int to) {
    const int n = static_cast<int>(text.size());
    if (from < 1 || from > n || to < 1 || to > n || from == to) return text;
    QString out = text;
    const QChar c = out[from - 1];
    out.remove(from - 1, 1);
    // The target counts in the text after the removal: moving 1 to 3 in "ABCD" gives "BCAD".
    out.insert(to - 1, c);
    return out;
}

double graph_y(const ChannelRecord& record, double value) {
    // Limits 0 and 10 put a value of 2.5 at 0.25.
    const double y = numz::safe_divide(value - record.lower_limit,
                                       double(record.upper_limit) - double(record.lower_limit), 10);
    if (std::isnan(y)) return 10;
    return numz::clamp_value(y, -10, 10);
}

QString display_text(const ChannelRecord& record, double value) {
    const double step = record.display_step;
    double shown = value;
    if (step > 0 && std::isfinite(step)) {
        // With a step of 0.5, 2.74 is 5 whole steps and shows as 2.5; -2.74 goes down to -3.
        const double q = numz::floor_value(value / step);
        if (std::isfinite(q)) shown = q * step;
    }
    return tolz::format_pattern(shown, record.format);
}

Long lamp_colour(uint32_t flags, int lamp) {
    switch (lamp) {
    case 0:
        // Bit 4 lights the lamp and bit 8 only picks red over yellow, so 0x0C is red and 8 alone
        // stays white.
        return (flags & 4) ? ((flags & 8) ? kRed : kYellow) : kWhite;
    case 1:
        return (flags & 2) ? kGreen : kWhite;
    case 2:
        return (flags & 1) ? ((flags & 0x40) ? kRed : kYellow) : kWhite;
    default:
        return kWhite;
    }
}

Long io_box_colour(bool set) {
    return set ? kRed : kWhite;
}

std::optional<uint32_t> hex_word(const QString& text) {
    return hex_text::parse_hex_word(text);
}

std::optional<double> PollClock::count_cycle(double now) {
    ++cycle_count;
    // Slots are compared, not elapsed time, and a new slot means the divisor below is not zero.
    // From 790 to 1010 ms with 11 cycles the rate is 50 Hz.
    if (std::floor(now / 200) == std::floor(last_rate_ms / 200)) return std::nullopt;
    const double hz = cycle_count * 1000.0 / (now - last_rate_ms);
    last_rate_ms = now;
    cycle_count = 0;
    return hz;
}

bool PollClock::refresh_due(double now) {
    if (std::floor(now / 100) == std::floor(last_refresh_ms / 100)) return false;
    last_refresh_ms = now;
    return true;
}

QString rate_text(double hz) {
    return tolz::format_pattern(hz, QStringLiteral("###.00 Hz"));
}

QString dot_text(Single v) {
    return with_dot(tolz::single_text(v));
}

QString dot_pattern(double value, const QString& pattern) {
    return with_dot(tolz::format_pattern(value, pattern));
}

Integer colour_index_of(double r) {
    // The draw 0.5 gives index 8.
    const double index = tolz::round_half_even(1 + 14 * r);
    return static_cast<Integer>(numz::clamp_value(index, 1, 15));
}

Integer draw_colour_index() {
    return colour_index_of(colour_source().generateDouble());
}

void seed_colour_draw(uint32_t seed) {
    colour_source().seed(seed);
}

} // namespace demobuszor_bas

/*
 * Turns raw instrument replies into checked values, and those values into the texts and colours
 * the main window shows. The parsers count the fields before indexing them and return nothing on
 * the first bad one. The rest maps a value, status word or indicator number to its display form.
 * Only TickCounter keeps state between calls, so its readings must arrive in the order they were
 * taken.
 */
#include "mainwin/live_display.h"

#include "common/hex_text.h"
#include "common/names.h"
#include "common/numz.h"
#include "common/tolz_text.h"

#include <QStringList>
#include <cmath>

namespace mainwin::live {

namespace {

constexpr qsizetype kMaxValueChars = 8;

// Lets callers that want no reason leave why null, the parsers' default.
void say(QString* why, const QString& text) {
    if (why) *why = text;
}

} // namespace

QString no_reply_caption() {
    return QStringLiteral("Unable to Communicate with ") + names::kModelName +
           QStringLiteral(" -- Retrying...");
}

std::optional<uint32_t> parse_hex_field(const QString& text) {
    return hex_text::parse_hex_word(text);
}

std::optional<EcReply> parse_ec0(const QString& reply, QString* why) {
    // split keeps empty fields, so an empty reply counts as one field and fails here.
    // "FA00,1.5,2.5,3.5" gives ticks 64000 and three values.
    const QStringList f = reply.split(u',');
    if (f.size() != 4) {
        say(why, QStringLiteral("%1 fields, not 4").arg(f.size()));
        return std::nullopt;
    }
    const auto ticks = parse_hex_field(f[0]);
    if (!ticks) {
        say(why, QStringLiteral("tick counter \"%1\" is no hex of 1 to 8 digits").arg(f[0]));
        return std::nullopt;
    }
    EcReply r;
    r.ticks = *ticks;
    for (int i = 0; i < 3; ++i) {
        // The values go into the data file as received: a control byte or
        // one past ASCII there would break the row for every reader.
        if (!tolz::is_printable_ascii(f[i + 1])) {
            say(why, QStringLiteral("value %1 holds a byte outside 0x20-0x7E").arg(i + 1));
            return std::nullopt;
        }
        r.values[static_cast<size_t>(i)] = f[i + 1];
    }
    return r;
}

std::optional<std::array<uint32_t, 3>> parse_st0(const QString& reply, QString* why) {
    const QStringList f = reply.split(u',');
    if (f.size() != 3) {
        say(why, QStringLiteral("%1 fields, not 3").arg(f.size()));
        return std::nullopt;
    }
    std::array<uint32_t, 3> s{};
    for (int i = 0; i < 3; ++i) {
        const auto v = parse_hex_field(f[i]);
        if (!v) {
            say(why, QStringLiteral("status \"%1\" is no hex of 1 to 8 digits").arg(f[i]));
            return std::nullopt;
        }
        s[static_cast<size_t>(i)] = *v;
    }
    return s;
}

std::optional<std::array<QString, 3>> split_three(const QString& reply) {
    const QStringList f = reply.split(u',');
    if (f.size() != 3) return std::nullopt;
    return std::array<QString, 3>{f[0], f[1], f[2]};
}

// Cuts at the first comma only: "FA00,1.5,2.5,3.5" gives "1.5,2.5,3.5", a form split_three
// accepts. Without a comma the result is empty, which split_three refuses.
QString current_data_of(const QString& ec0_reply) {
    const qsizetype comma = ec0_reply.indexOf(u',');
    return comma < 0 ? QString() : ec0_reply.mid(comma + 1);
}

int64_t TickCounter::extend(uint32_t ticks) {
    if (have_) {
        const bool back = ticks < last_;
        // From 0xFFFFFFF0 to 0x10 the drop is 0xFFFFFFE0, so a lap is added and the value becomes
        // 4294967312. From 5000 to 100 the drop is small, so the laps are cleared and the value is
        // 100.
        if (back && last_ - ticks > 0x80000000u)
            ++laps_; // the counter passed 2^32
        else if (back)
            laps_ = 0; // the instrument started again
    }
    have_ = true;
    last_ = ticks;
    value_ = laps_ * (int64_t(1) << 32) + int64_t(ticks);
    return value_;
}

QString seconds_text(int64_t ticks, double tick_rate) {
    const double s = tick_rate > 0 ? static_cast<double>(ticks) / tick_rate : 0.0;
    return QString::number(s, 'f', 4);
}

ValueText value_text(const QString& v, uint32_t status, bool current, Single step,
                     const QString& pattern, bool unrounded) {
    ValueText out;
    // Tested before the text is parsed, so an overload leaves shown empty even when v is a number.
    if ((status & kOverload) && current) {
        out.text = QStringLiteral("Overload");
        return out;
    }
    Single value = 0;
    // An empty result means the text passed and value is filled in; otherwise v is kept as
    // received and shown stays empty.
    if (!tolz::check_single_text(v, value, tolz::kAnySign, QString()).isEmpty()) {
        out.text = v;
    } else {
        if (!unrounded) value = static_cast<Single>(numz::round_to_step(value, step));
        out.shown = value;
        out.text =
            pattern.isEmpty() ? tolz::single_text(value) : tolz::format_pattern(value, pattern);
    }
    // Applies to received text too. "123.456789" becomes "123.4567", but "12345678.9" stops at
    // "12345678.", nine characters, keeping the digits before the point.
    while (out.text.size() > kMaxValueChars && !out.text.endsWith(u'.'))
        out.text.chop(1);
    return out;
}

std::array<Long, 3> lamp_colours(uint32_t status) {
    std::array<Long, 3> c{kWhite, kWhite, kWhite};
    // The 0x08 and 0x40 bits only choose a colour: 0x0E gives red, green, white, while 0x40 alone
    // leaves all three white.
    if (status & 0x04) c[0] = (status & 0x08) ? kRed : kYellow;
    if (status & 0x02) c[1] = kGreen;
    if (status & 0x01) c[2] = (status & 0x40) ? kRed : kYellow;
    return c;
}

std::optional<Long> io_colour(Integer word, Integer forced, int k) {
    // With word 5 and forced 4, k = 0 is red, k = 1 has no colour and k = 2 is magenta. A forced
    // bit that is clear in word shows nothing.
    const uint32_t bit = 1u << k;
    if (!(static_cast<uint16_t>(word) & bit)) return std::nullopt;
    return (static_cast<uint16_t>(forced) & bit) ? kMagenta : kRed;
}

QString io_tool_tip(int k) {
    // Each group numbers from 1: k = 7 is Internal Matrix 2 and k = 12 is Logic Input 1.
    if (k < 6) return QStringLiteral("Logic Output %1 Status").arg(k + 1);
    if (k < 12) return QStringLiteral("Internal Matrix %1 Status").arg(k - 5);
    return QStringLiteral("Logic Input %1 Status").arg(k - 11);
}

std::optional<int> shunt_key(const QString& as_reply) {
    if (as_reply == QLatin1String("A")) return 3;
    if (as_reply == QLatin1String("B")) return 4;
    if (as_reply == QLatin1String("C")) return 5;
    return std::nullopt;
}

bool asks_shunt_state(const QString& firmware_version) {
    // Character order decides, so "0.9" passes, while "0.80" itself and an empty version do not.
    return QString::compare(firmware_version, QLatin1String("0.80"), Qt::CaseSensitive) > 0;
}

QString points_text(Long points_plotted, Long points_since_status, double elapsed_ms) {
    // 45 points in 2000 ms give 22.5, shown as 22Hz.
    const double rate =
        elapsed_ms > 0 ? std::floor(double(points_since_status) * 1000.0 / elapsed_ms) : 0.0;
    return QStringLiteral("Points plotted:") + QString::number(points_plotted) +
           QStringLiteral(" -- ") + QString::number(static_cast<qint64>(rate)) +
           QStringLiteral("Hz");
}

double fm_value(const QString& reply) {
    return tolz::to_double_dot(reply.trimmed()).value_or(0.0);
}

} // namespace mainwin::live

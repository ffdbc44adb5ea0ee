/*
 * Answers the poll-cycle readings and applies the front-panel keys that alter them. Beyond the
 * tick start time, which sits in the instrument's stream state, everything remembered between
 * commands (max, min, held values, tares, latches, hold flag, tick offset) is kept as text in the
 * instrument's own value table, so the handlers hold no state themselves. A reading goes through
 * read_out(), which updates max and min before its value is used, and joined() then builds the
 * three-channel reply. The key handler wraps whatever handler was registered before it, so
 * installation order matters.
 */
#include "sim/main_poll.h"

#include "sim/instrument.h"
#include "sim/poll.h"
#include "sim/stream.h"

#include <cmath>

namespace sim {

namespace {

// Ticks per millisecond: after 1000 ms the counter stands at floor(7812.5) = 7812, which "EC0"
// shows as 1E84.
constexpr double kTicksPerMs = 7.8125;

// State the instrument keeps beside its settings, under keys that start
// with "#": no command code does, so the line never reaches them.
QByteArray key(const char* name, int channel = 0) {
    // Channel 0 means no channel, so key("hold") gives "#hold" and key("max", 2) gives "#max2".
    QByteArray k = QByteArray("#") + name;
    if (channel) k += QByteArray::number(channel);
    return k;
}

// Falls back to dflt when the key is missing or its text is no number, so callers choose what an
// unset value means.
double number(const Instrument& in, const QByteArray& k, double dflt = 0) {
    bool ok = false;
    const double v = in.value(k).toDouble(&ok);
    return ok ? v : dflt;
}

// Seventeen significant digits bring a double back unchanged from its text, so comparing a new
// reading with a stored max or min is exact.
void set_number(Instrument& in, const QByteArray& k, double v) {
    in.set_value(k, QByteArray::number(v, 'g', 17));
}

QByteArray value_text(double v) {
    return QByteArray::number(v, 'f', 2);
}

bool fitted(const Instrument& in, int channel) {
    return in.channel_type(channel) != "NONE";
}

// What an empty slot gives as its entry of a reading of all three channels.
QByteArray empty_entry(const Instrument& in) {
    return in.empty_slot_policy() == EmptySlotPolicy::Silence ? QByteArray() : QByteArray("?");
}

// Reads channel n as the instrument reads it out, keeping max and min.
double read_out(Instrument& in, int n, double now_ms) {
    const double v = channel_reading(in, n, now_ms);
    const QByteArray kmax = key("max", n), kmin = key("min", n);
    // The first reading after a start sets both max and min; later ones replace only the one they
    // pass.
    if (!in.has_value(kmax) || v > number(in, kmax)) set_number(in, kmax, v);
    if (!in.has_value(kmin) || v < number(in, kmin)) set_number(in, kmin, v);
    return v;
}

// Missing or malformed hex text counts as 0, that is, with all option bits clear.
unsigned hex_setting(const Instrument& in, const QByteArray& k) {
    bool ok = false;
    const unsigned v = in.value(k).toUInt(&ok, 16);
    return ok ? v : 0;
}

bool holding(const Instrument& in) {
    return in.value(key("hold")) == "1";
}

// The status of channel n at now_ms (see main_poll.h).
unsigned channel_status(Instrument& in, int n, double now_ms) {
    const QByteArray digit = QByteArray::number(n);
    // The reading comes first because it may move max or min, which the next line loads and the
    // limit test may use.
    const double v = read_out(in, n, now_ms);
    const double max = number(in, key("max", n)), min = number(in, key("min", n));
    const unsigned lc = hex_setting(in, "LC" + digit);
    double tested = v;
    // Picks the limit data. With "LC1" at 13 hex, (0x13 >> 4) & 7 is 1, so the max is tested; bit
    // 0x01 makes it a magnitude and bit 0x02 latches a high crossing.
    switch ((lc >> 4) & 7) {
    case 1:
        tested = max;
        break;
    case 2:
        tested = min;
        break;
    case 3:
        tested = max - min;
        break;
    case 4:
        tested = number(in, key("held", n));
        break;
    default:
        break;
    }
    if (lc & 0x01) tested = std::fabs(tested);
    unsigned s = 0;
    const QByteArray khigh = key("latch_high", n), klow = key("latch_low", n);
    // The default of 1e300, and -1e300 for the low limit, keeps a missing limit from tripping on
    // ordinary readings.
    if (tested > number(in, "HL" + digit, 1e300)) {
        s |= 0x04;
        if (lc & 0x02) in.set_value(khigh, "1");
    }
    if (tested < number(in, "LL" + digit, -1e300)) {
        s |= 0x01;
        if (lc & 0x04) in.set_value(klow, "1");
    }
    // Read back after the tests above, so a crossing that latches reports 0x0C at once and goes on
    // doing so after the value returns within its limit, until Reset clears the latch.
    if (in.value(khigh) == "1") s |= 0x04 | 0x08;
    if (in.value(klow) == "1") s |= 0x01 | 0x40;
    if (holding(in)) s |= 0x02;
    // Full scale is checked against the present reading, not the limit data chosen by "LC". Both
    // sides are magnitudes, so the sign of "FS" does not matter.
    if (std::fabs(v) > std::fabs(number(in, "FS" + digit, 1e300))) s |= 0x80;
    return s;
}

// A three-channel reply: each fitted channel's entry, joined by ",".
template <class Entry>
QByteArray joined(const Instrument& in, Entry entry, const QByteArray& empty) {
    // The two commas are there whatever is fitted, so positions stay fixed: with slot 2 empty and
    // an empty filler, the reply looks like "5.00,,7.00".
    QByteArray out;
    for (int n = 1; n <= 3; ++n) {
        if (n > 1) out += ',';
        out += fitted(in, n) ? entry(n) : empty;
    }
    return out;
}

void press_key(Instrument& in, char key_letter, double now_ms) {
    for (int n = 1; n <= 3; ++n) {
        if (!fitted(in, n)) continue;
        const unsigned ck = hex_setting(in, "CK" + QByteArray::number(n));
        const double v = channel_reading(in, n, now_ms);
        switch (key_letter) {
        case 'D': // Tare
            // The reading already has the old tare taken off, so the new one is added to it: raw
            // 1000 with tare 200 reads 800, and 200 + 800 makes the next reading start from 0.
            if (!(ck & 0x01)) set_number(in, tare_key(n), number(in, tare_key(n)) + v);
            break;
        case 'E': // Hold
            // Values are captured only when the hold begins. Letting go leaves them in place, so
            // "DH0" still gives the last held set.
            if (!holding(in)) set_number(in, key("held", n), v);
            break;
        case 'F': // Reset
            if (!(ck & 0x02)) set_number(in, tare_key(n), 0);
            // Read again rather than taken from v, which was computed before the tare may have
            // been cleared.
            set_number(in, key("max", n), channel_reading(in, n, now_ms));
            set_number(in, key("min", n), channel_reading(in, n, now_ms));
            in.set_value(key("latch_high", n), "0");
            in.set_value(key("latch_low", n), "0");
            break;
        default:
            break;
        }
    }
    // The flag flips after the loop, so every channel sees the same old state while its value is
    // captured.
    if (key_letter == 'E') in.set_value(key("hold"), holding(in) ? "0" : "1");
    if (key_letter == 'F') in.set_value(key("hold"), "0");
}

} // namespace

QByteArray tare_key(int channel) {
    return key("tare", channel);
}

// One counter for "EC0" and the sample stream: it starts when either is
// first asked for. A test may move what "EC0" reads of it.
double ticks_since_start(Instrument& in, double now_ms) {
    // A negative start time means the counter has not begun. The first caller fixes it, and that
    // call gets 0.
    StreamState& s = in.stream();
    if (s.tick0_ms < 0) s.tick0_ms = now_ms;
    return std::floor((now_ms - s.tick0_ms) * kTicksPerMs);
}

void set_tick_count(Instrument& in, uint32_t ticks, double now_ms) {
    // Stores only the difference: setting 100 when the counter stands at 7812 keeps -7712, so at
    // 7822 "EC0" reads 110.
    set_number(in, key("tick_offset"), double(ticks) - ticks_since_start(in, now_ms));
}

uint32_t tick_count(Instrument& in, double now_ms) {
    const double ticks = number(in, key("tick_offset")) + ticks_since_start(in, now_ms);
    // The sum can be negative or beyond 32 bits, so it goes through a signed 64-bit integer and is
    // masked: -1 becomes FFFFFFFF and 4294967296 becomes 0.
    return static_cast<uint32_t>(static_cast<int64_t>(ticks) & 0xFFFFFFFF);
}

void install_main_poll_handlers(Instrument& instrument) {
    instrument.on("EC", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        QByteArray r = QByteArray::number(tick_count(in, c.now_ms), 16).toUpper();
        r += ',';
        r += joined(
            in, [&](int n) { return value_text(read_out(in, n, c.now_ms)); }, empty_entry(in));
        return Reply::text_of(r);
    });
    struct Kind {
        const char* code;
        double (*of)(Instrument&, int, double);
    };
    static const Kind kinds[] = {
        {"DX",
         [](Instrument& in, int n, double now) {
             // Takes a reading first, so a new peak is already part of the max that is returned.
             read_out(in, n, now);
             return number(in, key("max", n));
         }},
        {"DN",
         [](Instrument& in, int n, double now) {
             read_out(in, n, now);
             return number(in, key("min", n));
         }},
        {"DS",
         [](Instrument& in, int n, double now) {
             read_out(in, n, now);
             return number(in, key("max", n)) - number(in, key("min", n));
         }},
        {"DH", [](Instrument& in, int n, double) { return number(in, key("held", n)); }},
        {"DT", [](Instrument& in, int n, double) { return number(in, tare_key(n)); }},
    };
    for (const Kind& k : kinds) {
        // The function pointer is copied into the handler, which outlives this loop.
        const auto of = k.of;
        instrument.on(k.code, [of](Instrument& in, const Command& c) {
            if (!c.value.isEmpty()) return Reply::refused();
            return Reply::text_of(joined(
                in, [&](int n) { return value_text(of(in, n, c.now_ms)); }, empty_entry(in)));
        });
    }
    instrument.on("ST", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        // A stored "ST0" wins outright; the channels are then not read, so max, min and latches
        // stay as they are.
        if (in.has_value("ST0")) return Reply::text_of(in.value("ST0"));
        // An empty slot has nothing to report.
        return Reply::text_of(joined(
            in,
            [&](int n) {
                return QByteArray::number(channel_status(in, n, c.now_ms), 16)
                    .toUpper()
                    .rightJustified(2, '0');
            },
            "00"));
    });
    // The keys keep doing what the front panel does with them.
    Handler keys = instrument.handler_of("KY");
    instrument.on("KY", [keys](Instrument& in, const Command& c) {
        const Reply r = keys ? keys(in, c) : Reply::ok();
        // The key letter arrives as the row of the address. A command with a value after it
        // presses nothing.
        if (c.value.isEmpty()) press_key(in, c.address.row, c.now_ms);
        return r;
    });
}

} // namespace sim

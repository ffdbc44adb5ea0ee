/*
 * Answers the raw reading and personality commands with two function objects that share one state,
 * holding the noise sequence and the accepted codes. The state has no owner besides those
 * handlers, so the functions that adjust it later look it up through the instrument's handler
 * table. Readings are computed afresh from the stored calibration values and then get their noise,
 * so a changed value shows in the next reading.
 */
#include "sim/diagnostics.h"

#include "sim/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace sim {
namespace {

constexpr double kUnityGain = 2048;
constexpr double kCountsPerFullScale = 10000;

struct State {
    int noise = 3;
    uint32_t seed = 1;
    std::map<QByteArray, int> personality_codes{{kMakerPersonalityCode, 0},
                                                {kBrackmoorPersonalityCode, 1}};

    void restart() { seed = 1; }
    // The next noise sample, -noise to +noise.
    int next_noise() {
        if (noise <= 0) return 0;
        // The unsigned product wraps at 32 bits, which the generator relies on. The upper half is
        // used because the low bits of such a sequence repeat quickly. From seed 1 with noise 3
        // the upper half is 16838, the remainder by 7 is 3, and the first sample is 0.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(2 * noise + 1)) - noise;
    }
};

// The fallback also covers text that parses as infinity or not-a-number.
double number(const Instrument& in, const QByteArray& key, double fallback) {
    bool ok = false;
    const double v = in.value(key).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

QByteArray key(const char* code, int channel, char row = 0) {
    QByteArray k = QByteArray(code) + char('0' + channel);
    if (row) k += row;
    return k;
}

// Negative values come out in two's complement, -1 as "FFFFFFFF"; 255 is padded to "000000FF".
QByteArray hex32(long long value) {
    return QByteArray::number(uint32_t(int32_t(value)), 16).toUpper().rightJustified(8, '0');
}

// Holds the state; a functor rather than a lambda, so that the state can be
// found again from the instrument's handler table.
struct RawHandler {
    std::shared_ptr<State> state;

    Reply operator()(Instrument& in, const Command& c) const {
        if (!c.value.isEmpty()) return Reply::refused();
        const int digit = c.address.unit - '0';
        const int first = digit == 0 ? 1 : digit;
        const int last = digit == 0 ? 2 : digit;
        QByteArray reply;
        for (int ch = first; ch <= last; ++ch) {
            // One empty slot decides the whole answer: a reading already made for channel 1 is
            // dropped.
            if (in.channel_type(ch) == "NONE")
                return in.empty_slot_policy() == EmptySlotPolicy::Silence ? Reply::silence()
                                                                          : Reply::refused();
            if (!reply.isEmpty()) reply += ',';
            reply += hex32(raw_level(in, ch) + state->next_noise());
        }
        return Reply::text_of(reply);
    }
};

struct PersonalityHandler {
    std::shared_ptr<State> state;

    Reply operator()(Instrument& in, const Command& c) const {
        if (c.value.isEmpty()) return Reply::text_of(in.value("LB"));
        // The codes are kept in upper case, so the value is converted before the lookup. "LB"
        // stores the personality number, not the code.
        const auto it = state->personality_codes.find(c.value.toUpper());
        if (it == state->personality_codes.end()) return Reply::refused();
        in.set_value("LB", QByteArray::number(it->second));
        return Reply::ok();
    }
};

// The handler is a local copy, but its state is shared with the one in the table, which keeps the
// pointer valid after the return. Null when "XZ" has another handler or none; the callers then do
// nothing.
State* state_of(const Instrument& in) {
    const Handler h = in.handler_of("XZ");
    const auto* f = h.target<RawHandler>();
    return f ? f->state.get() : nullptr;
}

} // namespace

void install_diagnostics_handlers(Instrument& instrument) {
    auto state = std::make_shared<State>();
    instrument.on("XZ", RawHandler{state});
    instrument.on("LB", PersonalityHandler{state});
}

void set_raw_noise(Instrument& instrument, int counts) {
    if (State* s = state_of(instrument)) {
        s->noise = counts;
        s->restart();
    }
}

long long raw_level(const Instrument& in, int channel) {
    const QByteArray family = in.channel_type(channel).left(3);
    const double level = 0.1 + 0.3 * (channel - 1);
    if (family == "UDC" || family == "CTU") return std::llround(level * kCountsPerFullScale);
    const double per_unit = number(in, key("CC", channel, 'C'), 0);
    const double span = number(in, key("CC", channel, 'D'), 0);
    // Channel 1 with "CC1C" 0.5, "CC1D" 16384, offset 0 and gain 2048 gives 0.1 x 16384 / 0.5 =
    // 3276.8, rounded to 3277. The test for zero avoids the division. The gain below scales the
    // offset too.
    const double counts = per_unit != 0 ? level * span / per_unit : level * kCountsPerFullScale;
    double raw = number(in, key("CC", channel, 'B'), 0) + counts;
    if (family == "ACU" || family == "DCS" || family == "DCV" || family == "DCI")
        raw *= number(in, key("GN", channel, 'A'), kUnityGain) / kUnityGain;
    // The A/D converter's word holds 32 bits.
    return std::llround(std::clamp(raw, double(INT32_MIN), double(INT32_MAX)));
}

void accept_personality_code(Instrument& instrument, const QByteArray& code, int personality) {
    if (State* s = state_of(instrument)) s->personality_codes[code.toUpper()] = personality;
}

} // namespace sim

/*
 * Simulates the calibration steps by computing what a module would measure and storing it in the
 * channel's values. The "CL" handler first runs the handler it replaced, then checks module family
 * and refusals, and at last calls amplifier_step or current_step. Transducers and refusals sit in
 * one State, which the two setter functions reach through the instrument's handler table.
 */
#include "sim/calibration.h"

#include "sim/instrument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace sim {

namespace {

// A/D counts of the ideal span at a calibration value of 1 (full scale).
constexpr double kCountsPerFullScale = 4000000;
// A/D counts that one step of the null setting takes out at gain 2048.
constexpr double kNullStepCounts = 1000;
// Gain and null settings share one scale on which 2048 is neutral: a gain of 2048 multiplies by 1,
// and the top value 4095 by just under 2.
constexpr int kUnity = 2048;
constexpr int kGainMax = 4095;
// Milliamps at zero that need no null, and the span one unit of gain is made for.
constexpr double kDciZeroMa = 4;
constexpr double kDciSpanMa = 16;

struct State {
    Transducer transducers[3];
    std::map<QByteArray, QByteArray> refusals; // "1B" -> reply
};

QByteArray key(const char* code, int channel, char row = 0) {
    QByteArray k = QByteArray(code) + char('0' + channel);
    if (row) k += row;
    return k;
}

// A missing, unreadable or non-finite value gives the fallback, so the steps can calculate without
// further checks.
double number(const Instrument& in, const QByteArray& k, double fallback) {
    bool ok = false;
    const double v = in.value(k).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Nine digits keep a span such as 4000000 in plain form; the default of six would write it as
// 4e+06.
QByteArray text(double v) {
    return QByteArray::number(v, 'g', 9);
}

// Clamping happens while the value is still a double, because casting one beyond the range of int
// is undefined. A division by zero sensitivity thus ends at 4095.
int clamp_setting(double v, int lo) {
    return static_cast<int>(std::clamp(std::nearbyint(v), double(lo), double(kGainMax)));
}

void amplifier_step(Instrument& in, const Transducer& t, int ch, char step) {
    const double gain = number(in, key("GN", ch, 'A'), kUnity);
    switch (step) {
    case 'A': {
        // With 1500 counts at gain 2048 the null would be 2046.5, which rounds to the even 2046.
        // Its two steps take out 2000 counts, so -500 remain.
        const double amplified = t.zero_counts * gain / kUnity;
        const int null = clamp_setting(kUnity - amplified / kNullStepCounts, 0);
        in.set_value(key("GN", ch, 'B'), QByteArray::number(null));
        in.set_value(key("CC", ch, 'B'), text(amplified - (kUnity - null) * kNullStepCounts));
        in.set_value(key("GN", ch, 'C'), QByteArray::number(int(gain)));
        break;
    }
    case 'B': {
        // A sensitivity of 0.8 gives a gain of 2560, and a calibration value of 1 then measures
        // 4000000 * 0.8 * 2560 / 2048 = 4000000 counts.
        const int new_gain = clamp_setting(kUnity / t.sensitivity, 1);
        const double value = number(in, key("CC", ch, 'C'), 0);
        in.set_value(key("GN", ch, 'A'), QByteArray::number(new_gain));
        in.set_value(key("CC", ch, 'D'),
                     text(value * kCountsPerFullScale * t.sensitivity * new_gain / kUnity));
        break;
    }
    // This uses the stored gain, so a positive step has to come first if its new gain is to count.
    case 'C': {
        const double value = number(in, key("CC", ch, 'E'), 0);
        in.set_value(key("CC", ch, 'F'), text(value * kCountsPerFullScale * t.sensitivity *
                                              t.asymmetry * gain / kUnity));
        break;
    }
    default:
        break;
    }
}

void current_step(Instrument& in, int ch) {
    const double zero = number(in, key("CC", ch, 'A'), kDciZeroMa);
    const double span = std::fabs(number(in, key("CC", ch, 'C'), 0) - zero);
    // Equal currents leave the gain as it was, which also avoids dividing by zero. 4 and 20 mA
    // give 2048; 4 and 12 mA would need 4096 and get 4095.
    if (span > 0) {
        const int gain = clamp_setting(kUnity * kDciSpanMa / span, 1);
        in.set_value(key("GN", ch, 'A'), QByteArray::number(gain));
        in.set_value(key("GN", ch, 'C'), QByteArray::number(gain));
    }
    // One milliamp is 100 null steps: a zero of 4.5 mA gives 2048 - 50 = 1998.
    in.set_value(key("GN", ch, 'B'),
                 QByteArray::number(clamp_setting(kUnity - (zero - kDciZeroMa) * 100, 0)));
}

// A functor rather than a lambda, so that the state can be found again from
// the instrument's handler table.
struct CalibrationHandler {
    std::shared_ptr<State> state;
    Handler timed; // the instrument's own: "OK" after the calibration time

    Reply operator()(Instrument& in, const Command& c) const {
        // The replaced handler runs first, so its timing also holds for a refusal set by a test. A
        // reply other than "OK" is passed on and nothing is stored.
        Reply r = timed ? timed(in, c) : Reply::ok();
        if (r.text != "OK") return r;
        const int ch = c.address.channel;
        const char step = c.address.row;
        const QByteArray family = in.channel_type(ch).left(3);
        const bool amplifier = family == "ACU" || family == "DCS" || family == "DCV";
        if (!amplifier && step != 'A') return Reply::refused();
        const auto refusal = state->refusals.find(QByteArray::number(ch) + step);
        if (refusal != state->refusals.end()) {
            r.text = refusal->second;
            return r;
        }
        if (amplifier)
            amplifier_step(in, state->transducers[ch - 1], ch, step);
        else if (family == "DCI")
            current_step(in, ch);
        return r;
    }
};

// Returns null when "CL" is served by another handler type, and the setters then do nothing. The
// pointer outlives the local copy because the table's handler holds the state too.
State* state_of(Instrument& in) {
    const Handler h = in.handler_of("CL");
    const auto* f = h.target<CalibrationHandler>();
    // The copy shares the state with the handler in the table.
    return f ? f->state.get() : nullptr;
}

} // namespace

void install_calibration_handlers(Instrument& instrument) {
    // The old handler is fetched while the argument is built, before on() replaces it.
    instrument.on("CL", CalibrationHandler{std::make_shared<State>(), instrument.handler_of("CL")});
}

void set_transducer(Instrument& instrument, int channel, const Transducer& transducer) {
    State* s = state_of(instrument);
    if (s && channel >= 1 && channel <= 3) s->transducers[channel - 1] = transducer;
}

void refuse_calibration_step(Instrument& instrument, int channel, char step,
                             const QByteArray& reply) {
    State* s = state_of(instrument);
    if (!s) return;
    const QByteArray k = QByteArray::number(channel) + step;
    if (reply.isEmpty())
        s->refusals.erase(k);
    else
        s->refusals[k] = reply;
}

} // namespace sim

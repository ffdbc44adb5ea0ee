/*
 * Turns "ZZ" commands into a sample stream and puts its lines out one at a time. The handler
 * writes the set-up into the instrument's StreamState; StreamFeeder reads that state from the
 * event loop, builds a line and hands it to Simulator::inject. The simulator's logged signal
 * queues the next look, so a line that has gone out leads to the next one, and the timer only
 * bridges the wait for a sample not yet due.
 */
#include "sim/stream.h"

#include "sim/instrument.h"
#include "sim/poll.h"
#include "sim/simulator.h"

#include <QMetaObject>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sim {

namespace {

constexpr double kTicksPerMs = 7.8125;
// Full scale as a raw count of the stream.
constexpr double kFullScaleCount = 6.5536e8;

QByteArray hex_field(uint32_t v) {
    return QByteArray::number(v, 16).toUpper();
}

int32_t raw_count(const Instrument& in, int channel, double now_ms) {
    if (in.channel_type(channel) == "NONE") return 0;
    const double count = std::nearbyint(reading_fraction(channel, now_ms) * kFullScaleCount);
    // Clamped first, because converting a double outside the int32_t range is undefined. Full
    // scale gives 655360000, sent as "27100000", and minus full scale "D8F00000".
    if (count >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (count <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(count);
}

} // namespace

std::optional<StreamState> parse_stream_setup(const QByteArray& text) {
    if (text.size() != 3 || (text[0] != 'X' && text[0] != 'Y') || text[1] != 'C') return {};
    StreamState s;
    s.time_stamp = text[0] == 'Y';
    switch (text[2]) {
    case '0':
        s.channel1 = s.channel2 = true;
        break;
    case '1':
        s.channel1 = true;
        break;
    case '2':
        s.channel2 = true;
        break;
    default:
        return {};
    }
    return s;
}

QByteArray stream_line(const Instrument& in, const StreamState& s, double now_ms) {
    QByteArray line;
    const auto add = [&line](const QByteArray& field) {
        if (!line.isEmpty()) line += ',';
        line += field;
    };
    if (s.time_stamp) {
        // 1000 ms after tick 0 is 7812.5 ticks, floored to 7812 and sent as "1E84". The wrap at
        // 2^32, after about 6.4 days, must come before the cast, which is undefined for larger
        // values.
        const double ticks = std::floor((now_ms - s.tick0_ms) * kTicksPerMs);
        add(hex_field(uint32_t(std::fmod(std::max(ticks, 0.0), 4294967296.0))));
    }
    if (s.channel1) add(hex_field(uint32_t(raw_count(in, 1, now_ms))));
    if (s.channel2) add(hex_field(uint32_t(raw_count(in, 2, now_ms))));
    return line + '\n';
}

void install_stream_handlers(Instrument& instrument) {
    instrument.on("ZZ", [](Instrument& in, const Command& c) {
        if (c.value.isEmpty()) {
            in.stream().on = false;
            return Reply::ok();
        }
        std::optional<StreamState> s = parse_stream_setup(c.value);
        if (!s) return Reply::refused();
        s->on = true;
        // The new state replaces the old one whole, so tick 0 has to be carried over.
        // last_sample_ms falls back to -1, which makes the first line due at once.
        s->tick0_ms = in.stream().tick0_ms >= 0 ? in.stream().tick0_ms : c.now_ms;
        in.stream() = *s;
        return Reply::ok();
    });
}

StreamFeeder::StreamFeeder(Simulator* simulator) : QObject(simulator), sim_(simulator) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &StreamFeeder::feed);
    // Every piece sent, every frame received: a look once the simulator is
    // done with it, so that a stop is carried out before the next line.
    connect(sim_, &Simulator::logged, this, &StreamFeeder::schedule);
}

void StreamFeeder::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &StreamFeeder::feed, Qt::QueuedConnection);
}

void StreamFeeder::feed() {
    scheduled_ = false;
    // Something is on its way: its end is logged, and that brings us back.
    if (!sim_->is_open() || !sim_->idle()) return;
    const std::vector<Instrument*> all = sim_->instruments();
    const double now = now_ms();
    double earliest = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < all.size(); ++k) {
        // Starts after the instrument served last, so one busy stream cannot starve the others.
        const size_t i = (next_ + k) % all.size();
        StreamState& s = all[i]->stream();
        if (!s.on) continue;
        const double due = s.last_sample_ms < 0 ? now : s.last_sample_ms + kStreamSampleMs;
        if (due <= now) {
            s.last_sample_ms = now;
            next_ = i + 1;
            sim_->inject(stream_line(*all[i], s, now), 0, all[i]->id());
            return;
        }
        earliest = std::min(earliest, due);
    }
    // Rounded up so the timer does not fire early: 0.3 ms left waits 1 ms. With no stream on,
    // earliest stays infinite and no timer starts.
    if (std::isfinite(earliest)) timer_.start(std::max(0, int(std::ceil(earliest - now))));
}

} // namespace sim

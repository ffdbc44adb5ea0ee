#pragma once
// The instrument's sample stream, as the data logger records it.
//
// The model:
// - Set-up: "ZZ" followed by a time letter and a channel selector starts the
//   stream (or changes a running one) and is answered "OK". The time letter
//   is "X" (no time stamp) or "Y" (time stamp); the selector is "C0"
//   (channels 1 and 2), "C1" (channel 1) or "C2" (channel 2). Any other text
//   after "ZZ" is refused ("?") and leaves the stream as it was. "ZZ" alone
//   stops the stream and is answered "OK".
// - A stream line holds one sample: the chosen fields in the order time
//   stamp, channel 1, channel 2, separated by ",", ended by LF whatever the
//   line end of the replies. Every field is upper-case hex without leading
//   zeros; a negative value is its 8-digit two's complement.
//   - The time stamp is the tick counter, 7812.5 ticks a second, modulo 2^32.
//     It runs on from the instrument's first set-up, through stops and new
//     set-ups, as a free-running counter does.
//   - A channel field is the channel's reading (the one "DC<n>" answers) as a
//     raw count: reading / full scale x 655,360,000, rounded. An empty slot
//     streams 0.
// - Rate: the instrument takes a sample at most every 8 ticks (1.024 ms).
//   The sample is taken when its line is about to go out, and a line goes
//   out only when the line is free, so on a paced line the baud rate is the
//   limit: lines follow each other back to back and the samples in between
//   are never sent.
// - Interleaving: a line always goes out whole. A command that arrives while
//   a line is on its way is answered right after that line, and the stream
//   resumes after the reply; replies waiting for the line go before the next
//   stream line. Nothing follows the "OK" of the stop.
// - Not simulated: the logic-input gate that patterns and "T1" can program;
//   the stream runs whenever it is set up.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <optional>

namespace sim {

class Instrument;
class Simulator;

// The shortest time between two samples: 8 ticks, in milliseconds.
inline constexpr double kStreamSampleMs = 8 / 7.8125;

struct StreamState {
    bool on = false;
    bool time_stamp = false;
    bool channel1 = false;
    bool channel2 = false;
    double tick0_ms = -1;       // tick 0 of the counter; -1 before the first set-up
    double last_sample_ms = -1; // the last line's sample; -1 before the first
};

// The stream that the text after "ZZ" sets up (not running yet); nothing for
// a text the instrument refuses, and for "" (the stop).
std::optional<StreamState> parse_stream_setup(const QByteArray& text);

// The stream line of the sample at now_ms, LF included.
QByteArray stream_line(const Instrument& instrument, const StreamState& stream, double now_ms);

// Registers the "ZZ" handler.
void install_stream_handlers(Instrument& instrument);

// Puts the stream lines of the line's instruments on the line: one line at a
// time, whenever the line has nothing else to send and a sample is due. The
// simulator makes one for itself.
class StreamFeeder : public QObject {
    Q_OBJECT
public:
    explicit StreamFeeder(Simulator* simulator);

private:
    void schedule();
    void feed();

    Simulator* sim_;
    QTimer timer_;
    bool scheduled_ = false;
    size_t next_ = 0; // the instrument whose turn it is on a bus
};

} // namespace sim

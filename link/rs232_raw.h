#pragma once
// The raw receive path of the serial link, for a program that reads an
// instrument's data stream itself (the data logger): how many characters
// are waiting, all of them at once, a wait for more, and command exchanges
// that find their reply among the lines of a running stream.
//
// It works on the port the link has attached (rs232::attached_port()) and
// frames commands as the link does: ID prefix, command, LF.
//
// Exchanges amid a stream. The instrument sends its stream unasked, as
// lines of comma-separated hex fields; a reply to a command is a line of its
// own between two of them. Before a command goes out, every character that
// has arrived is handed to the caller's `aside` sink, since it belongs to the
// stream. Then, until the reply has come or the time-out has passed, the
// characters of the stream go to `aside` in the order they came, the last
// partial line included: the caller's record of the stream misses nothing
// and gains nothing. The reply is the first line that the caller's test
// accepts. A whole line that is neither the reply nor stream-like (see
// looks_like_stream), such as a refusal "?" or a late answer, is a reply of
// the wrong kind: it is reported as `other` and kept out of the stream.
// Unlike the link, the exchange never resets the port between tries, as a
// reset would throw away characters of the stream.
//
// A reply that looks like stream data (a hex word, a number) cannot be told
// from the stream's own lines; such queries are for a stopped stream.
#include "common/types.h"

#include <QString>
#include <functional>

class QEventLoop;

namespace rs232_raw {

using Aside = std::function<void(const QString& text)>;
using Accept = std::function<bool(const QString& line)>;

// ---- Receiving ----------------------------------------------------------------------

// The number of characters received and not read yet; 0 without an open port.
int bytes_waiting();
// All characters waiting, emptying the buffer; "" without an open port.
QString read_all();
// Hands whatever has arrived to `aside` (nothing when nothing has).
void move_pending_aside(const Aside& aside);
// Runs `loop` until something quits it, ms pass or the line goes away; when
// wake_on_input, also until characters arrive. Events are delivered
// meanwhile, the thread asleep in between.
void wait(QEventLoop& loop, double ms, bool wake_on_input);
// For a stream that keeps coming: sleeps ms while the system holds what
// arrives, then serves every event that came meanwhile, so that the
// characters are taken in one block instead of being woken for one by one
// (a line that hands over each character alone, such as a pseudo-terminal,
// would otherwise cost a wake-up per character). Meant for short slices:
// the system's buffer must hold what a slice brings.
void take_in_blocks(int ms);

// ---- Exchanges amid a stream -------------------------------------------------------------

// True for a line the stream could have sent: hex digits and "," only.
bool looks_like_stream(const QString& line);

struct Outcome {
    bool got = false; // the reply came
    QString reply;    // the accepted line, without its line end
    // The last line seen that was neither the reply nor stream-like (a
    // refusal such as "?"), for messages; "" when none.
    QString other;
};

// One exchange: `aside` gets what was waiting, the command goes out, and
// lines are read until one is accepted or timeout_ms pass (never less than
// the link's floor; zero or negative asks for the floor).
Outcome exchange(const QString& command, double timeout_ms, const Accept& accept,
                 const Aside& aside);

// Up to `tries` exchanges until the reply is exactly "OK"; then the
// communications-failure prompt expecting "OK": Retry makes another round,
// Skip gives false, Abort ends the program.
bool send_until_ok(const QString& command, double timeout_ms, Integer tries, const Aside& aside);

// Up to `tries` exchanges until one gets an accepted reply; that reply, or
// the last other line seen (for instance a refusal), or "".
QString query(const QString& command, double timeout_ms, Integer tries, const Accept& accept,
              const Aside& aside);

// True while an exchange of this module is under way.
bool busy();

} // namespace rs232_raw

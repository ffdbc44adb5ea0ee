#pragma once
// The serial link: the only path between a program and an instrument. It
// owns the wire frame (ID prefix, command, LF; replies end with CR or LF),
// opens, closes and resets the port, runs one exchange at a time with a
// time-out that never falls below a floor derived from the baud rate,
// repeats exchanges that get no complete reply, marks the active window
// while the instrument is silent, and asks the user through the
// communications-failure prompt whether to abort, retry or skip.
//
// Time-outs here are milliseconds (Double); a time-out below the floor, zero
// or negative asks for the floor.
//
// While an exchange waits for its reply the program keeps serving timers and
// painting, but user input is held back until the exchange has ended, so a
// click can never start a second exchange in the middle of one. A timer slot
// or other handler that starts exchanges goes through when_idle, so that it
// never asks while one waits; one that asks anyway is refused (a distinct
// outcome, never taken for Skip, and a program fault that fails its test).
#include "common/types.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace platform {
class SerialPort;
}

namespace rs232 {

// ---- Numbers of the link ------------------------------------------------------------

// The time 768 characters take at the baud rate (10 bits a character), in
// milliseconds; the time-out floor is this plus kFloorMarginMs.
double line_time_ms(Long baud);
inline constexpr double kFloorMarginMs = 10;
// The floor for a baud rate (rounded halves to even).
Long floor_ms(Long baud);
// A time-out that asks for the floor.
inline constexpr double kFloorRequestMs = -149;
// The fastest rate the port object's Settings can name: a faster one counts
// as 9600 there (and for the floor), and is set on the open device instead.
inline constexpr Long kFastestSettingsBaud = 115200;
inline constexpr Long kSlowSettingsBaud = 9600;
// open_at_baud applies rates below this through Settings first.
inline constexpr Long kDeviceOnlyBaud = 200000;
// The plain sleeps around a port reset.
inline constexpr Long kResetPauseMs = 100;
// The longest reply taken, without its terminator. A longer one is read no
// further: the rest of its line is thrown away as it comes, and the pass
// counts as a miss.
inline constexpr qsizetype kMaxReplyChars = 4096;

// ---- The port -------------------------------------------------------------------

// The link works on this port object from now on; then set_id_prefix(id).
void attach_port(platform::SerialPort* port, const QString& id);
platform::SerialPort* attached_port();
// "" gives no prefix; otherwise the first character when it is "A"-"Z",
// "a"-"z" or "*", else "A".
void set_id_prefix(const QString& id);
QString id_prefix();
// The time-out floor in milliseconds for the applied settings (0 before any).
Long min_timeout_ms();

bool port_is_open(const platform::SerialPort& port);
QString port_name(const platform::SerialPort& port);
QString port_settings(const platform::SerialPort& port);
void apply_port_settings(platform::SerialPort& port, const QString& text);
// "" on success, else the error text with its "Error Code:" line.
QString open_at_baud(platform::SerialPort& port, Long baud);
QString open_port(platform::SerialPort& port, const QString& text);
void close_port(platform::SerialPort& port);
// The true baud rate of the open port. Throws platform::SerialError with the
// port object's name as source: 8018 "Operation valid iff port is open" on a
// closed port, 8021 "Could not read state of the port" when the system does
// not tell.
Long port_baud(const platform::SerialPort& port);
QString read_input(platform::SerialPort& port);
void write_output(platform::SerialPort& port, const QString& text);
void reset_port(const QString& where);

// ---- Exchanges --------------------------------------------------------------------

// A confidential command shows its value masked in the failure prompt, the
// window title and the trace.
enum class Shown { Plain, Confidential };

// How an exchange ended.
enum class Outcome {
    Reply,   // a complete reply (text without its terminator)
    Skipped, // the user chose Skip in the failure prompt (text "")
    NotOpen, // the port is closed (the not-open text)
    Refused, // another exchange was waiting: nothing was sent ("!COMn Busy!")
};
struct Exchange {
    Outcome outcome = Outcome::Reply;
    QString text;
};

// Input already waiting when an exchange starts answers no command of its
// own: it is thrown away (and traced) before the command goes out. Only the
// retry passes of a transaction take what is waiting as the start of their
// reply, since that is the late reply to the same command.
//
// Refused, like every exchange below, while another exchange waits. An
// over-long reply gives its first kMaxReplyChars characters, without a
// terminator.
QString send_and_wait(const QString& command, double timeout_ms, Shown shown = Shown::Plain);
QString read_reply_once(const QString& command, double timeout_ms);
// The reply without its terminator; "" after Skip; the not-open text when the
// port is closed; "!COMn Busy!" when refused.
QString transact(const QString& command, double timeout_ms, Shown shown = Shown::Plain);
// transact with how it ended.
Exchange exchange(const QString& command, double timeout_ms, Shown shown = Shown::Plain);

// Runs work at once when no exchange is under way, else after the one under
// way has ended, in the order asked; work whose context object is gone by
// then is dropped. A timer slot or other handler that may run while an
// exchange waits (the poll timer of a window that stays open) starts its
// exchanges through it, at its very start. Work that the waiting exchange's
// own caller waits for (a modal window opened from inside the handler) must
// not be deferred: it would wait for itself.
void when_idle(QObject* context, std::function<void()> work);
// The communications-failure prompt: 0 (Abort) ends the program before
// returning; 1 Retry, 2 Skip.
Integer failure_prompt(const QString& command, const QString& got, Long retries, double timeout_ms,
                       const QString& what, Shown shown = Shown::Plain);

// ---- Typed readers ------------------------------------------------------------------
// A refused exchange ends a reader at once with its Skip value, without a
// port reset or a prompt.

QString query_numeric(const QString& command, double timeout_ms, const QString& what);
Single query_single(const QString& command, double timeout_ms);
double query_double(const QString& command, double timeout_ms);
Long query_long(const QString& command, double timeout_ms);
Integer query_integer(const QString& command, double timeout_ms);
// False when skipped or refused.
bool send_until_ok(const QString& command, double timeout_ms, Integer tries,
                   Shown shown = Shown::Plain);
Long query_hex_long(const QString& command, double timeout_ms, bool allow_long);
// As query_hex_long, but nothing after Skip: for a caller that must not take
// a word it could not read for a stored 0.
std::optional<Long> read_hex_long(const QString& command, double timeout_ms, bool allow_long);
Integer query_hex_int16(const QString& command, double timeout_ms, bool allow_long);
Integer query_hex_int(const QString& command, double timeout_ms);
Integer query_hex_byte(const QString& command, double timeout_ms);

// ---- Tests and diagnostics --------------------------------------------------------

// True while an exchange is under way.
bool busy();
// The count of good messages that the trace shows.
Long good_messages();
// The frames sent to the instrument since the program started, each followed
// by a wait for its reply; a caller that compares two readings knows whether
// it waited on the instrument in between.
uint64_t frames_sent();

} // namespace rs232

#pragma once
// The simulator's log as text, as `zorsim --log FILE` writes it: one line
// an entry, written as it happens, ending in LF:
//
//   <ms> <id> <direction> <bytes>
//
// - ms: milliseconds since the start (of the program), three decimals.
// - id: the instrument's ID letter (LogEntry::id), "-" for a frame no
//   instrument takes and for events.
// - direction: "recv" (a frame from the host, terminator included), "reply"
//   (a reply, or one piece of a split reply, as it went out), "stream" (a
//   stream line or other bytes the instrument sent unasked), "event"
//   ("hang-up", "reopen <path>").
// - bytes: as they were, "\" written "\\", CR, LF and TAB as "\r", "\n" and
//   "\t", every other byte below 0x20 or from 0x7F as "\x" and two upper-case
//   hex digits (the micro sign 0xB5 is "\xB5").
//
//   12.034 A recv AVR\n
//   12.101 A reply Model 1200+ v1.32\r
#include "sim/simulator.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace sim {

QByteArray escaped_bytes(const QByteArray& bytes);
QByteArray traffic_log_line(const LogEntry& entry, double start_ms);

// A traffic log file: opened (emptied) on open(), one line written and
// flushed for each entry of the simulator it is attached to.
class TrafficLog {
public:
    bool open(const QString& path, QString* error);
    // Writes the simulator's entries from now on, their times counted from
    // start_ms (now_ms() clock).
    void attach(Simulator& simulator, double start_ms);
    // A write that failed, for the program to report once; "" while all went well.
    QString error() const { return error_; }

private:
    void write(const LogEntry& entry);

    QFile file_;
    double start_ms_ = 0;
    QString error_;
};

} // namespace sim

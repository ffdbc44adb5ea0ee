#pragma once
// Time services: the date-time stamp, the millisecond clock, short waits, the
// trace hook and the time-stamped log appender.
#include "common/types.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tolz {

// yyyy-MM-dd, the separator, hh:mm:ss (24-hour clock).
QString date_time_stamp(const QDateTime& when, const QString& separator);
// The stamp of now with the separator "T".
QString now_stamp();

// Milliseconds of the system's counter, extended past its 32-bit wrap; never
// decreases while the program runs.
double ms_clock();
// Tests only: forget the clock's previous reading and wrap count.
void reset_ms_clock();

// Delivers pending events, then waits ms milliseconds (events are delivered
// while it waits); a negative ms only yields.
void pause_ms(Long ms);
// slices <= 1: one plain sleep, no events. Otherwise pauses of about
// ms / slices (at least 10 ms) until ms is covered.
void wait_ms(Long ms, Long slices);

// The diagnostic trace hook: records nothing unless a sink is installed.
void debug_trace(const QString& text, bool continues);
using TraceSink = std::function<void(const QString& text, bool continues)>;
TraceSink set_trace_sink(TraceSink sink);

// Appends one time-stamped entry; "" or the error text.
QString log_to_file(const QString& path, const QString& text);

} // namespace tolz

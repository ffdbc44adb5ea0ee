/*
 * Turns the system's clock and timers into date-time stamps, an extended millisecond reading,
 * event-friendly waits and stamped log entries. The clock's previous reading with its wrap count
 * and the trace hook are shared by the whole process, each created on first use. The log appender
 * stamps its entry through now_stamp and returns a FileError as text.
 */
#include "common/tolz_time.h"

#include "common/tolz_files.h"
#include "common/tolz_text.h"
#include "platform/clock.h"

#include <cmath>

namespace tolz {
namespace {
struct ClockState {
    int32_t previous = 0;
    int32_t wraps = 0;
};
ClockState& clock_state() {
    static ClockState s;
    return s;
}
TraceSink& trace_sink() {
    static TraceSink s;
    return s;
}
} // namespace

QString date_time_stamp(const QDateTime& when, const QString& separator) {
    return when.toString(QStringLiteral("yyyy-MM-dd")) + separator +
           when.toString(QStringLiteral("HH:mm:ss"));
}

QString now_stamp() {
    return date_time_stamp(QDateTime::currentDateTime(), QStringLiteral("T"));
}

double ms_clock() {
    ClockState& s = clock_state();
    const int32_t r = static_cast<int32_t>(platform::clock::tick_count());
    // A smaller reading means the signed counter folded over: after 2147483647 comes -2147483648,
    // wraps becomes 1 and the result is 4294967296 - 2147483648 = 2147483648, the next
    // millisecond.
    if (r < s.previous) ++s.wraps;
    s.previous = r;
    return static_cast<double>(s.wraps) * 4294967296.0 + static_cast<double>(r);
}

void reset_ms_clock() {
    clock_state() = ClockState{};
}

void pause_ms(Long ms) {
    platform::clock::process_pending_events();
    if (ms > 0) platform::clock::sleep_with_events(ms);
}

void wait_ms(Long ms, Long slices) {
    if (slices <= 1) {
        platform::clock::sleep_ms(ms);
        return;
    }
    if (ms < 0) return;
    Long slice = static_cast<Long>(round_half_even(static_cast<double>(ms) / slices));
    // 25 ms in 5 slices gives 5, raised to 10, so 3 pauses follow; the count is rounded up to
    // cover at least ms.
    if (slice < 10) slice = 10;
    const Long count = static_cast<Long>(std::ceil(static_cast<double>(ms) / slice));
    for (Long i = 0; i < count; ++i)
        pause_ms(slice);
}

void debug_trace(const QString& text, bool continues) {
    if (trace_sink()) trace_sink()(text, continues);
}

TraceSink set_trace_sink(TraceSink sink) {
    TraceSink old = std::move(trace_sink());
    trace_sink() = std::move(sink);
    return old;
}

QString log_to_file(const QString& path, const QString& text) {
    const QString stamp = now_stamp();
    const QString entry =
        text.contains(QLatin1String("\r\n"))
            ? QStringLiteral("#********* ") + stamp + QStringLiteral("\r\n") + text
            : stamp + u' ' + text;
    const QString error = QStringLiteral("Error logging data to ") + path + QStringLiteral("\r\n");
    Integer fn = 0;
    try {
        fn = open_file_retry(path, kAppend, false);
        // Nothing is written to a file that did not open.
        if (fn == 0) return error;
        // An entry is a row of a data file: asked about until it is written whole.
        write_data(fn, entry, true);
        close_file(fn);
    } catch (const FileError&) {
        // With fn still 0 the open itself threw and there is nothing to close. A second failure
        // here is dropped, as the error text is returned anyway.
        if (fn != 0) {
            try {
                close_file(fn);
            } catch (const FileError&) {
            }
        }
        return error;
    }
    return QString();
}

} // namespace tolz

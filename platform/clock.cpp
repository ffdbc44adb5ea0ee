/*
 * Supplies a replaceable millisecond counter and timed waits that share one routine:
 * sleep_with_events hands a private loop to run_loop_for, where a one-shot timer ends it. With no
 * application object, sleep_with_events falls back to a plain sleep and process_pending_events
 * does nothing.
 */
#include "platform/clock.h"

#include "platform/input_hold.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace platform::clock {
namespace {
std::function<uint32_t()>& source() {
    static std::function<uint32_t()> s;
    return s;
}
} // namespace

// Take differences in uint32_t so they survive the wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
uint32_t tick_count() {
    if (source()) return source()();
    // Milliseconds of the monotonic clock; only the low 32 bits, like the
    // counter the programs were written for.
    return static_cast<uint32_t>(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

void set_tick_source(std::function<uint32_t()> s) {
    source() = std::move(s);
}

void sleep_ms(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void process_pending_events() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(input_hold::flags_for(QEventLoop::AllEvents));
}

void sleep_with_events(int ms, QEventLoop::ProcessEventsFlags flags) {
    if (!QCoreApplication::instance()) {
        sleep_ms(ms);
        return;
    }
    if (ms <= 0) {
        QCoreApplication::processEvents(input_hold::flags_for(flags));
        return;
    }
    QEventLoop loop;
    run_loop_for(loop, ms, flags);
}

// A quit() made before exec() starts has no effect, so the wait would then last until the timer
// fires.
bool run_loop_for(QEventLoop& loop, int ms, QEventLoop::ProcessEventsFlags flags) {
    if (ms < 0) ms = 0;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timed_out = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        loop.quit();
    });
    timer.start(ms);
    // Adjusted before the test below, so that an exclusion added by input_hold also takes the
    // HeldLoop branch.
    flags = input_hold::flags_for(flags);
    if (flags & QEventLoop::ExcludeUserInputEvents) {
        const input_hold::HeldLoop held;
        loop.exec(flags);
    } else {
        loop.exec(flags);
    }
    return !timed_out;
}

} // namespace platform::clock

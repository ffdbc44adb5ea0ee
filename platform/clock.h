#pragma once
// Time of the platform: the system's millisecond counter, plain sleeps, and
// waits that let the event loop run without spinning a core.
#include <QEventLoop>
#include <cstdint>
#include <functional>

namespace platform::clock {

// The system's millisecond counter: monotonic, 32 bits, wrapping after about
// 49.7 days.
uint32_t tick_count();
// Tests replace the counter to drive it across its wrap; an empty function
// restores the system's.
void set_tick_source(std::function<uint32_t()> source);

// Sleeps without delivering any event.
void sleep_ms(int ms);
// The waits below leave user input queued while an input event is being
// handled (platform/input_hold.h), whatever flags they are given.

// Delivers the events that are pending now, once.
void process_pending_events();
// Runs the event loop for ms milliseconds (events delivered as they come,
// the thread asleep in between).
void sleep_with_events(int ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Runs `loop` until something quits it or ms milliseconds pass; true when it
// was quit before the time ran out.
bool run_loop_for(QEventLoop& loop, int ms,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace platform::clock

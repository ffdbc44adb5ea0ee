#pragma once
// Whether user input may be delivered now. While an input event (a press, a
// release, a key) is being handled, the input that arrives meanwhile must
// wait until that handling returns, so that it reaches its targets in its
// order: a press before its release. The waits and yields of the program
// ask here and leave user input in the window system's queue while it must
// wait. A modal window opened by a handler runs an event loop of its own, in
// which input flows again; a wait that holds input back (an exchange on the
// line) is such a loop too, and input stays held within it.
#include <QEventLoop>

namespace platform::input_hold {

// True while user input must stay queued: an input event is being handled
// by the innermost running event loop, or that loop is one that holds input
// back.
bool holding();

// The flags for a wait or yield that asked for `wanted`: user input excluded
// while it must stay queued.
QEventLoop::ProcessEventsFlags flags_for(QEventLoop::ProcessEventsFlags wanted);

// Marks the delivery of one user input event for its lifetime; the
// application wraps each delivery in one (platform::Application).
class Delivery {
public:
    Delivery();
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

// Marks an event loop that is about to run with user input excluded: made
// just before the loop's exec, it covers the level the loop runs at.
class HeldLoop {
public:
    HeldLoop();
    ~HeldLoop();
    HeldLoop(const HeldLoop&) = delete;
    HeldLoop& operator=(const HeldLoop&) = delete;
};

// True for the events that the window system holds back when a loop
// excludes user input.
bool is_user_input(int event_type);

} // namespace platform::input_hold

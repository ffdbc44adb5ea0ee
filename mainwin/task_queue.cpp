/*
 * Holds task codes in a ring between post and next, and keeps an open or closed gate whose state
 * can be saved and restored in nested fashion. Both positions move forward before a slot is used,
 * so each names the last slot handled, and equal positions mean an empty queue.
 */
#include "mainwin/task_queue.h"

#include "common/tolz_time.h"

#include <QString>

namespace mainwin {

// ---- The queue -----------------------------------------------------------------------

Integer TaskQueue::advance(Integer p) {
    return (p < 1 || p >= kSlots) ? Integer(1) : Integer(p + 1);
}

int TaskQueue::waiting() const {
    if (empty()) return 0;
    // Position 0 (the start) is followed by slot 1, as 200 is.
    auto norm = [](Integer p) { return (p < 1 || p > kSlots) ? int(kSlots) : int(p); };
    // Adding kSlots keeps the difference positive after a wrap: write 2 and read 199 give 3, for
    // slots 200, 1 and 2.
    return (norm(write_) - norm(read_) + kSlots) % kSlots;
}

bool TaskQueue::post(Long code) {
    // Ordinary codes stop at 198 waiting; the shutdown code may become the 199th.
    const int limit = code == task::kShutdown ? kCapacity : kCapacity - 1;
    if (waiting() >= limit) {
        tolz::debug_trace(QStringLiteral("TASK REFUSED=") + QString::number(code) +
                              QStringLiteral(" WAITING=") + QString::number(waiting()),
                          false);
        return false;
    }
    write_ = advance(write_);
    slots_[static_cast<size_t>(write_)] = code;
    tolz::debug_trace(QStringLiteral("TASK(") + QString::number(write_) + QStringLiteral(")=") +
                          QString::number(code) + QStringLiteral(" CURR=") + QString::number(read_),
                      false);
    return true;
}

Long TaskQueue::next() {
    if (empty()) return task::kNone;
    read_ = advance(read_);
    return slots_[static_cast<size_t>(read_)];
}

Long TaskQueue::peek() const {
    if (empty()) return task::kNone;
    return slots_[static_cast<size_t>(advance(read_))];
}

// ---- The graphing gate -----------------------------------------------------------------

void GraphingGate::apply(Long op) {
    switch (op) {
    case kOpen:
        open_ = true;
        break;
    case kClose:
        open_ = false;
        break;
    case kSaveAndClose:
        if (depth_ < kStackSize) {
            stack_[static_cast<size_t>(depth_)] = open_;
            ++depth_;
        } else {
            ++lost_;
            tolz::debug_trace(QStringLiteral("GATE STACK FULL, state not saved"), false);
        }
        open_ = false;
        break;
    case kRestore:
        // Unsaved states are the innermost ones, so their restores come first. After 12 nested
        // saves the first restore only lowers lost_, and the next 11 pop the stack in step with
        // their saves.
        if (lost_ > 0) {
            --lost_;
            open_ = false;
            tolz::debug_trace(QStringLiteral("GATE RESTORE OF AN UNSAVED STATE, kept closed"),
                              false);
        } else if (depth_ == 0) {
            tolz::debug_trace(QStringLiteral("GATE RESTORE WITH NOTHING SAVED"), false);
        } else {
            --depth_;
            open_ = stack_[static_cast<size_t>(depth_)];
        }
        break;
    default:
        break;
    }
}

} // namespace mainwin

#include "platform/input_hold.h"

#include <QEvent>
#include <QThread>
#include <vector>

namespace platform::input_hold {
namespace {

// The event-loop level at which each input delivery or held loop on the
// stack runs, innermost last.
std::vector<int>& frames() {
    static std::vector<int> f;
    return f;
}

int loop_level() {
    return QThread::currentThread()->loopLevel();
}

} // namespace

bool holding() {
    // A loop started inside the innermost frame (a modal window) is deeper
    // than that frame, and input flows in it.
    return !frames().empty() && frames().back() == loop_level();
}

QEventLoop::ProcessEventsFlags flags_for(QEventLoop::ProcessEventsFlags wanted) {
    return holding() ? wanted | QEventLoop::ExcludeUserInputEvents : wanted;
}

Delivery::Delivery() {
    frames().push_back(loop_level());
}
Delivery::~Delivery() {
    frames().pop_back();
}

HeldLoop::HeldLoop() {
    frames().push_back(loop_level() + 1);
}
HeldLoop::~HeldLoop() {
    frames().pop_back();
}

bool is_user_input(int type) {
    switch (static_cast<QEvent::Type>(type)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace platform::input_hold

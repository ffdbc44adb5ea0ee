#pragma once
// Input as a window system delivers a hand's: a mouse press and its release
// are two events in the window system's queue, so the release waits there
// while the press's handler may still be talking to the instrument. (QTest's
// own clicks hand both to the widget at once, one after the other, and
// cannot show an order fault.)
//
//   vrk::test::click(d.cb_flag[0]);              // and wait until handled
//   vrk::test::click_row(d.ls_list, 3);          // the middle of row 3
//   vrk::test::queue_click(w); ... ;             // queued only
//
// The widget's window must be shown. Against the simulator, give it a reply
// delay (sim::Simulator::set_response_delay_ms, zorsim --delay) so that a
// handler's exchange is still waiting when the release is queued:
// kReplyDelayMs, a real instrument's pace, yet within the link's shortest
// time-out at the tests' 115200 baud (77 ms), which the sets wait at most.
#include <QPoint>
#include <Qt>

class QListWidget;
class QWidget;

namespace vrk::test {

inline constexpr int kReplyDelayMs = 60;

// Queues a left-button press and its release at `pos` (the middle when
// null) of the widget, as a hand's click with the keys `mods` held, and
// returns at once.
void queue_click(QWidget* target, QPoint pos = QPoint(), Qt::KeyboardModifiers mods = {});

// Queues the click and serves the event loop until its release has been
// delivered and handled; false when that did not happen within timeout_ms.
bool click(QWidget* target, QPoint pos = QPoint(), int timeout_ms = 10000,
           Qt::KeyboardModifiers mods = {});

// Two clicks at one place as a double click, served until both releases
// have been handled.
bool double_click(QWidget* target, QPoint pos = QPoint(), int timeout_ms = 10000);

// A click in the middle of the list's row (scrolled into view first).
bool click_row(QListWidget* list, int row, int timeout_ms = 10000);

} // namespace vrk::test

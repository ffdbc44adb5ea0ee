#include "tests/support/real_input.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointF>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The window system's entry for input events. Qt installs its declaration
// only with its private headers; this is the one function of it the tests
// need, declared as Qt exports it.
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, ulong timestamp, const QPointF& local,
                                 const QPointF& global, Qt::MouseButtons state,
                                 Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
};

namespace vrk::test {
namespace {

using Queue = QWindowSystemInterface;

// Time stamps of the clicks, far enough apart that two clicks on one place
// are never taken for a double click.
ulong next_stamp() {
    static ulong stamp = 1000000;
    stamp += 10 * static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return stamp;
}

// Counts the releases that reach a widget.
class ReleaseCounter : public QObject {
public:
    ReleaseCounter() { qApp->installEventFilter(this); }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) ++seen;
        return false;
    }
    int seen = 0;
};

} // namespace

namespace {

// Queues `clicks` press-and-release pairs at one place, a millisecond apart
// (two make a double click).
void queue_clicks(QWidget* target, QPoint pos, Qt::KeyboardModifiers mods, int clicks) {
    if (pos.isNull()) pos = target->rect().center();
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    if (!window) return;
    const QPointF local = target->mapTo(top, QPointF(pos));
    const QPointF global = target->mapToGlobal(QPointF(pos));
    ulong stamp = next_stamp();
    for (int i = 0; i < clicks; ++i) {
        Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
            window, stamp++, local, global, Qt::LeftButton, Qt::LeftButton,
            QEvent::MouseButtonPress, mods, Qt::MouseEventNotSynthesized);
        Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
            window, stamp++, local, global, Qt::NoButton, Qt::LeftButton,
            QEvent::MouseButtonRelease, mods, Qt::MouseEventNotSynthesized);
    }
}

} // namespace

void queue_click(QWidget* target, QPoint pos, Qt::KeyboardModifiers mods) {
    queue_clicks(target, pos, mods, 1);
}

bool double_click(QWidget* target, QPoint pos, int timeout_ms) {
    ReleaseCounter releases;
    queue_clicks(target, pos, {}, 2);
    return QTest::qWaitFor([&] { return releases.seen > 1; }, timeout_ms);
}

bool click(QWidget* target, QPoint pos, int timeout_ms, Qt::KeyboardModifiers mods) {
    ReleaseCounter releases;
    queue_click(target, pos, mods);
    // The release's handling has returned once the loop that delivered it
    // comes back here.
    return QTest::qWaitFor([&] { return releases.seen > 0; }, timeout_ms);
}

bool click_row(QListWidget* list, int row, int timeout_ms) {
    QListWidgetItem* item = list->item(row);
    if (!item) return false;
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    return click(list->viewport(), r.center(), timeout_ms);
}

} // namespace vrk::test

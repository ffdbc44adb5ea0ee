/*
 * Turns mouse events on a label into a click or, where dragging is enabled, a drag that carries
 * the label's index as decimal text. Press records the start, move may turn it into a drag, and
 * release reports a click only if no drag took over.
 */
#include "busmon/bus_label.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

BusLabel::BusLabel(QWidget* parent) : QLabel(parent) {}

void BusLabel::set_draggable(bool on) {
    draggable_ = on;
    setAcceptDrops(on);
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void BusLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        press_pos_ = e->position().toPoint();
    }
    QLabel::mousePressEvent(e);
}

void BusLabel::mouseMoveEvent(QMouseEvent* e) {
    if (!draggable_ || !pressed_ || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - press_pos_).manhattanLength() <
            QApplication::startDragDistance()) {
        QLabel::mouseMoveEvent(e);
        return;
    }
    // Cleared before the drag starts, so a release that arrives afterwards is not reported as a
    // click.
    pressed_ = false;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), QByteArray::number(index));
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(press_pos_);
    drag->exec(Qt::MoveAction);
}

void BusLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool was_pressed = pressed_;
    pressed_ = false;
    if (e->button() == Qt::LeftButton && was_pressed && rect().contains(e->position().toPoint()))
        emit clicked(index);
    QLabel::mouseReleaseEvent(e);
}

// Only labels under the same parent are accepted, since an index has meaning only among siblings.
void BusLabel::dragEnterEvent(QDragEnterEvent* e) {
    if (draggable_ && e->mimeData()->hasFormat(QString::fromLatin1(kMimeType)) &&
        qobject_cast<BusLabel*>(e->source()) &&
        qobject_cast<BusLabel*>(e->source())->parentWidget() == parentWidget())
        e->acceptProposedAction();
}

// A label can be dropped on itself, so receivers may get equal indexes.
void BusLabel::dropEvent(QDropEvent* e) {
    bool ok = false;
    const int source = e->mimeData()->data(QString::fromLatin1(kMimeType)).toInt(&ok);
    if (!ok) return;
    e->acceptProposedAction();
    emit dropped(source, index);
}

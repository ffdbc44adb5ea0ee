/*
 * Paints a bordered square in a settable colour, asking for a repaint when set_fill_color brings a
 * new one, and signals left clicks.
 */
#include "mainwin/lamp.h"

#include "platform/twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace mainwin {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool Lamp::set_fill_color(std::optional<Long> bgr) {
    // fill_ starts as nullopt, so without painted_once_ a first call with nullopt would be taken
    // for no change.
    if (painted_once_ && fill_ == bgr) return false;
    painted_once_ = true;
    fill_ = bgr;
    ++changes_;
    update();
    return true;
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor fill =
        fill_ ? platform::twips::color_from_bgr(*fill_) : palette().color(QPalette::Base);
    p.fillRect(rect(), fill);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Lamp::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(e);
}

} // namespace mainwin

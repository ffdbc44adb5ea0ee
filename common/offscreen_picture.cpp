/*
 * Holds a QImage as large as the area inside the frame and copies it to the screen on demand.
 * Derived classes draw through painter() and report the pixels through touch(), which gathers them
 * in one rectangle. flush() turns that rectangle into an update request, and paintEvent() then
 * copies from the image. The long-lived painter is ended before the image is replaced, filled,
 * handed out or copied, and painter() starts it again when next needed.
 */
#include "common/offscreen_picture.h"

#include "platform/twips.h"

#include <QPaintEvent>
#include <algorithm>

namespace tw = platform::twips;

OffscreenPicture::OffscreenPicture(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    fit_image();
}

OffscreenPicture::~OffscreenPicture() {
    if (painter_.isActive()) painter_.end();
}

void OffscreenPicture::fit_image() {
    // Kept, not asked of the widget at every point drawn.
    columns_ = std::max(1, contentsRect().width());
    rows_ = std::max(1, contentsRect().height());
    const QSize want(columns_, rows_);
    if (image_.size() == want) return;
    if (painter_.isActive()) painter_.end();
    image_ = QImage(want, QImage::Format_RGB32);
    image_.fill(tw::color_from_bgr(back_));
    dirty_ = image_.rect();
}

QPainter& OffscreenPicture::painter() {
    // The size is checked as painting starts: a new size ends the painter.
    if (!painter_.isActive()) {
        fit_image();
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    return painter_;
}

void OffscreenPicture::touch(const QRect& r) {
    // One pixel of margin on each side, clipped to the image; normalized() allows corners given in
    // reverse order.
    dirty_ |= r.normalized().adjusted(-1, -1, 1, 1) & image_.rect();
}

void OffscreenPicture::clear(Long bgr) {
    back_ = bgr;
    if (painter_.isActive()) painter_.end();
    fit_image();
    image_.fill(tw::color_from_bgr(back_));
    dirty_ = image_.rect();
}

void OffscreenPicture::flush() {
    if (painter_.isActive()) painter_.end();
    // From image to widget coordinates: the image starts inside the frame. paintEvent() shifts
    // back the other way.
    if (!dirty_.isEmpty()) update(dirty_.translated(contentsRect().topLeft()));
    dirty_ = QRect();
}

const QImage& OffscreenPicture::image() {
    if (painter_.isActive()) painter_.end();
    fit_image();
    return image_;
}

void OffscreenPicture::paintEvent(QPaintEvent* e) {
    if (painter_.isActive()) painter_.end();
    fit_image();
    QPainter p(this);
    const QRect inner = contentsRect();
    const QRect area = e->rect() & inner;
    if (!area.isEmpty()) p.drawImage(area, image_, area.translated(-inner.topLeft()));
    drawFrame(&p);
}

void OffscreenPicture::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    if (painter_.isActive()) painter_.end();
    fit_image();
    update();
}

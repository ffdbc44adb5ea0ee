#include "busmon/sweep_graph.h"

#include "common/tolz_text.h"
#include "platform/twips.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace tw = platform::twips;

SweepGraph::SweepGraph(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear();
}

SweepGraph::~SweepGraph() {
    if (painter_.isActive()) painter_.end();
}

void SweepGraph::set_back_colour(Long bgr) {
    back_ = bgr;
}

void SweepGraph::fit_image() {
    const QSize want = size().expandedTo(QSize(1, 1));
    if (image_.size() == want) return;
    if (painter_.isActive()) painter_.end();
    image_ = QImage(want, QImage::Format_RGB32);
    image_.fill(tw::color_from_bgr(back_));
    dirty_ = image_.rect();
}

QPainter& SweepGraph::painter() {
    fit_image();
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    return painter_;
}

QPointF SweepGraph::point(double x, double y) const {
    return QPointF(x * image_.width(), (1 - y) * image_.height());
}

void SweepGraph::touch(const QRectF& r) {
    dirty_ |= r.toAlignedRect().adjusted(-1, -1, 1, 1) & image_.rect();
}

void SweepGraph::clear() {
    if (painter_.isActive()) painter_.end();
    fit_image();
    image_.fill(tw::color_from_bgr(back_));
    dirty_ = image_.rect();
    flush();
}

int SweepGraph::column_of(double x) const {
    // Halves up: the column one pixel on must always be the next one, which
    // rounding halves to even would break at sweep positions such as 1/6.
    return static_cast<int>(tolz::round_half_up(x * std::max(1, width())));
}

double SweepGraph::pixel_width() const {
    return 1.0 / std::max(1, width());
}

void SweepGraph::fill_band(double x1, double x2) {
    int c1 = column_of(x1), c2 = column_of(x2);
    if (c1 > c2) std::swap(c1, c2);
    const QRect band(c1, 0, c2 - c1 + 1, image_.height());
    painter().fillRect(band, tw::color_from_bgr(back_));
    touch(band);
}

void SweepGraph::draw_line(double x1, double y1, double x2, double y2, Long bgr) {
    const QPointF a = point(x1, y1), b = point(x2, y2);
    QPainter& p = painter();
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawLine(a, b);
    touch(QRectF(a, b).normalized());
}

void SweepGraph::draw_dot(double x, double y, Long bgr) {
    const QPointF a = point(x, y);
    QPainter& p = painter();
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawPoint(a);
    touch(QRectF(a, a));
}

void SweepGraph::draw_cursor(double x) {
    const int c = column_of(x);
    QPainter& p = painter();
    p.setPen(QPen(Qt::red, 0));
    p.drawLine(c, 0, c, image_.height() - 1);
    touch(QRectF(c, 0, 1, image_.height()));
}

void SweepGraph::flush() {
    if (painter_.isActive()) painter_.end();
    if (!dirty_.isEmpty()) update(dirty_);
    dirty_ = QRect();
}

void SweepGraph::paintEvent(QPaintEvent* e) {
    if (painter_.isActive()) painter_.end();
    fit_image();
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
}

void SweepGraph::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit_image();
    update();
}

/*
 * Draws the graph in the caller's own units into an off-screen picture and sets tick marks around
 * it on a widget of their own. The drawing calls that take graph positions turn them into whole
 * pixels through column_of() and row_of(), paint with the picture's one painter and report the
 * covered area with touch(). The scale must therefore be set before drawing; a later set_scale()
 * does not move what is already there. The tick widget does not follow the graph by itself:
 * surround() has to be called again when the graph moves, resizes or is hidden.
 */
#include "mainwin/graph_picture.h"

#include "platform/twips.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mainwin {

namespace {

namespace tw = platform::twips;

// Positions far off the picture (values far outside the limits) are held
// where the painter still clips them exactly.
int held_pixel(double v) {
    constexpr double kFar = 1 << 24;
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends here.
    // Both tests keep the value within the range of int before the cast.
    if (!(v > -kFar)) return -(1 << 24);
    if (!(v < kFar)) return 1 << 24;
    // floor() makes halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

GraphPicture::GraphPicture(QWidget* parent) : OffscreenPicture(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    set_back_colour(0xFFFFFF);
}

void GraphPicture::set_scale(double left, double width, double top, double height) {
    left_ = left;
    // Positions are divided by the width and the height, so a 0 becomes 1. Negative values are
    // kept and turn the axis round.
    width_ = width != 0 ? width : 1;
    top_ = top;
    height_ = height != 0 ? height : 1;
}

int GraphPicture::column_of(double x) const {
    // With left 0, width 10 and 500 columns, 2.5 lands on column 125. The right edge, 10, gives
    // 500, one past the last column.
    return held_pixel((x - left_) * columns() / width_);
}

int GraphPicture::row_of(double y) const {
    return held_pixel((y - top_) * rows() / height_);
}

QPointF GraphPicture::position_at(const QPointF& p) const {
    // Drawn pixels count from inside the frame, so the frame's offset comes off first. The result
    // is not rounded, unlike column_of() and row_of().
    const QPointF inner = p - QPointF(contentsRect().topLeft());
    return QPointF(left_ + inner.x() * width_ / columns(), top_ + inner.y() * height_ / rows());
}

QPoint GraphPicture::pixel(double x, double y) const {
    return QPoint(column_of(x), row_of(y));
}

void GraphPicture::fill_box(double x1, double y1, double x2, double y2, Long bgr) {
    // Corners may lie up to 2^24 pixels away, so the box is cut to the picture before it is
    // filled.
    const QRect box = QRect(pixel(x1, y1), pixel(x2, y2)).normalized();
    painter().fillRect(box & picture_rect(), tw::color_from_bgr(bgr));
    touch(box);
}

void GraphPicture::fill_columns(int first, int last, Long bgr) {
    if (first > last) std::swap(first, last);
    // Both end columns belong to the band: 3 to 5 is 3 columns wide.
    const QRect band(first, 0, last - first + 1, rows());
    painter().fillRect(band & picture_rect(), tw::color_from_bgr(bgr));
    touch(band);
}

void GraphPicture::draw_line(double x1, double y1, double x2, double y2, Long bgr) {
    const QPoint a = pixel(x1, y1), b = pixel(x2, y2);
    QPainter& p = painter();
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawLine(a, b);
    touch(QRect(a, b));
}

void GraphPicture::draw_column(int column, Long bgr) {
    QPainter& p = painter();
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawLine(column, 0, column, rows() - 1);
    touch(QRect(column, 0, 1, rows()));
}

void GraphPicture::draw_inverted_line(double x1, double y1, double x2, double y2) {
    const QPoint a = pixel(x1, y1), b = pixel(x2, y2);
    QPainter& p = painter();
    // Exclusive-or with white flips each colour bit, so the same line drawn a second time restores
    // the pixels. The mode must be put back below, as the other drawing methods use the same
    // painter.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(a, b);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    touch(QRect(a, b));
}

// ---- Tick marks ------------------------------------------------------------------------------

GraphTicks::GraphTicks(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("graph_ticks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Both geometries are taken in parent coordinates, so the graph and this widget need the same
// parent.
void GraphTicks::surround(const QWidget* graph, int length) {
    // At least 2, so that the short ticks of half the length still have one pixel.
    length_ = std::max(2, length);
    const QRect g = graph->geometry();
    const QRect area = g.adjusted(-length_, -length_, length_, length_);
    graph_ = g.translated(-area.topLeft());
    if (geometry() != area) setGeometry(area);
    setVisible(graph->isVisible());
    // The widget also covers the graph's own area. Placed beneath it, only the surrounding ring
    // shows.
    lower();
    update();
}

void GraphTicks::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 0));
    // Two pixels in from each corner, ten equal steps between.
    const double px = 2, w = graph_.width() - 2 * px, h = graph_.height() - 2 * px;
    for (int t = 0; t <= 10; ++t) {
        const int len = (t % 5 == 0) ? length_ : length_ / 2;
        // A graph 504 pixels wide leaves 500 between the insets, so tick 5 stands at 2 + 250 = 252
        // from its left edge.
        const int x = graph_.left() + static_cast<int>(std::lround(px + w * t / 10));
        const int y = graph_.top() + static_cast<int>(std::lround(px + h * t / 10));
        p.drawLine(x, graph_.top() - 1, x, graph_.top() - len);
        // QRect's bottom() and right() are the last pixels inside, so adding 1 starts the tick
        // just outside the graph.
        p.drawLine(x, graph_.bottom() + 1, x, graph_.bottom() + len);
        p.drawLine(graph_.left() - 1, y, graph_.left() - len, y);
        p.drawLine(graph_.right() + 1, y, graph_.right() + len, y);
    }
}

} // namespace mainwin

/*
 * Draws lines, dots, a cursor and blank bands into an off-screen picture. Callers give positions
 * from 0 to 1, which are turned into pixels here, and each drawing method then reports the
 * rectangle it changed through touch.
 */
#include "busmon/sweep_graph.h"

#include "common/tolz_text.h"
#include "platform/twips.h"

#include <algorithm>
#include <cmath>

namespace tw = platform::twips;

SweepGraph::SweepGraph(QWidget* parent) : OffscreenPicture(parent) {
    setFrameStyle(QFrame::NoFrame);
    clear();
}

// Pixel rows count downwards, so y is flipped: on a picture of 200 by 100, (0.25, 0.75) becomes
// (50, 25).
QPointF SweepGraph::point(double x, double y) const {
    return QPointF(x * columns(), (1 - y) * rows());
}

void SweepGraph::clear() {
    OffscreenPicture::clear(back_colour());
    flush();
}

int SweepGraph::column_of(double x) const {
    // Halves up: the column one pixel on must always be the next one, which
    // rounding halves to even would break at sweep positions such as 1/6.
    return static_cast<int>(tolz::round_half_up(x * std::max(1, width())));
}

// The lower bound of 1 prevents a division by zero while the widget has no width.
double SweepGraph::pixel_width() const {
    return 1.0 / std::max(1, width());
}

void SweepGraph::fill_band(double x1, double x2) {
    int c1 = column_of(x1), c2 = column_of(x2);
    if (c1 > c2) std::swap(c1, c2);
    QPainter& p = painter();
    // The + 1 includes the last column: columns 10 to 20 make a band 11 wide.
    const QRect band(c1, 0, c2 - c1 + 1, rows());
    p.fillRect(band, tw::color_from_bgr(back_colour()));
    touch(band);
}

void SweepGraph::draw_line(double x1, double y1, double x2, double y2, Long bgr) {
    QPainter& p = painter();
    const QPointF a = point(x1, y1), b = point(x2, y2);
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawLine(a, b);
    // A line may run left or upwards, so the rectangle is normalized before it is reported.
    touch(QRectF(a, b).normalized().toAlignedRect());
}

void SweepGraph::draw_dot(double x, double y, Long bgr) {
    QPainter& p = painter();
    const QPointF a = point(x, y);
    p.setPen(QPen(tw::color_from_bgr(bgr), 0));
    p.drawPoint(a);
    touch(QRectF(a, a).toAlignedRect());
}

void SweepGraph::draw_cursor(double x) {
    const int c = column_of(x);
    QPainter& p = painter();
    p.setPen(QPen(Qt::red, 0));
    p.drawLine(c, 0, c, rows() - 1);
    touch(QRect(c, 0, 1, rows()));
}

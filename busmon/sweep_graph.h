#pragma once
// The bus monitor's sweep graph: an off-screen picture in which the poll
// cycle draws, in coordinates that run 0 to 1 from left to right and from
// bottom to top; painting only copies the part of it that needs showing.
#include "common/offscreen_picture.h"
#include "common/types.h"

#include <QPointF>

class SweepGraph : public OffscreenPicture {
public:
    explicit SweepGraph(QWidget* parent = nullptr);

    // The whole picture in the background colour (black unless set), at
    // the graph's size, shown at once.
    void clear();
    // The pixel column of x (nearest whole pixel).
    int column_of(double x) const;
    // The width of one pixel in x units.
    double pixel_width() const;

    // The full-height band of columns from x1 to x2, both included, in the background colour.
    void fill_band(double x1, double x2);
    void draw_line(double x1, double y1, double x2, double y2, Long bgr);
    void draw_dot(double x, double y, Long bgr);
    // A full-height red line at x.
    void draw_cursor(double x);

private:
    QPointF point(double x, double y) const;
};

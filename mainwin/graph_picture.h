#pragma once
// The main window's graph: an off-screen picture drawn in the graph's own
// units (a scale of left edge, width, top edge and height, as the window
// sets it); a paint only copies the picture. A new size starts the picture
// blank; the window draws it again from the graph file.
#include "common/offscreen_picture.h"
#include "common/types.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

namespace mainwin {

class GraphPicture : public OffscreenPicture {
public:
    explicit GraphPicture(QWidget* parent = nullptr);

    // The units of the drawing area: x runs from left to left + width
    // across its columns, y from top to top + height down its rows.
    void set_scale(double left, double width, double top, double height);
    double scale_left() const { return left_; }
    double scale_width() const { return width_; }
    double scale_top() const { return top_; }
    double scale_height() const { return height_; }

    // The nearest column and row of a position (halves up).
    int column_of(double x) const;
    int row_of(double y) const;
    // The graph position of a point of the widget.
    QPointF position_at(const QPointF& widget_point) const;

    // The filled box of columns and rows from (x1, y1) to (x2, y2), both
    // corners included; fill_columns does the same for whole columns.
    void fill_box(double x1, double y1, double x2, double y2, Long bgr);
    void fill_columns(int first, int last, Long bgr);
    void draw_line(double x1, double y1, double x2, double y2, Long bgr);
    // A full-height line at a column.
    void draw_column(int column, Long bgr);
    // Lines that invert the pixels under them, instead of drawing in a colour.
    void draw_inverted_line(double x1, double y1, double x2, double y2);

private:
    QPoint pixel(double x, double y) const;

    double left_ = 0, width_ = 1, top_ = 0, height_ = 1;
};

// The black tick marks around the graph, on the window beneath it: 11 on
// each side, the first, middle and last `length` pixels long, the others
// half as long, pointing outwards. It takes no mouse clicks.
class GraphTicks : public QWidget {
public:
    explicit GraphTicks(QWidget* parent = nullptr);
    // Stands around the graph's present place.
    void surround(const QWidget* graph, int length);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect graph_;
    int length_ = 4;
};

} // namespace mainwin

#pragma once
// The bus monitor's sweep graph: a picture kept off screen in which the poll
// cycle draws, in coordinates that run 0 to 1 from left to right and from
// bottom to top; painting only copies the part of it that needs showing.
#include "common/types.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

class SweepGraph : public QWidget {
    Q_OBJECT
public:
    explicit SweepGraph(QWidget* parent = nullptr);
    ~SweepGraph() override;

    // The background colour (BGR); black unless set.
    void set_back_colour(Long bgr);
    Long back_colour() const { return back_; }

    // The whole picture in the background colour, at the graph's size.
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
    // Shows what was drawn since the last flush.
    void flush();

    const QImage& image() {
        fit_image();
        return image_;
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The picture follows the graph's size; a new size starts it blank.
    void fit_image();
    QPainter& painter();
    QPointF point(double x, double y) const;
    void touch(const QRectF& r);

    QImage image_;
    QPainter painter_;
    QRect dirty_;
    Long back_ = 0;
};

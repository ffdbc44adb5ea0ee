#pragma once
// A picture box whose drawing is kept in a picture off screen: drawing goes
// into the picture, a paint only copies the part that needs showing, and
// flush shows what was drawn since the last one. A new size starts the
// picture blank in its back colour. The graphs of the main window and the
// bus monitor draw on it in units of their own.
#include "common/types.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QRect>

class OffscreenPicture : public QFrame {
public:
    explicit OffscreenPicture(QWidget* parent = nullptr);
    ~OffscreenPicture() override;

    // The back colour (BGR) that clear and a new size fill with.
    void set_back_colour(Long bgr) { back_ = bgr; }
    Long back_colour() const { return back_; }
    // The whole picture in the colour, which becomes its back colour.
    void clear(Long bgr);

    // The drawing area (inside the frame) in pixels, at least 1 x 1.
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Shows what was drawn since the last flush.
    void flush();
    // The picture as it stands.
    const QImage& image();

protected:
    // The painter on the picture; it stays active until a flush or a paint.
    QPainter& painter();
    // Marks pixels of the picture as drawn.
    void touch(const QRect& r);
    QRect picture_rect() const { return image_.rect(); }

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit_image();

    QImage image_;
    QPainter painter_;
    QRect dirty_;
    Long back_ = 0;
    int columns_ = 1, rows_ = 1;
};

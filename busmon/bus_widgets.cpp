/*
 * Places controls and colours them through their palettes. The three colouring functions differ
 * only in where their two colours come from, and all end in the same helper.
 */
#include "busmon/bus_widgets.h"

#include "common/layout.h"
#include "platform/twips.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace bus_widgets {
namespace {

void paint(QWidget* w, const QColor& back, const QColor& text) {
    // Starting from the widget's own palette keeps the roles not set here.
    QPalette pal = w->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        pal.setColor(role, back);
    // Disabled controls (the full scales) keep the same, readable text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, text);
    w->setPalette(pal);
    // Without this a plain child widget would not paint its Window colour.
    w->setAutoFillBackground(true);
}

} // namespace

void place(QWidget* w, double left, double top, double width, double height) {
    layout::set_left(w, left);
    layout::set_top(w, top);
    layout::set_width(w, width);
    layout::set_height(w, height);
}

void paint_back(QWidget* w, Long bgr) {
    const QColor back = platform::twips::color_from_bgr(bgr);
    // By the eye's weighting of the three, pure blue and red are dark too.
    const double luma = 0.299 * back.red() + 0.587 * back.green() + 0.114 * back.blue();
    // Pure red weighs 0.299 * 255 = 76 and gets white text; pure green weighs 150 and gets black.
    paint(w, back, luma < 128 ? QColor(Qt::white) : QColor(Qt::black));
}

void paint_button_face(QWidget* w) {
    // Read from the application at each call, so it undoes an earlier paint_back.
    const QPalette app = QApplication::palette();
    paint(w, app.color(QPalette::Button), app.color(QPalette::ButtonText));
}

void paint_window_face(QWidget* w) {
    const QPalette app = QApplication::palette();
    paint(w, app.color(QPalette::Window), app.color(QPalette::WindowText));
}

} // namespace bus_widgets

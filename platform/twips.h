#pragma once
// The window system's units as the programs think of them: geometry in twips
// (1440 to the logical inch, so 15 to a pixel on a 96-DPI screen), colours as
// BGR Longs (0x00BBGGRR), and the two font faces the windows were designed
// with, mapped onto the metric-compatible Liberation faces.
#include "platform/bgr.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;

namespace platform::twips {

// Twips in one pixel of the primary screen, across and down (15 at 96 DPI).
double per_pixel_x();
double per_pixel_y();

// Twips to whole pixels (nearest, halves up) and pixels to twips.
int to_pixels_x(double twips);
int to_pixels_y(double twips);
double from_pixels_x(int pixels);
double from_pixels_y(int pixels);

// The primary screen's full size in twips.
double screen_width();
double screen_height();

// The width of a text in a font (its widest line; tabs advance to the next
// stop of tab_stop_pixels) and its height (all of its lines), in twips. Lines
// end at CR LF, CR or LF; an empty text is one empty line.
double text_width(const QFont& font, const QString& text);
double text_height(const QFont& font, const QString& text);
// The distance between the tab stops text_width assumes: eight average
// characters of the font, in pixels. Text boxes that show measured text use it.
double tab_stop_pixels(const QFont& font);

// BGR Long colour (0x00BBGGRR) and QColor. The high byte is ignored.
QColor color_from_bgr(int32_t bgr);
int32_t bgr_from_color(const QColor& c);

// The font faces the windows name ("MS Sans Serif", "Courier New") mapped to
// the installed Liberation faces. Called once at start, after the application
// object exists.
void install_font_substitutions();

// Window decorations. A window without a control box has a title but no close,
// minimise or maximise button. A window with a fixed border cannot be resized
// by the user; its size is changed only through resize_window.
void set_no_control_box(QWidget* window);
void set_fixed_border(QWidget* window);
bool has_fixed_border(const QWidget* window);
// Gives a window (or any widget) its new inner size in pixels, keeping a fixed
// border fixed.
void resize_window(QWidget* window, QSize inner_pixels);

} // namespace platform::twips

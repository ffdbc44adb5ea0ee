/*
 * Converts between twips and screen pixels and between BGR colour values and QColor, measures
 * text, and sets up fonts and window borders. The conversions go through per_pixel_x or
 * per_pixel_y, which ask the primary screen anew at each call, so a change of its resolution takes
 * effect at once. Without a GUI application the code assumes 96 DPI and an 800 by 600 screen,
 * which gives 12000 by 9000 twips. set_fixed_border leaves a property on the window that
 * resize_window later reads.
 */
#include "platform/twips.h"

#include "platform/fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform::twips {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr char kFixedBorderProperty[] = "vrk_fixed_border";

QScreen* screen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

double per_pixel(double dpi) {
    // A resolution of zero or less falls back to 15 twips, the value for 96 DPI, instead of
    // dividing by it.
    return dpi > 0 ? kTwipsPerInch / dpi : 15.0;
}

int round_pixels(double v) {
    // Far beyond any screen; keeps the conversion to int defined.
    const double r = std::floor(v + 0.5);
    // The negated test also catches NaN, which becomes -1000000000.
    if (!(r > -1e9)) return -1000000000;
    if (r > 1e9) return 1000000000;
    return static_cast<int>(r);
}

QStringList lines_of(const QString& text) {
    QString t = text;
    // CR LF goes first: replacing CR alone would turn it into two breaks, and text_height would
    // count a line too many.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

} // namespace

double per_pixel_x() {
    QScreen* s = screen();
    return per_pixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double per_pixel_y() {
    QScreen* s = screen();
    return per_pixel(s ? s->logicalDotsPerInchY() : 96.0);
}

int to_pixels_x(double twips) {
    return round_pixels(twips / per_pixel_x());
}
int to_pixels_y(double twips) {
    return round_pixels(twips / per_pixel_y());
}
double from_pixels_x(int pixels) {
    return pixels * per_pixel_x();
}
double from_pixels_y(int pixels) {
    return pixels * per_pixel_y();
}

double screen_width() {
    QScreen* s = screen();
    return from_pixels_x(s ? s->geometry().width() : 800);
}

double screen_height() {
    QScreen* s = screen();
    return from_pixels_y(s ? s->geometry().height() : 600);
}

double tab_stop_pixels(const QFont& font) {
    return 8.0 * QFontMetricsF(font).horizontalAdvance(u'x');
}

double text_width(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const double stop = tab_stop_pixels(font);
    double widest = 0;
    for (const QString& line : lines_of(text)) {
        double w = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype tab = line.indexOf(u'\t', from);
            w += fm.horizontalAdvance(line.mid(from, tab < 0 ? -1 : tab - from));
            if (tab < 0) break;
            // A tab moves on even from a stop: with stops 40 apart, 35 becomes 40 and 40 becomes
            // 80.
            if (stop > 0) w = (std::floor(w / stop) + 1) * stop;
            from = tab + 1;
        }
        widest = std::max(widest, w);
    }
    return widest * per_pixel_x();
}

double text_height(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const auto n = lines_of(text).size();
    return static_cast<double>(n) * fm.lineSpacing() * per_pixel_y();
}

QColor color_from_bgr(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int32_t bgr_from_color(const QColor& c) {
    const QColor rgb_color = c.toRgb();
    return rgb(rgb_color.red(), rgb_color.green(), rgb_color.blue());
}

void install_font_substitutions() {
    QFont::insertSubstitution(QString::fromLatin1(fonts::kFormFont.face),
                              QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QString::fromLatin1(fonts::kFixedFont),
                              QStringLiteral("Liberation Mono"));
}

void set_no_control_box(QWidget* window) {
    // Keeps the window's type and drops its other hints. Changing the flags hides a visible
    // window, so it must be shown again afterwards.
    const Qt::WindowFlags type = window->windowFlags() & Qt::WindowType_Mask;
    window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void set_fixed_border(QWidget* window) {
    window->setProperty(kFixedBorderProperty, true);
    window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    window->setFixedSize(window->size());
}

bool has_fixed_border(const QWidget* window) {
    return window->property(kFixedBorderProperty).toBool();
}

void resize_window(QWidget* window, QSize inner_pixels) {
    inner_pixels = inner_pixels.expandedTo(QSize(0, 0));
    // A fixed window's minimum and maximum equal its size, so resize() could not change it;
    // setFixedSize() moves both limits.
    if (has_fixed_border(window))
        window->setFixedSize(inner_pixels);
    else
        window->resize(inner_pixels);
}

} // namespace platform::twips

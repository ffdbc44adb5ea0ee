/*
 * Writes colours and captions to widgets only when they differ, and returns whether it wrote. Push
 * buttons leave their back colour to layout; for other widgets the last colour set is kept as a
 * dynamic property on the widget. The setters compare with that record, not with the palette, so
 * colour changes must go through them.
 */
#include "mainwin/control_colors.h"

#include "common/layout.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace mainwin::paint {

namespace {

namespace tw = platform::twips;

constexpr char kBackProperty[] = "vrk_fill_color";
constexpr char kForeProperty[] = "vrk_text_color";

std::optional<Long> stored(const QWidget* w, const char* property) {
    const QVariant v = w->property(property);
    // An unset property differs from a stored 0, so a first write of black still counts as a
    // change.
    if (!v.isValid()) return std::nullopt;
    return static_cast<Long>(v.toInt());
}

} // namespace

Long system_window_color() {
    return tw::bgr_from_color(QApplication::palette().color(QPalette::Base));
}

std::optional<Long> back_color(const QWidget* w) {
    // QCheckBox derives from QAbstractButton and must be excluded here and in set_back_color
    // alike.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        if (!qobject_cast<const QCheckBox*>(w)) return layout::back_color(b);
    return stored(w, kBackProperty);
}

bool set_back_color(QWidget* w, Long bgr) {
    if (back_color(w) == bgr) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QCheckBox*>(w)) {
        layout::set_back_color(b, bgr);
        return true;
    }
    w->setProperty(kBackProperty, bgr);
    QPalette p = w->palette();
    const QColor c = tw::color_from_bgr(bgr);
    if (qobject_cast<QLineEdit*>(w)) {
        p.setColor(QPalette::Base, c);
    } else {
        // Check boxes fill with their button colour, other controls with
        // their window colour.
        p.setColor(QPalette::Window, c);
        p.setColor(w->backgroundRole(), c);
        // Without this Qt would not fill a child widget's background from its palette.
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
    return true;
}

bool set_fore_color(QWidget* w, Long bgr) {
    if (stored(w, kForeProperty) == bgr) return false;
    w->setProperty(kForeProperty, bgr);
    QPalette p = w->palette();
    const QColor c = tw::color_from_bgr(bgr);
    // Labels draw with WindowText, text boxes with Text.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
    return true;
}

bool set_caption(QLabel* label, const QString& text) {
    if (label->text() == text) return false;
    label->setText(text);
    return true;
}

} // namespace mainwin::paint

/*
 * Finds the active window, and titles or flashes a window, doing nothing for null.
 */
#include "platform/window.h"

#include <QApplication>

namespace platform::window {

QWidget* active_window() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    // While another program has the focus, a visible modal dialog stands in.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

QString title(const QWidget* w) {
    return w ? w->windowTitle() : QString();
}

void set_title(QWidget* w, const QString& text) {
    if (w) w->setWindowTitle(text);
}

void flash(QWidget* w) {
    if (w) QApplication::alert(w, 500);
}

} // namespace platform::window

#pragma once
// The few window functions the serial link uses to mark the active window's
// title while the instrument does not answer.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::window {

// The application's active top-level window, or nullptr.
QWidget* active_window();
QString title(const QWidget* w);
void set_title(QWidget* w, const QString& text);
// Draws the user's attention to the window once.
void flash(QWidget* w);

} // namespace platform::window

#pragma once
// Colours and captions of the main window's controls, written only when
// they change, so that a steady display causes no repainting. Colours are
// BGR Longs.
#include "common/types.h"

#include <QString>
#include <optional>

class QLabel;
class QWidget;

namespace mainwin::paint {

// The system's window colour (the background of text boxes), as BGR.
Long system_window_color();

// The back colour last set through set_back_color; nothing before.
std::optional<Long> back_color(const QWidget* w);
// Buttons keep it in every style (layout::set_back_color), text boxes as
// their base, any other control or window as its filled background. False
// when the control already had it.
bool set_back_color(QWidget* w, Long bgr);
// The text colour of a label, a text box or a check box.
bool set_fore_color(QWidget* w, Long bgr);
// Sets the caption only when it differs.
bool set_caption(QLabel* label, const QString& text);

} // namespace mainwin::paint

#pragma once
// The small state buttons of the logic I/O and pattern grids: a click steps
// the caption through a cycle of one-character states and colours the button
// by its state ("1" on: red, "0" off: green, anything else plain).
#include <QString>

class QAbstractButton;

namespace iobtnsiz {

// Steps the caption to the character after the current caption's first
// occurrence in the cycle text, wrapping from the last to the first (a caption
// not in the text gives the first, an empty caption the second), then colours
// the button. An empty cycle text changes nothing.
void cycle_caption(QAbstractButton* button, const QString& cycle_text);

} // namespace iobtnsiz

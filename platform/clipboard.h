#pragma once
// The system clipboard, for the few places that copy a figure for the user.
#include <QString>

namespace platform::clipboard {

// Clears the clipboard and puts the text on it as plain text; false when
// there is no clipboard to use (no GUI application, or the system refuses).
bool set_text(const QString& text);
// The clipboard's plain text; "" when there is none.
QString text();

} // namespace platform::clipboard

#pragma once
// What the main window's tasks share when they talk to the user and the
// instrument: the message box as they all show it, the time-out of their
// commands and the exit status of a refused start.
#include "common/gib.h"
#include "common/types.h"

#include <QString>

namespace mainwin {

// Queries wait 200 ms (or the link's floor, when longer); sets wait the floor.
inline constexpr double kCommandTimeoutS = -0.2;
// The program ends with this status when the instrument or the user refuses
// to go on.
inline constexpr int kRefusedStatus = 1;

// The message box without title, in "Courier New" 8 to 36 points, without
// count-down; the index of the clicked button.
inline Integer show_message(const QString& text, const QString& buttons, Long style) {
    return gib::gmb_show(text, buttons, style, QString(), gib::kDefaultFont, 0, 8, 36);
}

} // namespace mainwin

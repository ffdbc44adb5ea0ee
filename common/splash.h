#pragma once
// The start-up splash: the program's name, version, description and pictures
// on a blue window, shown modally until its time has passed or the user
// presses Space or Esc. VRK-Shared / "Splash" / "Display-Time-ms" sets the
// time (default 3000, at most 10000); "-nologo" on the command line turns
// the splash off.
#include "common/types.h"

#include <QString>

namespace splash {

// time_ms: 0 takes the setting, a positive value is used as it is, a value
// below 0 shows nothing.
void show_splash(const QString& program_name, const QString& description,
                 const QString& device_picture, const QString& logo_picture, Long time_ms);

// The display time that a "Display-Time-ms" text gives: 0 (no splash) for
// text that is not numeric or below 0, at most 10000, else the value rounded.
Long display_time_from_setting(const QString& text);

// The stored values, read by the splash window.
QString splash_program_name();
QString splash_description();
QString splash_device_picture();
QString splash_logo_picture();
QString splash_app_path();
Long splash_time_ms();

} // namespace splash

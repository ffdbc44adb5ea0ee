#pragma once
// The front panel as a program sees it over the line: the keys ("KYA" to
// "KYN", answered "OK"), the shunt calibration signal ("ASA" off, "ASB"
// +CAL, "ASC" -CAL) and the two display lines ("L1", "L2").
//
// The display holds the instrument's own special characters, codes 1 to 7
// (1 the degree sign, 6 and 7 the superscripts two and three, 2 to 5 other
// marks), and follows the keys: View ("KYB") steps through three views,
// Menu ("KYA") opens a menu that Up and Down ("KYH", "KYJ") walk and Enter
// ("KYG") or Esc ("KYF") leave, and while the shunt signal is on the second
// line says so. Tests that set "L1" or "L2" themselves keep their text until
// the next key.
#include <QByteArray>

namespace sim {

class Instrument;

// The text the first display line starts with while a channel's calibration
// is not valid; the instrument shows it until the Reset key ("KYF") is
// pressed.
inline constexpr char kBadCalibration[] = "Bad CH Calib";

// Display line 1 or 2 as the instrument shows it at rest (the first view).
QByteArray resting_display_line(int line);

// Registers the key and shunt handlers: every key and shunt command answers
// "OK" and updates the display; Reset ("KYF") also takes a calibration
// warning off the display, which the other keys leave standing.
void install_front_panel_handlers(Instrument& instrument);

// Puts the calibration warning of a channel (1 to 3) on the display:
// "Bad CH Calib <n>".
void show_bad_calibration(Instrument& instrument, int channel);

} // namespace sim

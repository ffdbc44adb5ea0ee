#pragma once
// The front panel as a program sees it over the line: the keys ("KYA" to
// "KYN", answered "OK") and the two display lines ("L1", "L2").
#include <QByteArray>

namespace sim {

class Instrument;

// The text the first display line starts with while a channel's calibration
// is not valid; the instrument shows it until the Reset key ("KYF") is
// pressed.
inline constexpr char kBadCalibration[] = "Bad CH Calib";

// Display line 1 or 2 as the instrument shows it at rest.
QByteArray resting_display_line(int line);

// Registers the key handler: every key answers "OK"; Reset ("KYF") also
// takes a calibration warning off the display.
void install_front_panel_handlers(Instrument& instrument);

// Puts the calibration warning of a channel (1 to 3) on the display:
// "Bad CH Calib <n>".
void show_bad_calibration(Instrument& instrument, int channel);

} // namespace sim

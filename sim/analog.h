#pragma once
// The analog outputs where the instrument does more than keep a value.
#include <QByteArray>

namespace sim {

class Instrument;

// Registers the handlers of the analog outputs:
// - "AO": direct driving. "AOA<count>" and "AOB<count>" drive output 1 or 2
//   with a DAC count from 0 to 65535; "AOA-1", "AOB-1" end that for one
//   output and "AO-1" for both. "AOA" or "AOB" alone answers the count the
//   output is driven with, "-1" when it is not driven.
// - "AT1A".."AT2F": a DAC calibration point takes a number from 0 to 65535
//   (fractions allowed); anything else is refused.
void install_analog_handlers(Instrument& instrument);

// The count output 1 or 2 is driven with directly, as it was sent; "-1" when
// it is not driven.
QByteArray direct_drive(const Instrument& instrument, int output);

} // namespace sim

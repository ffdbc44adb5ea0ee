#pragma once
// The channel settings where the instrument does more than keep a value.
namespace sim {

class Instrument;

// Registers the handlers of the channel settings:
// - "UN1".."UN3": the unit name. A name of blanks only is a name too: "UN1 "
//   sets a blank name (answered " "), where any other value loses its
//   trailing blanks as usual; "UN1" alone queries.
void install_channel_settings_handlers(Instrument& instrument);

} // namespace sim

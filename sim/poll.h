#pragma once
// The instrument's live data readings that a polling program asks for.
namespace sim {

class Instrument;

// Registers the handlers of the data readings:
// - "DC1".."DC3": the present value of the channel, a number that drifts
//   slowly with time around a level of its own for each channel, within the
//   channel's full scale ("FS<n>"). An empty slot answers as its empty-slot
//   policy says; "DC0" and any value after the digit are refused.
void install_poll_handlers(Instrument& instrument);

} // namespace sim

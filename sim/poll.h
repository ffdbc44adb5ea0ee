#pragma once
// The instrument's live data readings that a polling program asks for.
namespace sim {

class Instrument;

// Registers the handlers of the data readings:
// - "DC1".."DC3": the present value of the channel, a number that drifts
//   slowly with time around a level of its own for each channel, within the
//   channel's full scale ("FS<n>"), less the channel's tare (0 until the
//   Tare key takes one, main_poll.h). An empty slot answers as its
//   empty-slot policy says; "DC0" and any value after the digit are
//   refused.
void install_poll_handlers(Instrument& instrument);

// A channel's reading at a moment as a fraction of its full scale (the
// level the "DC" reading and the data stream share), and its full scale
// ("FS<n>", 10000 when that is no usable number).
double reading_fraction(int channel, double now_ms);
double full_scale_of(const Instrument& instrument, int channel);
// The value channel 1 to 3 reads at a moment (monotonic milliseconds), its
// tare taken off: what "DC<n>" answers then, before its formatting.
double channel_reading(const Instrument& instrument, int channel, double now_ms);

} // namespace sim

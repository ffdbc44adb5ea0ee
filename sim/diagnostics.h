#pragma once
// What the instrument offers the maker's service functions:
// - "XZ0".."XZ3": raw A/D readings as 8 upper-case hex digits (32-bit two's
//   complement). "XZ0" answers channels 1 and 2 as "<raw1>,<raw2>", "XZ1" to
//   "XZ3" that channel alone. An empty slot answers as its empty-slot policy
//   says; a value after the digit is refused.
//   A channel's raw reading sits at 10, 40 or 70 % of full scale (channel 1,
//   2, 3) in its own counts: for an amplifier "CC<n>B" + level x "CC<n>D" /
//   "CC<n>C" (10000 counts a full scale when "CC<n>C" is 0), scaled by the
//   gain "GN<n>A" / 2048 for the amplifier and current modules; for counter
//   and frequency modules level x 10000. On top of it comes noise: a whole
//   number of counts from -a to +a (default a = 3), from a fixed pseudo-
//   random sequence, so a run of readings is the same every time.
// - "LB": the personality. The query answers "0" (the maker's) or "1"
//   (Brackmoor's); "LB" and a personality code switches to the personality
//   of that code and answers "OK"; any other value is refused.
#include <QByteArray>

namespace sim {

class Instrument;

// The codes the instrument knows out of the box.
inline constexpr char kMakerPersonalityCode[] = "3F1B7E05";
inline constexpr char kBrackmoorPersonalityCode[] = "B80E4D92";

void install_diagnostics_handlers(Instrument& instrument);

// The noise amplitude a in counts (0: every reading exactly on its level);
// the pseudo-random sequence starts again.
void set_raw_noise(Instrument& instrument, int counts);
// The raw reading of channel 1 to 3 without noise, as "XZ" would give it.
long long raw_level(const Instrument& instrument, int channel);
// Makes the instrument take another code (8 hex digits, either case) for
// personality 0 or 1.
void accept_personality_code(Instrument& instrument, const QByteArray& code, int personality);

} // namespace sim

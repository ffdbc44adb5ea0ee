#pragma once
// The readings of the main program's poll cycle, and the front-panel keys
// that change them.
#include <QByteArray>
#include <cstdint>

namespace sim {

class Instrument;

// Registers, on top of the data readings of poll.h and the keys of
// front_panel.h:
// - "EC0": the tick counter in upper-case hex without leading zeros (7812.5
//   ticks a second, an unsigned 32-bit count that wraps after 6.4 days; the
//   same counter as the sample stream's, stream.h), then the three channel
//   values as "DC1" to
//   "DC3" give them (an empty slot's entry is "?" by default, empty under
//   the Silence policy).
// - "DX0", "DN0", "DS0", "DH0", "DT0": the max, min, spread, held and tare
//   values of the three channels, joined by ",". Max and min follow the
//   values the instrument reads out ("EC0" and these) since the last Reset.
// - "ST0": the table's "ST0" when a test sets one, else each channel's
//   status in two hex digits: 0x04 while the limit data is above the high
//   limit "HL" (its magnitude with the absolute bit of "LC"), with 0x08 once
//   latched (LC bit 0x02); 0x01 below the low limit "LL", with 0x40 once
//   latched (LC 0x04); the limit data is what LC bits 4-6 name (current,
//   max, min, spread, held); 0x02 while the values are held; 0x80 while the
//   value is beyond full scale. "00" while nothing of that holds.
// - Keys: "KYD" (Tare, unless CK bit 0x01) takes the present reading as
//   the channel's tare, so it reads 0; "KYE" (Hold) holds the present
//   values and the next "KYE" lets go; "KYF" (Reset) starts max and min
//   again, clears latched limits and the hold, and the tare unless CK bit
//   0x02. Every key still answers "OK".
// "T?", "IO", "AS" and "FM" are values of the table ("T0"/"T1", "IO<hex>"
// and "ASA".."ASC" set them).
void install_main_poll_handlers(Instrument& instrument);

// "EC0" reads the tick counter as `ticks` at now_ms (monotonic
// milliseconds) and counts on from there; the sample stream keeps its own
// reading of the counter.
void set_tick_count(Instrument& instrument, uint32_t ticks, double now_ms);
// What "EC0" gives as the tick counter at now_ms.
uint32_t tick_count(Instrument& instrument, double now_ms);

// The table key that keeps a channel's tare (no command reaches it).
QByteArray tare_key(int channel);

} // namespace sim

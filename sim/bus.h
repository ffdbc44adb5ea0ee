#pragma once
// The readings an RS-485 bus monitor asks every instrument of its line for.
namespace sim {

class Instrument;

// Registers, on top of the data readings of poll.h:
// - "DC0": the three channel values at once, the replies of "DC1" to "DC3"
//   joined by "," (an empty slot's entry is what "DC<n>" answers there, "?"
//   by default, or empty under the Silence policy).
// The three channel status words "ST0" that a monitor also asks for are the
// main poll's (main_poll.h): the table's "ST0" when tests set it with
// set_value("ST0", ...), else the live status ("00,00,00" while the values
// are within their limits); a value after the digit is refused.
// The logic I/O word "IO" and the commands a monitor sends to all (T0, T1,
// KYD, KYE, KYF, ASA, ASB, ASC) are the instrument's own codes already. To
// make one instrument of a line fall silent and come back, add and remove
// Fault::silence({}, -1).only_id(letter).
void install_bus_handlers(Instrument& instrument);

} // namespace sim

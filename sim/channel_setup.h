#pragma once
// The calibration words where the instrument does more than keep a value.
namespace sim {

class Instrument;

// Registers the handlers of the calibration words:
// - "CF1".."CF3" on a calculation channel ("CAL..."): setting a word whose
//   formula code (bits 24-30) is one of the 26 built-in formulas also
//   replaces the channel's RPN string "@B" with that formula's own text
//   (canonical_rpn); code 26 (the channel's own string) and codes the
//   instrument does not know keep the string. Other channels just keep the
//   word.
void install_channel_setup_handlers(Instrument& instrument);

} // namespace sim

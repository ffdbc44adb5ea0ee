#pragma once
// The instrument's setting words that the logger's logic I/O set-up writes:
// the input-action and output-event rows of a channel, the pattern words and
// the state-machine bit of the system settings word.
//
// A stand-in, kept apart on purpose: these belong to the suite's shared
// library of setting words, and once that is in place the logger takes them
// from there and this file goes.
#include "common/types.h"

#include <QString>

namespace logic_io_words {

// Rows A to J of input actions and of output events, by index from 0.
inline constexpr Integer kRowsAtoJ = 10;
// Input-action row K, "Reset Counter", which only an up/down counter has
// (module type "UDC...").
inline constexpr Integer kCounterResetRow = 10;
bool has_counter_reset_row(const QString& type_code);
// Pattern words "SPA" to "SP`".
inline constexpr Integer kPatternWords = 32;
// Bit of the system settings word "SS" that runs the state machine.
inline constexpr Long kStateMachineBit = 0x2000;

// "IA" or "OE", the channel digit, the row letter and the word as exactly
// four upper-case hex digits: row_word("IA", 1, 10, 0x8000) is "IA1K8000".
QString row_word(const QString& code, Integer channel, Integer row, Long word);
// "SP", the pattern's letter and the word as four hex digits.
QString pattern_word(Integer pattern, Long word);
// "SS" and the word as four hex digits.
QString system_word(Long word);

} // namespace logic_io_words

#pragma once
// The commands of the logger's logic I/O set-up, built from the suite's
// setting words (words/): the input-action and output-event rows of a
// channel, the pattern words and the system settings word, each with its
// word as exactly four upper-case hex digits.
#include "common/types.h"

#include <QString>
#include <optional>

namespace logic_io_words {

// Rows A to J of input actions and of output events, by index from 0: the
// rows the set-up clears on every fitted channel.
inline constexpr Integer kRowsAtoJ = 10;
// Input-action row K, "Reset Counter", which only an up/down counter has.
inline constexpr Integer kCounterResetRow = 10;
bool has_counter_reset_row(const QString& type_code);

// "IA" or "OE", the channel digit, the row letter and the word:
// row_word("IA", 1, 10, 0x8000) is "IA1K8000".
QString row_word(const char* code, Integer channel, Integer row, Long word);
// "SP", the letter of pattern word `index` (0 to 31) and the word.
QString pattern_word(Integer index, Long word);
// "SS" and the word.
QString system_word(Long word);
// The word of a reply to the "SS" query: 1 to 4 hex digits, nothing else.
// Anything else (a stream line, a refusal, a longer number) is no word.
std::optional<Long> system_word_of(const QString& reply);

} // namespace logic_io_words

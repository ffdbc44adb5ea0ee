#pragma once
// Pure readers of the instrument's hex replies for the main window's
// reports: text that is not such a number gives no value and shows nothing,
// so that one bad reply never ends a report or a measurement.
#include "common/types.h"

#include <QString>
#include <optional>

namespace mainwin::hex_replies {

// Hex text whose value fits in 32 bits (leading zeros allowed), two's
// complement: 8 digits from 80000000 are negative.
std::optional<Long> parse_hex_long(const QString& text);
// Hex text of any length as a 16-bit two's-complement number (its low 16 bits).
std::optional<Integer> parse_hex_int16(const QString& text);
// Pairs of hex digits from the start (a final single digit is ignored):
// codes 32 to 126 become their characters; any other code becomes "?" when
// show_bad is set, else decoding stops there. Nothing when any pair is not
// hex.
std::optional<QString> parse_hex_text(const QString& hex, bool show_bad);

} // namespace mainwin::hex_replies

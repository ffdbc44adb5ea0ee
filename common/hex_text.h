#pragma once
// The hexadecimal texts the instrument speaks, as a pure codec: numbers,
// float bit patterns and character codes to fixed-width upper-case hex, and
// hex text of either case back. The readers give no value for text that is
// not such a number and never show anything; the link's fatal readers
// (link/hexstr.h) are built on them.
#include "common/types.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace hex_text {

// True when the text is not empty and every character is a hex digit.
bool is_hex_text(const QString& text);

// Hex text whose value fits in 32 bits (leading zeros allowed), two's
// complement.
std::optional<Long> parse_hex_long(const QString& text);
// Hex text of 1 to 8 digits, the instrument's 32-bit words (tick counters,
// status and logic I/O words); longer text is no such word even when its
// value would fit.
std::optional<uint32_t> parse_hex_word(const QString& text);
// Hex text of any length as a 16-bit two's-complement number (its low 16 bits).
std::optional<Integer> parse_hex_int16(const QString& text);
// Hex text of value 0 to FF.
std::optional<Byte> parse_hex_byte(const QString& text);
// The float of the bit pattern in the first 8 characters ("00000000" gives 0).
// A pattern with all exponent bits set gives the infinity or NaN it stands for.
std::optional<Single> parse_hex_single(const QString& text);
// Decodes pairs of hex digits from the start (a final single digit is
// ignored): codes 32 to 126 become their characters; any other code becomes
// "?" when show_bad is set, else decoding stops there. Nothing when a pair
// read before that point is not hex.
std::optional<QString> parse_hex_text(const QString& hex, bool show_bad);

// Upper-case hex of the value (a negative one as 8 digits of two's
// complement): its rightmost `digits` digits, or left-padded with "0" to
// `digits` (by at most 16 zeros). "" for digits <= 0.
QString long_to_hex(Long value, Integer digits);
// The 8-digit IEEE 754 bit pattern of the value; "00000000" for either zero.
// Infinities and NaN give their own patterns.
QString single_to_hex(Single value);
// For each position 1 to count: the separator, then the two-digit Latin-1 code
// of the character there ("3F" for a character outside Latin-1), or "00"
// past the end of the text.
QString text_to_hex(const QString& text, Integer count, const QString& separator);

} // namespace hex_text

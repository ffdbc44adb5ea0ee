#pragma once
// Conversions between numbers, floats and text and the hexadecimal texts the
// instrument speaks: fixed-width upper-case hex out, either case in.
//
// Two kinds of readers: the pure parsers (parse_hex_*) give no value for
// text that is not such a number and never show anything, for callers that
// must go on after one bad value (a poll, a report, a conversion); the
// fatal readers (hex_to_*) treat such text as a fatal fault: the standard
// message box shows the offending text and the program ends.
#include "common/types.h"

#include <QString>
#include <optional>

namespace hexstr {

// True when the text is not empty and every character is a hex digit.
bool is_hex_text(const QString& text);

// ---- Pure parsers ----------------------------------------------------------------

// Hex text whose value fits in 32 bits (leading zeros allowed), two's
// complement.
std::optional<Long> parse_hex_long(const QString& text);
// Hex text of any length as a 16-bit two's-complement number (its low 16 bits).
std::optional<Integer> parse_hex_int16(const QString& text);
// Hex text of value 0 to FF.
std::optional<Byte> parse_hex_byte(const QString& text);
// The float of the bit pattern in the first 8 characters ("00000000" gives 0).
std::optional<Single> parse_hex_single(const QString& text);
// The characters of the hex pairs, as hex_to_text decodes them; nothing when
// a pair is not hex.
std::optional<QString> parse_hex_text(const QString& hex, bool show_bad);

// ---- Fatal readers -----------------------------------------------------------------

// The value of hex text whose value fits in 32 bits, two's complement (8
// digits from 80000000 are negative). Other text, "" included, is fatal.
Long hex_to_long(const QString& text);
// The value as a 16-bit two's-complement number (8000 to FFFF negative). Of a
// longer value only the low 16 bits count. Text that is not hex is fatal.
Integer hex_to_int16(const QString& text);
// The value of hex text from 0 to FF. Other text is fatal.
Byte hex_to_byte(const QString& text);

// Upper-case hex of the value (a negative one as 8 digits of two's
// complement): its rightmost `digits` digits, or left-padded with "0" to
// `digits` (by at most 16 zeros). "" for digits <= 0.
QString long_to_hex(Long value, Integer digits);

// The 8-digit IEEE 754 bit pattern of the value; "00000000" for either zero.
// Infinities and NaN give their own patterns.
QString single_to_hex(Single value);
// The float whose bit pattern the first 8 characters give; the exact inverse
// of single_to_hex. A pattern with all exponent bits set gives the infinity
// or NaN it stands for.
Single hex_to_single(const QString& text);

// For each position 1 to count: the separator, then the two-digit Latin-1 code
// of the character there ("3F" for a character outside Latin-1), or "00"
// past the end of the text.
QString text_to_hex(const QString& text, Integer count, const QString& separator);
// Decodes pairs of hex digits from the start (a final single digit is
// ignored): codes 32 to 126 become their characters; any other code becomes
// "?" when show_bad is set, else decoding stops there. A pair that is not hex
// is fatal.
QString hex_to_text(const QString& hex, bool show_bad);

// The module's flag; no conversion depends on it.
void set_hexstr_flag(bool flag);

} // namespace hexstr

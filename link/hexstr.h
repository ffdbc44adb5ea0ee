#pragma once
// Conversions between numbers, floats and text and the hexadecimal texts the
// instrument speaks: fixed-width upper-case hex out, either case in.
//
// Two kinds of readers: the pure parsers (parse_hex_*, the shared codec of
// common/hex_text.h) give no value for text that is not such a number and
// never show anything, for callers that must go on after one bad value (a
// poll, a report, a conversion); the fatal readers (hex_to_*) treat such
// text as a fatal fault: the standard message box shows the offending text
// and the program ends.
#include "common/hex_text.h"
#include "common/types.h"

#include <QString>
#include <optional>

namespace hexstr {

// ---- Pure parsers and formatters (common/hex_text.h) -------------------------------

using hex_text::is_hex_text;
using hex_text::long_to_hex;
using hex_text::parse_hex_byte;
using hex_text::parse_hex_int16;
using hex_text::parse_hex_long;
using hex_text::parse_hex_single;
using hex_text::parse_hex_text;
using hex_text::single_to_hex;
using hex_text::text_to_hex;

// ---- Fatal readers -----------------------------------------------------------------

// The value of hex text whose value fits in 32 bits, two's complement (8
// digits from 80000000 are negative). Other text, "" included, is fatal.
Long hex_to_long(const QString& text);
// The value as a 16-bit two's-complement number (8000 to FFFF negative). Of a
// longer value only the low 16 bits count. Text that is not hex is fatal.
Integer hex_to_int16(const QString& text);
// The value of hex text from 0 to FF. Other text is fatal.
Byte hex_to_byte(const QString& text);

// The float whose bit pattern the first 8 characters give; the exact inverse
// of single_to_hex. A pattern with all exponent bits set gives the infinity
// or NaN it stands for.
Single hex_to_single(const QString& text);

// Decodes pairs of hex digits from the start (a final single digit is
// ignored): codes 32 to 126 become their characters; any other code becomes
// "?" when show_bad is set, else decoding stops there. A pair that is not hex
// is fatal.
QString hex_to_text(const QString& hex, bool show_bad);

// The module's flag; no conversion depends on it.
void set_hexstr_flag(bool flag);

} // namespace hexstr

// Fuzzes the pure hex codec on any text: its readers of numbers, floats and
// hex-coded text, and the RPN string's decoding in words/ built on it.
//
// Invariants: nothing ends the program or fails; a number read is written
// back by the codec's formatter as hex that reads as the same number; every
// reader agrees with the others on what is hex text; a float read has the
// bit pattern of its first eight characters; the RPN decoding agrees with
// the codec's, and a decoding that shows bad codes gives a character a pair.
#include "common/hex_text.h"
#include "common/tolz_text.h"
#include "fuzz/fuzz_input.h"
#include "words/calc.h"

#include <bit>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool hex = hex_text::is_hex_text(text);
    const auto l = hex_text::parse_hex_long(text);
    const auto i16 = hex_text::parse_hex_int16(text);
    const auto b = hex_text::parse_hex_byte(text);
    if (l && !hex) fuzz::fail("long of no hex", text);
    if (i16.has_value() != hex) fuzz::fail("int16 and hex text", text);
    if (l) {
        if (hex_text::parse_hex_long(hex_text::long_to_hex(*l, 8)) != l)
            fuzz::fail("long back", text);
        if (*i16 != static_cast<Integer>(static_cast<uint16_t>(*l & 0xFFFF)))
            fuzz::fail("int16 of long", text);
    }
    if (b && (!l || *l != *b)) fuzz::fail("byte of long", text);
    if (const auto s = hex_text::parse_hex_single(text)) {
        const auto bits = hex_text::parse_hex_long(text.left(8));
        if (text != QLatin1String("00000000") &&
            (!bits || std::bit_cast<uint32_t>(*s) != static_cast<uint32_t>(*bits)))
            fuzz::fail("single bits", text);
        // Either zero is written as "00000000".
        const auto back = hex_text::parse_hex_single(hex_text::single_to_hex(*s));
        if (*s != 0 && (!back || std::bit_cast<uint32_t>(*back) != std::bit_cast<uint32_t>(*s)))
            fuzz::fail("single back", text);
    }
    const auto decoded = hex_text::parse_hex_text(text, false);
    const auto rpn = words::calc::rpn_from_wire(text);
    if (decoded.has_value() != rpn.has_value() ||
        (decoded && words::calc::rpn_from_decoded(*decoded) != *rpn))
        fuzz::fail("the two hex text decoders", text);
    if (const auto shown = hex_text::parse_hex_text(text, true)) {
        if (shown->size() != text.size() / 2) fuzz::fail("a character per pair", text);
        if (!tolz::is_printable_ascii(*shown)) fuzz::fail("shown text", text);
    }
    return 0;
}

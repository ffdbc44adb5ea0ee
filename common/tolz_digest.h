#pragma once
// The text digest: four 32-bit cyclic redundancy checks of a text, computed
// most significant bit first, shown as 32 upper-case hexadecimal digits. The
// edit-menu lock and the technician mode store and compare only digests, and
// every program of the suite must compute the same digest for the same text.
#include "common/types.h"

#include <QString>
#include <array>

namespace tolz {

// The four polynomials, in digest order. The first is the IEEE 802.3
// generator; the other three are fixed for the whole suite (digests stored by
// one program are compared by the others), so they never change.
inline constexpr std::array<uint32_t, 4> kDigestPolynomials = {
    0x04C11DB7u, // IEEE 802.3
    0x1EDC6F41u, // Castagnoli
    0x741B8CD7u, // Koopman
    0x32583499u,
};

// The value as 8 upper-case hexadecimal digits; a negative value gives its
// 32-bit two's complement.
QString hex8_text(Long value);
// The low 8 bits of code moved to bits 24 to 31, the rest 0.
Long byte_to_top(Long code);
// The value shifted left by one bit within 32 bits (bit 31 falls out).
Long shift_left1(Long value);
// The check of the text's bytes in the ANSI code page (tolz::ansi_code), from start, without
// reflection and without a final Xor.
Long crc32_msb_first(const QString& text, Long start, Long polynomial);
// 32 upper-case hexadecimal digits: one check per polynomial, joined.
QString text_digest(const QString& text);

} // namespace tolz

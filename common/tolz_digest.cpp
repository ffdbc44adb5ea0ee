/*
 * Runs one bitwise check per polynomial over the whole text, each starting from 0, and joins the
 * results as hexadecimal text. Shifts and masks work on the unsigned form, so a set bit 31 is
 * plain data, not a sign.
 */
#include "common/tolz_digest.h"

#include "common/tolz_text.h"

namespace tolz {
namespace {
uint32_t bits_of(Long v) {
    return static_cast<uint32_t>(v);
}
Long long_of(uint32_t v) {
    return static_cast<Long>(v);
} // modular since C++20
} // namespace

QString hex8_text(Long value) {
    return QStringLiteral("%1").arg(bits_of(value), 8, 16, QLatin1Char('0')).toUpper();
}

Long byte_to_top(Long code) {
    return long_of((bits_of(code) & 0xFFu) << 24);
}

Long shift_left1(Long value) {
    return long_of(bits_of(value) << 1);
}

Long crc32_msb_first(const QString& text, Long start, Long polynomial) {
    // Each character's code in the ANSI code page; one it lacks counts as "?".
    Long crc = start;
    for (const QChar ch : text) {
        crc ^= byte_to_top(ansi_code(ch));
        for (int bit = 0; bit < 8; ++bit) {
            // Read before the shift, which drops bit 31. From 0, the byte 0x01 gets there after
            // seven shifts, so the eighth leaves exactly the polynomial.
            const bool top = (bits_of(crc) & 0x80000000u) != 0;
            crc = shift_left1(crc);
            if (top) crc ^= polynomial;
        }
    }
    return crc;
}

QString text_digest(const QString& text) {
    QString digest;
    for (const uint32_t p : kDigestPolynomials)
        digest += hex8_text(crc32_msb_first(text, 0, long_of(p)));
    return digest;
}

} // namespace tolz

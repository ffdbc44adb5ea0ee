#include "common/hex_text.h"

#include <bit>
#include <cstdint>

namespace hex_text {

namespace {

int digit_value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Hex text read digit by digit. `low` keeps the low 32 bits whatever the
// length; `fits32` tells whether the whole value does (leading zeros allowed).
struct Parsed {
    bool hex = false;
    bool fits32 = false;
    uint32_t low = 0;
};

Parsed parse(const QString& text) {
    Parsed p;
    if (text.isEmpty()) return p;
    int significant = 0;
    for (QChar c : text) {
        const int d = digit_value(c);
        if (d < 0) return p;
        if (significant > 0 || d != 0) ++significant;
        p.low = (p.low << 4) | static_cast<uint32_t>(d);
    }
    p.hex = true;
    p.fits32 = significant <= 8;
    return p;
}

QString two_digits(unsigned code) {
    return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

bool is_hex_text(const QString& text) {
    return parse(text).hex;
}

std::optional<Long> parse_hex_long(const QString& text) {
    const Parsed p = parse(text);
    if (!p.hex || !p.fits32) return std::nullopt;
    return static_cast<Long>(p.low);
}

std::optional<uint32_t> parse_hex_word(const QString& text) {
    if (text.size() > 8) return std::nullopt;
    const std::optional<Long> v = parse_hex_long(text);
    if (!v) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

std::optional<Integer> parse_hex_int16(const QString& text) {
    const Parsed p = parse(text);
    if (!p.hex) return std::nullopt;
    return static_cast<Integer>(static_cast<uint16_t>(p.low & 0xFFFFu));
}

std::optional<Byte> parse_hex_byte(const QString& text) {
    const Parsed p = parse(text);
    if (!p.hex || !p.fits32 || p.low > 0xFFu) return std::nullopt;
    return static_cast<Byte>(p.low);
}

std::optional<Single> parse_hex_single(const QString& text) {
    if (text == QLatin1String("00000000")) return Single(0);
    const std::optional<Long> bits = parse_hex_long(text.left(8));
    if (!bits) return std::nullopt;
    return std::bit_cast<Single>(static_cast<uint32_t>(*bits));
}

std::optional<QString> parse_hex_text(const QString& hex, bool show_bad) {
    QString out;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const std::optional<Byte> code = parse_hex_byte(hex.mid(i, 2));
        if (!code) return std::nullopt;
        if (*code >= 32 && *code <= 126)
            out += QChar(static_cast<char16_t>(*code));
        else if (show_bad)
            out += QLatin1Char('?');
        else
            break;
    }
    return out;
}

QString long_to_hex(Long value, Integer digits) {
    if (digits <= 0) return QString();
    const QString h = QString::number(static_cast<uint32_t>(value), 16).toUpper();
    if (h.size() >= digits) return h.right(digits);
    const qsizetype zeros = qMin<qsizetype>(digits - h.size(), 16);
    return QString(zeros, QLatin1Char('0')) + h;
}

QString single_to_hex(Single value) {
    if (value == 0) return QStringLiteral("00000000");
    return long_to_hex(static_cast<Long>(std::bit_cast<uint32_t>(value)), 8);
}

QString text_to_hex(const QString& text, Integer count, const QString& separator) {
    QString out;
    for (qsizetype i = 0; i < count; ++i) {
        out += separator;
        if (i < text.size()) {
            const char16_t u = text.at(i).unicode();
            out += two_digits(u <= 0xFF ? u : u'?');
        } else {
            out += QLatin1String("00");
        }
    }
    return out;
}

} // namespace hex_text

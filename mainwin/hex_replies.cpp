#include "mainwin/hex_replies.h"

#include "link/hexstr.h"

namespace mainwin::hex_replies {
namespace {

// Hex digits after the leading zeros.
qsizetype significant_digits(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'0')
        ++i;
    return text.size() - i;
}

} // namespace

// The link's readers are fatal only for text that is not such a number, so
// each is called once the text has passed the same test.

std::optional<Long> parse_hex_long(const QString& text) {
    if (!hexstr::is_hex_text(text) || significant_digits(text) > 8) return std::nullopt;
    return hexstr::hex_to_long(text);
}

std::optional<Integer> parse_hex_int16(const QString& text) {
    if (!hexstr::is_hex_text(text)) return std::nullopt;
    return hexstr::hex_to_int16(text);
}

std::optional<QString> parse_hex_text(const QString& hex, bool show_bad) {
    // Every pair is checked, also those after a code that ends the text.
    const QString pairs = hex.left(hex.size() - hex.size() % 2);
    if (pairs.isEmpty()) return QString();
    if (!hexstr::is_hex_text(pairs)) return std::nullopt;
    return hexstr::hex_to_text(pairs, show_bad);
}

} // namespace mainwin::hex_replies

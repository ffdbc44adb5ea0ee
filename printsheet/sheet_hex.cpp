/*
 * Tests that a text is hex before decoding it to a number or to characters.
 */
#include "printsheet/sheet_hex.h"

#include "link/hexstr.h"
#include "words/calc.h"

namespace printsheet {

std::optional<Long> hex_value(const QString& text) {
    if (!hexstr::is_hex_text(text)) return std::nullopt;
    qsizetype first = 0;
    // Leading zeros do not count: "0000005000" has 4 significant digits and passes, "100000000"
    // has 9 and does not.
    while (first < text.size() - 1 && text[first] == u'0')
        ++first;
    if (text.size() - first > 8) return std::nullopt;
    return hexstr::hex_to_long(text);
}

std::optional<QString> hexstr_text(const QString& text) {
    if (!hexstr::is_hex_text(text)) return std::nullopt;
    return words::calc::rpn_from_decoded(hexstr::hex_to_text(text, false));
}

} // namespace printsheet

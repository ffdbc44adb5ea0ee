/*
 * Builds the set-up commands as a code, an optional channel and row letter, and fixed-width hex,
 * and reads a system word back from a reply. Only the row test looks at the channel type.
 */
#include "utilities/savedata/logic_io_words.h"

#include "link/hexstr.h"
#include "words/io.h"
#include "words/sp.h"
#include "words/ss.h"

namespace logic_io_words {

bool has_counter_reset_row(const QString& type_code) {
    // Rows count from 0, so index 10 exists only where the type has at least 11 rows.
    return words::io::input_action_rows(type_code.left(3)) > kCounterResetRow;
}

QString row_word(const char* code, Integer channel, Integer row, Long word) {
    return QLatin1String(code) + QString::number(channel) + words::io::row_letter(row) +
           hexstr::long_to_hex(word, words::io::kRowDigits);
}

QString pattern_word(Integer index, Long word) {
    return words::sp::word_code(index) + hexstr::long_to_hex(word, words::sp::kSpDigits);
}

QString system_word(Long word) {
    return QLatin1String(words::ss::kSs) + hexstr::long_to_hex(word, words::ss::kSsDigits);
}

std::optional<Long> system_word_of(const QString& reply) {
    // Checked before parsing, so a longer hex number is refused instead of being taken as a word.
    if (reply.size() > words::ss::kSsDigits) return std::nullopt;
    return hexstr::parse_hex_long(reply);
}

} // namespace logic_io_words

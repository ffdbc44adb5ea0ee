#include "utilities/savedata/logic_io_words.h"

#include "common/tolz_text.h"
#include "link/hexstr.h"

namespace logic_io_words {

bool has_counter_reset_row(const QString& type_code) {
    return type_code.startsWith(QLatin1String("UDC"));
}

QString row_word(const QString& code, Integer channel, Integer row, Long word) {
    return code + QString::number(channel) + tolz::index_letter(row) + hexstr::long_to_hex(word, 4);
}

QString pattern_word(Integer pattern, Long word) {
    return QStringLiteral("SP") + tolz::index_letter(pattern) + hexstr::long_to_hex(word, 4);
}

QString system_word(Long word) {
    return QStringLiteral("SS") + hexstr::long_to_hex(word, 4);
}

} // namespace logic_io_words

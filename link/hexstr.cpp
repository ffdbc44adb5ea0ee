/*
 * Converts hex text for callers that cannot go on without a value. The readers try the matching
 * pure parser first and return what it gives. When it gives nothing, the offending text goes into
 * a message box and the program ends through one shared helper.
 */
#include "link/hexstr.h"

#include "common/end_program.h"
#include "platform/prompter.h"

#include <bit>
#include <cstdint>

namespace hexstr {

namespace {

bool module_flag = false;

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Never returns, so the readers need no value after calling it. The message is shown first, then
// the program ends with code 1.
[[noreturn]] void fatal(const QString& message) {
    platform::prompter().message_box(
        {message, QString(), platform::MsgButtons::Ok, platform::MsgIcon::None});
    tolz::end_program_now(1);
}

} // namespace

Long hex_to_long(const QString& text) {
    if (const std::optional<Long> v = parse_hex_long(text)) return *v;
    const QString crlf = QStringLiteral("\r\n");
    // The length and the character codes reveal what the quoted text may hide, such as a trailing
    // CR. The count is passed as an Integer, hence the cap at INT16_MAX.
    fatal(QStringLiteral("Bad 32-bit Hex Number:") + quoted(text) + crlf +
          QStringLiteral("(Length=") + QString::number(text.size()) + QLatin1Char(':') +
          text_to_hex(text, static_cast<Integer>(qMin<qsizetype>(text.size(), INT16_MAX)),
                      QStringLiteral(" ")) +
          QLatin1Char(')') + crlf);
}

Integer hex_to_int16(const QString& text) {
    if (const std::optional<Integer> v = parse_hex_int16(text)) return *v;
    fatal(QStringLiteral("Bad 16-bit Integer Hex Number:") + quoted(text));
}

Byte hex_to_byte(const QString& text) {
    if (const std::optional<Byte> v = parse_hex_byte(text)) return *v;
    fatal(QStringLiteral("Bad 8-bit Integer Hex Number:") + quoted(text));
}

// The bits are reinterpreted, not converted: 3F800000 gives 1.0, not 1065353216.
Single hex_to_single(const QString& text) {
    if (const std::optional<Single> v = parse_hex_single(text)) return *v;
    // Not a pattern: the 32-bit reader's fatal box.
    return std::bit_cast<Single>(static_cast<uint32_t>(hex_to_long(text.left(8))));
}

QString hex_to_text(const QString& hex, bool show_bad) {
    if (const std::optional<QString> v = parse_hex_text(hex, show_bad)) return *v;
    // The first pair that is not hex is the fatal one.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        hex_to_byte(hex.mid(i, 2));
    return QString();
}

void set_hexstr_flag(bool flag) {
    module_flag = flag;
}

} // namespace hexstr

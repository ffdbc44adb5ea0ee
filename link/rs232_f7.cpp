/*
 * Turns what a technician types into instrument commands and shows the replies. The message is
 * split at "|", and each piece goes through macro expansion, the link and the decoding of its
 * reply before the next one is sent. The Decode value left beside the expanded command ties a
 * macro to the reading of its reply. Row 0 of the dialog carries the state between rounds, its
 * text being the message and its comment the results.
 */
#include "link/rs232_f7.h"

#include "common/numz.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/rs232.h"
#include "link/user_input.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <vector>

namespace rs232_f7 {
namespace {

constexpr double kReplyTimeoutMs = 1000;
constexpr size_t kMaxCommands = 100;
const QString kQuote = QStringLiteral("\"");

struct Macro {
    QLatin1String name;
    Decode decode;
};
const Macro kMacros[] = {
    {QLatin1String("hi("), Decode::Int16},
    {QLatin1String("hl("), Decode::Long},
    {QLatin1String("hf("), Decode::Single},
};

// Rounded halves to even and held inside the 32-bit range.
Long to_long(double x) {
    const double r = tolz::round_half_even(x);
    // The limits are tested before the cast because converting a double outside the target range
    // to an integer is undefined in C++; 3e9 comes out as 2147483647.
    if (r <= static_cast<double>(std::numeric_limits<Long>::min()))
        return std::numeric_limits<Long>::min();
    if (r >= static_cast<double>(std::numeric_limits<Long>::max()))
        return std::numeric_limits<Long>::max();
    return static_cast<Long>(r);
}

// Beyond the single range the value becomes the infinity of its sign.
Single to_single(double x) {
    constexpr double top = std::numeric_limits<Single>::max();
    if (x > top) return std::numeric_limits<Single>::infinity();
    if (x < -top) return -std::numeric_limits<Single>::infinity();
    return static_cast<Single>(x);
}

QString macro_hex(Decode kind, double value) {
    switch (kind) {
    case Decode::Int16:
        return hexstr::long_to_hex(to_long(value), 4);
    case Decode::Long:
        return hexstr::long_to_hex(to_long(value), 8);
    case Decode::Single:
        return hexstr::single_to_hex(to_single(value));
    case Decode::None:
        break;
    }
    return QString();
}

// Leading zeros do not count: "000012345678" has 12 characters but 8 significant ones and passes,
// while "123456789" has 9 and fails.
bool fits_32_bits(const QString& hex) {
    qsizetype i = 0;
    while (i < hex.size() && hex[i] == u'0')
        ++i;
    return hex.size() - i <= 8;
}

} // namespace

std::optional<double> numeric_argument(const QString& text) {
    QString t = text;
    while (!t.isEmpty() && t.front() == u' ')
        t.remove(0, 1);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    if (t.size() >= 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h')) {
        const QString digits = t.mid(2);
        if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
        const std::optional<Long> v = hexstr::parse_hex_long(digits);
        if (!v) return std::nullopt;
        // The number of digits typed picks the width, so leading zeros matter: "&HFFFF" is -1, but
        // "&H0FFFF" has five digits and is 65535.
        if (digits.size() <= 4)
            return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(*v)));
        return static_cast<double>(*v);
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // 1e999 fits the pattern but overflows a double, and is refused here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Each macro gets one pass over the text that the passes before it left. A numeric argument is
// replaced in place by its hex digits; other text sets the decode, which a later pass can
// overwrite.
ConsoleCommand expand_macros(const QString& command) {
    ConsoleCommand out{command, Decode::None};
    for (const Macro& m : kMacros) {
        const qsizetype at = out.command.indexOf(m.name);
        if (at < 0) continue;
        const qsizetype open_end = at + m.name.size();
        const qsizetype close = out.command.indexOf(u')', open_end);
        if (close < 0) continue;
        const QString argument = out.command.mid(open_end, close - open_end);
        // Empty brackets just vanish: "ABhi()C" becomes "ABC", and the decode stays as it was.
        if (argument.isEmpty()) {
            out.command = out.command.left(at) + out.command.mid(close + 1);
        } else if (const auto value = numeric_argument(argument)) {
            out.command =
                out.command.left(at) + macro_hex(m.decode, *value) + out.command.mid(close + 1);
        } else {
            // The argument becomes the whole command, so text around the macro is dropped:
            // "Xhl(TY1)Y" sends "TY1" and has the reply decoded as a Long.
            out.decode = m.decode;
            out.command = argument;
        }
    }
    return out;
}

QString decoded_reply(Decode decode, const QString& reply) {
    QString value;
    switch (decode) {
    case Decode::None:
        return QString();
    case Decode::Int16:
        value = hexstr::is_hex_text(reply) ? QString::number(hexstr::hex_to_int16(reply))
                                           : QStringLiteral(" not hex");
        break;
    case Decode::Long:
        if (!hexstr::is_hex_text(reply))
            value = QStringLiteral(" not hex");
        else if (!fits_32_bits(reply))
            value = QStringLiteral(" not 32-bit hex");
        else
            value = QString::number(hexstr::hex_to_long(reply));
        break;
    case Decode::Single:
        value = hexstr::is_hex_text(reply.left(8)) ? tolz::single_text(hexstr::hex_to_single(reply))
                                                   : QStringLiteral(" not hex");
        break;
    }
    return QStringLiteral(" (==") + value + u')';
}

QString result_line(const QString& command, const QString& reply, const QString& decoded) {
    return kQuote + command + kQuote + QStringLiteral(" -> ") + kQuote + reply + kQuote +
           QStringLiteral(" LEN=") + QString::number(reply.size()) + decoded;
}

void send_message_console() {
    if (!vrk_mode::tech_bit2_set() && !vrk_mode::tech_bit3_set()) return;
    const QString bar = QStringLiteral("|");
    if (!user_input::setup_input_dialog(bar, QStringLiteral("Input Message"), QString(),
                                        QStringLiteral("Send Message"), QStringLiteral(" "),
                                        QStringLiteral("Send|Exit")))
        return;
    for (;;) {
        QString message;
        user_input::input_text(0, message);
        // Accepting an empty message leaves the console, just as Exit does.
        if (message.isEmpty()) return;
        std::vector<QString> commands(kMaxCommands + 1);
        const Integer n = tolz::split_into(message, bar, commands);
        QString results;
        for (Integer i = 0; i < n; ++i) {
            const ConsoleCommand c = expand_macros(commands[static_cast<size_t>(i)]);
            const QString reply = rs232::transact(c.command, kReplyTimeoutMs);
            const QString decoded = decoded_reply(c.decode, reply);
            if (i > 0) results += QStringLiteral("\r\n");
            results += result_line(c.command, reply, decoded);
            tolz::debug_trace(QStringLiteral("SENT") + kQuote + c.command + kQuote +
                                  QStringLiteral("   GOT") + kQuote + reply + kQuote + decoded,
                              false);
            // An "ID5" answered with "OK" makes "5" the prefix at once, so that the commands still
            // to come in the same message already go out under it.
            if (c.command.size() == 3 && c.command.startsWith(QLatin1String("ID")) &&
                reply == QLatin1String("OK")) {
                rs232::set_id_prefix(c.command.mid(2, 1));
                tolz::pause_ms(0);
            }
        }
        // The results replace those of the round before. The row's text is not touched, so the
        // message stands ready to be changed or sent again.
        user_input::set_input_comment(0, results);
        if (!user_input::show_input_dialog_again()) return;
    }
}

} // namespace rs232_f7

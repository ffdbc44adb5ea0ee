/*
 * Turns text going to and coming from the instrument into usable form: it reduces commands to
 * their permitted characters, puts channel digits into them, maps type codes to descriptions,
 * checks an identity reply and works out a display step. The functions keep no state and can be
 * called in any order. Only channel_caption_for builds on another one, taking its wording from
 * module_description. identity_error reports through its return text, where empty means success,
 * and fills version only then.
 */
#include "link/zorp_words.h"

#include "common/tolz_text.h"

#include <cmath>

namespace modelzorp {
namespace {
// Compares plain code units, so accented letters and digits of other scripts fail, as do TAB, CR
// and LF.
bool in_alphabet(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z') return true;
    if (u >= '[' && u <= '`') // [ \ ] ^ _ and the grave accent
        return true;
    if (u >= 'a' && u <= 'z') return true;
    if (u >= '0' && u <= '9') return true;
    return QStringLiteral("#@&.%^-+/*_ ").contains(c);
}
} // namespace

QString filter_command(const QString& text) {
    const qsizetype tab = text.indexOf(u'\t');
    const QString head = tab < 0 ? text : text.left(tab);
    QString out;
    out.reserve(text.size());
    for (QChar c : head)
        if (in_alphabet(c)) out += c;
    // The tail is copied as it is, later TABs and control characters included: "a:b", TAB, "c:d"
    // gives "abc:d".
    if (tab >= 0) out += text.mid(tab + 1);
    return out;
}

QString module_description(const QString& type_code) {
    const QString f = type_code.left(3);
    if (f == QLatin1String("ACU")) return QStringLiteral("AC Strain Gage Amplifier");
    if (f == QLatin1String("DCS")) return QStringLiteral("DC Strain Gage Amplifier");
    if (f == QLatin1String("DCV")) return QStringLiteral("DC Voltage Amplifier");
    if (f == QLatin1String("CTU")) return QStringLiteral("Frequency Input Module");
    if (f == QLatin1String("UDC")) return QStringLiteral("Up/Down Counter Module");
    if (f == QLatin1String("DCI")) return QStringLiteral("DC Current Amplifier");
    if (f == QLatin1String("CAL")) return QStringLiteral("Calculation");
    return QStringLiteral("Unknown Model Id");
}

QString channel_caption_for(const QString& prefix, Integer channel, const QString& type_code) {
    const QString desc = module_description(type_code);
    QString caption =
        prefix + QStringLiteral(" CH") + QString::number(channel) + QStringLiteral(": ") + desc;
    const QString f = type_code.left(3);
    // The literal must stay equal to module_description's last return, or unknown types would gain
    // a model suffix.
    if (f != QLatin1String("CAL") && desc != QLatin1String("Unknown Model Id"))
        caption += QStringLiteral(" (Model ") + type_code + u')';
    return caption;
}

QString identity_error(const QString& reply, QString& version) {
    version.clear();
    if (reply.isEmpty())
        return QStringLiteral("No reply from Zor+.\r\nCheck power, serial cables,\r\n"
                              "   and Comm options on the Zor+");
    if (reply.size() < 15)
        return QStringLiteral("Bad Version String Length (") + QString::number(reply.size()) +
               QStringLiteral(") for a Zor+");
    QString error;
    // From the 7th character: the model digits, stopping at the last
    // character at the latest.
    qsizetype i = 6;
    // The length check above guarantees that index 6 exists, and stopping at the last character
    // keeps reply[i] valid after the loop. isDigit also accepts digits of other scripts, hence the
    // limit of 128. Six characters followed by "123+ v1.05" give version "1.05".
    while (i < reply.size() - 1 && reply[i].isDigit() && reply[i].unicode() < 128)
        ++i;
    if (reply[i] != u'+') {
        error = QStringLiteral("A Zor and not a Zor+?\r\n"
                               "   This software only works with Zor+ displays");
    } else {
        ++i;
        if (i < reply.size() && reply[i] == u' ') ++i;
        if (i >= reply.size() || reply[i] != u'v') {
            error = QStringLiteral("'v' not found after '+'");
        } else {
            const QString after = reply.mid(i + 1);
            if (!tolz::to_double_dot(after.left(4)))
                error = QStringLiteral("Version Number not found");
            else
                version = after.trimmed();
        }
    }
    if (error.isEmpty()) return QString();
    return QStringLiteral("Bad Version String:") + reply + QStringLiteral("\r\n   ") + error;
}

// With value 300, digits 3 and steps 0, the exponent is 2, the unit 0.1 and the mantissa 3, so the
// factor is 2 and the result 0.2. Two steps go on through 0.5 to 1.
double resolution_step(double value, Integer steps, Integer digits) {
    // No full scale, and one that is no finite number (a reply such as 1e39
    // read as a Single is infinite), step by the last digit.
    if (!(value > 0) || !std::isfinite(value)) return 1 / std::pow(10.0, digits + 1);
    // From 8 steps on the result isn't rounded to the series: 300 with 3 digits gives 0.03.
    if (steps >= 8) return value / std::pow(10.0, digits + 1);
    const int e = static_cast<int>(std::floor(std::log10(value)));
    double unit = std::pow(10.0, e - digits);
    const double m = value / std::pow(10.0, e);
    int factor;
    // The limits are the geometric means of neighbours in 1, 2, 5, 10, so the nearest one by ratio
    // is chosen.
    if (m < std::sqrt(2.0))
        factor = 1;
    else if (m < std::sqrt(10.0))
        factor = 2;
    else if (m < std::sqrt(50.0))
        factor = 5;
    else {
        factor = 1;
        unit *= 10;
    }
    for (int pass = 0; pass < steps; ++pass) {
        if (factor == 1)
            factor = 2;
        else if (factor == 2)
            factor = 5;
        else {
            factor = 1;
            unit *= 10;
        }
    }
    return unit * factor;
}

QString insert_channel(const QString& command, Integer channel) {
    // A command shorter than two characters gets the digits at its end.
    return command.left(2) + QString::number(channel) + command.mid(2);
}

} // namespace modelzorp

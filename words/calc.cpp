/*
 * Translates the calculation channel's formula codes to words and captions, and encodes, decodes
 * and checks its RPN strings. The formula codes run through the base captions twice, first divided
 * by A and then times A, with the user-defined code last. The wire functions do not call
 * check_rpn: rpn_to_wire encodes text unchecked, and rpn_from_wire can return text that the check
 * refuses.
 */
#include "words/calc.h"

#include "words/bits.h"
#include "words/text.h"

namespace words::calc {

int formula_of(Long word) {
    return field_of(word, kFormulaMask);
}

Long word_of(int formula) {
    // Formula 13 becomes 0x0D000000.
    return field_to(formula, kFormulaMask);
}

QString base_caption(int base) {
    // A caption's position is its base code, so reordering would relabel stored words.
    // formula_list also searches these texts for "CH1" and "CH2".
    static const char* const captions[kBaseCount] = {
        "(CH1*CH2)", "(CH1/CH2)", "(CH2/CH1)", "(Sqrt(CH1)*CH2)", "(Sqrt(CH2)*CH1)",
        "(CH1+CH2)", "(CH1-CH2)", "CH1",       "(CH1^2)",         "Sqrt(CH1)",
        "CH2",       "(CH2^2)",   "Sqrt(CH2)"};
    if (base < 0 || base >= kBaseCount) return QString();
    return QString::fromLatin1(captions[base]);
}

QString formula_caption(int code) {
    // This must come first: 26 % 13 is 0, so the code would otherwise be captioned "(CH1*CH2)*A".
    if (code == kUserDefined) return QStringLiteral("User Defined");
    if (code < 0 || code > kUserDefined) return QString();
    // Code 20 has base 7 and is not below 13, which gives "CH1*A".
    return base_caption(code % kBaseCount) +
           (code < kBaseCount ? QStringLiteral("/A") : QStringLiteral("*A"));
}

std::vector<int> formula_list(bool channel1_fitted, bool channel2_fitted) {
    std::vector<int> codes;
    for (int code = 0; code < kUserDefined; ++code) {
        // With only channel 1 fitted, the codes 7, 8, 9, 20, 21 and 22 remain, followed by 26.
        const QString base = base_caption(code % kBaseCount);
        if (!channel1_fitted && base.contains(QLatin1String("CH1"))) continue;
        if (!channel2_fitted && base.contains(QLatin1String("CH2"))) continue;
        codes.push_back(code);
    }
    codes.push_back(kUserDefined);
    return codes;
}

QString rpn_alphabet() {
    // A character added here also needs a depth rule in check_rpn, where the last branch counts it
    // as a pushed value.
    return QStringLiteral("+-*/ABCDEIL123nrqcxmhta%");
}

QStringList rpn_help_lines(bool technician) {
    QStringList lines = {
        QStringLiteral("'1' CH1"),
        QStringLiteral("'2' CH2"),
        QStringLiteral("'3' CH3"),
        QStringLiteral("'A' Constant A"),
        QStringLiteral("'B' Constant B"),
        QStringLiteral("'C' Constant C"),
        QStringLiteral("'D' Duplicate top"),
        QStringLiteral("'n' Negation"),
        QStringLiteral("'r' Reciprocal"),
        QStringLiteral("'q' Square root"),
        QStringLiteral("'+' Addition"),
        QStringLiteral("'-' Subtraction"),
        QStringLiteral("'*' Multiplication"),
        QStringLiteral("'/' Division"),
        QStringLiteral("'E' IM6 Edge Counter"),
        QStringLiteral("'I' IM5 Pulse Width (ms)"),
        QStringLiteral("'L' IM4"),
        QStringLiteral("'c' Current data"),
        QStringLiteral("'x' maX data"),
        QStringLiteral("'m' Min data"),
        QStringLiteral("'h' Held data"),
        QStringLiteral("'t' Tare data"),
        QStringLiteral("'a' Absolute Value"),
    };
    if (technician) lines << QStringLiteral("'%' Fmod");
    return lines;
}

QString rpn_from_decoded(const QString& decoded) {
    return without_trailing_blanks(decoded);
}

QString rpn_to_wire(const QString& text) {
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(2 * kRpnWireChars);
    for (qsizetype i = 0; i < kRpnWireChars; ++i) {
        char16_t code = i < text.size() ? text.at(i).unicode() : 0;
        // A larger code does not fit two hex digits and would index past the digit table below.
        if (code > 0xFF) code = u'?';
        out += QLatin1Char(digits[code >> 4]);
        out += QLatin1Char(digits[code & 0xF]);
    }
    return out;
}

std::optional<QString> rpn_from_wire(const QString& hex) {
    auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return int(u - u'0');
        if (u >= u'A' && u <= u'F') return int(u - u'A' + 10);
        if (u >= u'a' && u <= u'f') return int(u - u'a' + 10);
        return -1;
    };
    QString out;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex.at(i));
        const int low = digit(hex.at(i + 1));
        // Only pairs before the stopping point are judged: "31003G" gives "1", but "313G" gives
        // nothing. Empty input gives an empty string, not nothing.
        if (high < 0 || low < 0) return std::nullopt;
        const int code = high * 16 + low;
        // The "00" padding ends the text here.
        if (code < 32 || code > 126) break;
        out += QChar(static_cast<char16_t>(code));
    }
    return rpn_from_decoded(out);
}

bool check_rpn(const QString& text) {
    if (text.size() > kRpnMaxLength) return false;
    const QString alphabet = rpn_alphabet();
    int d = 0;
    for (QChar c : text) {
        if (!alphabet.contains(c)) return false;
        // The alphabet is plain ASCII, so after the test above the narrowing loses nothing.
        const char ch = static_cast<char>(c.unicode());
        if (QStringLiteral("+-*/").contains(c)) {
            // An operator takes two values and leaves one: "12*" goes through depths 1, 2 and 1,
            // while "1*" fails.
            if (d < 2) return false;
            --d;
        } else if (QStringLiteral("cxmht").contains(c)) {
            // a data kind: the depth stays
        } else if (ch >= 'a' && ch <= 'z') {
            // Only n, r, q and a arrive here. The data kinds must be caught earlier, or "c1" would
            // fail for lack of a value.
            if (d < 1) return false;
        } else if (ch == 'D') {
            if (d < 1 || d >= kRpnMaxDepth) return false;
            ++d;
        } else {
            // "123AB" fills the stack to 5, so a further value fails.
            if (d >= kRpnMaxDepth) return false;
            ++d;
        }
    }
    return true;
}

} // namespace words::calc

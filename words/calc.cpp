/*
 * Converts and captions the calculation channel's formula codes, and checks its RPN string and
 * carries it to and from the wire. Captions and the formula list share one table of 13 bases: the
 * code modulo 13 picks the base, and codes below 13 divide by A. The wire conversions don't run
 * the stack check, so a caller that needs an accepted string calls check_rpn itself.
 */
#include "words/calc.h"

#include "common/hex_text.h"
#include "words/bits.h"
#include "words/text.h"

namespace words::calc {

int formula_of(Long word) {
    return field_of(word, kFormulaMask);
}

Long word_of(int formula) {
    return field_to(formula, kFormulaMask);
}

QString base_caption(int base) {
    // A caption's position is its base code, so reordering the table would pair captions with the
    // wrong codes.
    static const char* const captions[kBaseCount] = {
        "(CH1*CH2)", "(CH1/CH2)", "(CH2/CH1)", "(Sqrt(CH1)*CH2)", "(Sqrt(CH2)*CH1)",
        "(CH1+CH2)", "(CH1-CH2)", "CH1",       "(CH1^2)",         "Sqrt(CH1)",
        "CH2",       "(CH2^2)",   "Sqrt(CH2)"};
    if (base < 0 || base >= kBaseCount) return QString();
    return QString::fromLatin1(captions[base]);
}

QString formula_caption(int code) {
    // Must come before the modulo below: 26 % 13 is 0, which would caption this code
    // "(CH1*CH2)*A".
    if (code == kUserDefined) return QStringLiteral("User Defined");
    if (code < 0 || code > kUserDefined) return QString();
    return base_caption(code % kBaseCount) +
           (code < kBaseCount ? QStringLiteral("/A") : QStringLiteral("*A"));
}

std::vector<int> formula_list(bool channel1_fitted, bool channel2_fitted) {
    std::vector<int> codes;
    for (int code = 0; code < kUserDefined; ++code) {
        // The caption text decides which channels a formula needs, so rewording "CH1" or "CH2"
        // changes the list. With only channel 1 fitted, codes 7, 8, 9, 20, 21, 22 and 26 remain.
        const QString base = base_caption(code % kBaseCount);
        if (!channel1_fitted && base.contains(QLatin1String("CH1"))) continue;
        if (!channel2_fitted && base.contains(QLatin1String("CH2"))) continue;
        codes.push_back(code);
    }
    codes.push_back(kUserDefined);
    return codes;
}

QString rpn_alphabet() {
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
    return hex_text::text_to_hex(text, kRpnWireChars, QString());
}

std::optional<QString> rpn_from_wire(const QString& hex) {
    const std::optional<QString> decoded = hex_text::parse_hex_text(hex, false);
    // Kept apart from an empty string, so a caller can tell a malformed reply from a blank
    // formula.
    if (!decoded) return std::nullopt;
    return rpn_from_decoded(*decoded);
}

bool check_rpn(const QString& text) {
    if (text.size() > kRpnMaxLength) return false;
    const QString alphabet = rpn_alphabet();
    int d = 0;
    for (QChar c : text) {
        if (!alphabet.contains(c)) return false;
        // Lossless, since the alphabet test has already let only ASCII through.
        const char ch = static_cast<char>(c.unicode());
        if (QStringLiteral("+-*/").contains(c)) {
            if (d < 2) return false;
            --d;
        } else if (QStringLiteral("cxmht").contains(c)) {
            // a data kind: the depth stays
        } else if (ch >= 'a' && ch <= 'z') {
            // The data kinds are lower case too but were taken by the branch above, so only "n",
            // "r", "q" and "a" need an operand here.
            if (d < 1) return false;
        } else if (ch == 'D') {
            if (d < 1 || d >= kRpnMaxDepth) return false;
            ++d;
        } else {
            // Everything left pushes one value. "12*" runs through depths 1, 2, 1 and passes; "1*"
            // fails at "*" with depth 1.
            if (d >= kRpnMaxDepth) return false;
            ++d;
        }
    }
    return true;
}

} // namespace words::calc

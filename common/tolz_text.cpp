/*
 * Turns text into numbers and back, validates typed entries, and supplies the string operations
 * used around them. Number reading runs in two stages: the text is first rewritten as a plain
 * number with "." as its decimal point, then converted, so regional rules stay in the first stage.
 * Most number formatters work the other way, producing "." text and then putting in the separators
 * of one process-wide setting, so changing that setting affects later calls in both directions.
 * Entry checks build on the reading side and store a value only on success. The string searches
 * count positions from 1, while QString indexes from 0.
 */
#include "common/tolz_text.h"
#include "common/names.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#ifndef VRK_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the minor and revision
// numbers as well.
#define VRK_VERSION_MAJOR 0
#define VRK_VERSION_MINOR 0
#define VRK_VERSION_REVISION 0
#endif

namespace tolz {
namespace {

// The one copy of the separators, created on first use and so ready even for calls made during
// static initialisation. It is returned by reference because the setter assigns through it.
NumberSeparators& separators() {
    static NumberSeparators s;
    return s;
}

// Only the space and the tab count as blank here, for number reading as well as for is_blank; line
// ends and no-break spaces do not.
bool is_blank_char(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads numeric text with the given separators into a plain "C" number text;
// nothing when the text is not numeric.
std::optional<std::string> normalise_number(const QString& text, const QString& decimal,
                                            const QString& thousands) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && is_blank_char(text[i]))
        ++i;
    std::string out;
    // A plus sign is dropped because std::from_chars rejects a leading one. Blanks may follow the
    // sign, so "- 5" becomes "-5".
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out += '-';
        ++i;
        while (i < n && is_blank_char(text[i]))
            ++i;
    }
    // Counts digits on both sides of the decimal separator, so ".5" and "5." are accepted.
    int digits = 0;
    bool seen_decimal = false;
    while (i < n) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            out += static_cast<char>(c.unicode());
            ++digits;
            ++i;
        } else if (!seen_decimal && !decimal.isEmpty() && text.mid(i, decimal.size()) == decimal) {
            // The decimal separator is tested before the thousands separator and accepted once; a
            // second one ends the digits and so makes the whole text fail below.
            out += '.';
            seen_decimal = true;
            i += decimal.size();
        } else if (!seen_decimal && digits > 0 && !thousands.isEmpty() && thousands != decimal &&
                   text.mid(i, thousands.size()) == thousands) {
            // Thousands separators are skipped only after a digit and before the decimal
            // separator. Group sizes are not checked: "1,234.5" gives "1234.5", and "1,2" gives
            // "12".
            i += thousands.size();
        } else {
            break;
        }
    }
    // Rejects "", a lone sign and a lone decimal separator.
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        std::string exp = "e";
        qsizetype j = i + 1;
        // A plus sign may stay here, since std::from_chars accepts one in the exponent.
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp += static_cast<char>(text[j++].unicode());
        int exp_digits = 0;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            exp += static_cast<char>(text[j++].unicode());
            ++exp_digits;
        }
        // An "e" without digits makes the whole text non-numeric, so "5e" is not read as 5.
        if (exp_digits == 0) return std::nullopt;
        out += exp;
        i = j;
    }
    while (i < n && is_blank_char(text[i]))
        ++i;
    // Everything must have been consumed: "12abc" and "1 2" are rejected rather than read in part.
    if (i != n) return std::nullopt;
    return out;
}

std::optional<double> parse_normalised(const std::string& s) {
    double v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars ignores the C locale, so the "." written by normalise_number is understood
    // under any regional setting.
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is beyond a Double and so not a number.
        const auto e = s.find('e');
        // The error code is the same for both directions, so the sign of the exponent decides:
        // "1e-400" gives 0 and "1e400" gives nothing.
        if (e != std::string::npos && s.size() > e + 1 && s[e + 1] == '-') return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Digits and decimal exponent of |v| rounded to `sig` significant digits.
void significant(double v, int sig, std::string& digits, int& exponent) {
    char buf[64];
    // Rounding happens here, before the digits are taken apart, so a carry also reaches the
    // exponent: 9.9999999 at 7 digits prints as 1.000000e+01, giving digits "1000000" and exponent
    // 1.
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
    std::string s(buf);
    const auto e = s.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    exponent = std::stoi(s.substr(e + 1));
}

QString standard_text(double v, int sig) {
    // Catches negative zero too, which therefore prints without a sign.
    if (v == 0) return QStringLiteral("0");
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    std::string digits;
    int e = 0;
    significant(v, sig, digits, e);
    // Dropping trailing zeros gives the shortest form; the branches below put back those that hold
    // a place. 1500 is reduced to "15" with exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const QString dec = separators().decimal;
    QString out = v < 0 ? QStringLiteral("-") : QString();
    // Plain notation covers exponents from -4 to sig - 1. With 15 digits, 0.0001 stays plain while
    // 0.00001 becomes "1E-05" and 1000000000000000 becomes "1E+15".
    if (e >= sig || e < -4) {
        out += QChar(digits[0]);
        if (digits.size() > 1) out += dec + QString::fromLatin1(digits.substr(1));
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        out += QString::fromLatin1(eb);
        return out;
    }
    if (e < 0) {
        // For 0.0025 the digits are "25" and e is -3, so two zeros go between the separator and
        // the digits.
        out += u'0' + dec + QString(-e - 1, u'0') + QString::fromLatin1(digits);
        return out;
    }
    const size_t int_len = static_cast<size_t>(e) + 1;
    // The number is whole when its digits do not reach past the units place: "15" with exponent 3
    // needs four places and gets two zeros, "1500".
    if (digits.size() <= int_len) {
        out += QString::fromLatin1(digits) +
               QString(static_cast<qsizetype>(int_len - digits.size()), u'0');
    } else {
        out += QString::fromLatin1(digits.substr(0, int_len)) + dec +
               QString::fromLatin1(digits.substr(int_len));
    }
    return out;
}

// The fixed-decimal text of a magnitude, without grouping, with a leading zero.
QString fixed_magnitude(double magnitude, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    // QString::number writes "." whatever the locale, so replacing that one character is enough to
    // apply the process separator.
    QString s = QString::number(magnitude, 'f', decimals);
    if (separators().decimal != QLatin1String(".")) s.replace(u'.', separators().decimal);
    return s;
}

// Expects bare digits without a sign. A separator follows a digit when the number of digits still
// to come is a multiple of three: in "1234567" that is after the 1 and the 4, giving "1,234,567".
QString group_thousands(const QString& int_digits) {
    const QString sep = separators().thousands;
    QString out;
    const qsizetype n = int_digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += int_digits[i];
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += sep;
    }
    return out;
}

// The regional number format: grouped, leading zero, "-" before negatives.
QString regional_number(double value, int decimals) {
    const bool neg = value < 0;
    // The magnitude is formatted without its sign so that the grouping counts digits alone; the
    // sign is added at the end.
    QString s = QString::number(std::fabs(value), 'f', decimals < 0 ? 0 : decimals);
    QString int_part = s.section(u'.', 0, 0);
    QString frac = s.contains(u'.') ? s.section(u'.', 1) : QString();
    QString out = group_thousands(int_part);
    if (!frac.isEmpty()) out += separators().decimal + frac;
    // Looks at the rounded text, not at the value, so that -0.004 with two decimals gives "0.00"
    // and not "-0.00".
    bool all_zero = true;
    for (QChar c : s)
        if (c != u'0' && c != u'.') all_zero = false;
    if (neg && !all_zero) out.prepend(u'-');
    return out;
}

// InStr: the 1-based position of find at or after start, 0 when absent. An
// empty find is found at start while start lies within the text.
qsizetype instr(qsizetype start, const QString& text, const QString& find) {
    if (start < 1) start = 1;
    // The upper limit on start is what ends the loops in nth_occurrence and count_occurrences when
    // find is empty: in "abc" it is found at 1, 2 and 3, then no more.
    if (find.isEmpty()) return start <= text.size() ? start : 0;
    if (start > text.size()) return 0;
    const qsizetype p = text.indexOf(find, start - 1);
    return p < 0 ? 0 : p + 1;
}

} // namespace

// ---- Number text ------------------------------------------------------------

NumberSeparators number_separators() {
    // Hands out a copy; edits to it take effect only through set_number_separators.
    return separators();
}
void set_number_separators(const NumberSeparators& s) {
    separators() = s;
}

// Follows the conversion exactly, so text that looks like a number but exceeds the Double range,
// such as "1e400", is not numeric.
bool is_numeric(const QString& text) {
    return to_double(text).has_value();
}

std::optional<double> to_double(const QString& text) {
    auto s = normalise_number(text, separators().decimal, separators().thousands);
    if (!s) return std::nullopt;
    return parse_normalised(*s);
}

std::optional<double> to_double_dot(const QString& text) {
    // The empty thousands separator switches skipping off, so "1,234" is rejected here instead of
    // being read as 1234.
    auto s = normalise_number(text, QStringLiteral("."), QString());
    if (!s) return std::nullopt;
    return parse_normalised(*s);
}

QString double_text(double v) {
    return standard_text(v, 15);
}
// Seven digits hide what widening to Double reveals: the Single nearest to 0.1 is about
// 0.10000000149, which still prints as "0.1".
QString single_text(Single v) {
    return standard_text(static_cast<double>(v), 7);
}

// std::nearbyint obeys the current floating-point rounding mode, and the half-to-even result
// relies on the default one: 2.5 gives 2 and 3.5 gives 4.
double round_half_even(double x) {
    return std::nearbyint(x);
}
// Halves go towards positive infinity, also below zero: 2.5 gives 3 and -2.5 gives -2.
double round_half_up(double x) {
    return std::floor(x + 0.5);
}

// ---- Entry validation ---------------------------------------------------------

namespace {

// The sign rule's message, or "" when the value passes.
QString sign_message(double x, Integer constraint, bool double_check) {
    // The conditions are written as negated comparisons, so a NaN would fail each sign rule
    // instead of slipping through.
    switch (constraint) {
    case kAtLeastOne:
        if (!(x >= 1))
            return double_check ? QStringLiteral("Number must be greater than or equal to 1")
                                : QStringLiteral("Number must be grater than or equal to 1");
        break;
    case kPositive:
        if (!(x > 0)) return QStringLiteral("Number must be positive");
        break;
    case kNegative:
        if (!(x < 0)) return QStringLiteral("Number must be negative");
        break;
    case kNonNegative:
        if (!(x >= 0)) return QStringLiteral("Number must be non-negative");
        break;
    case kNonPositive:
        if (!(x <= 0)) return QStringLiteral("Number must be non-positive");
        break;
    default:
        break;
    }
    return QString();
}

// Shared by both checks. `x` is the converted value (infinite when the text
// is too large for the value type); a value inside the zero band is taken as
// 0 before the sign rule, so that "must be positive" never accepts a value it
// then stores as 0.
QString check_value(double x, Integer constraint, double zero_bound, double limit,
                    bool double_check, double& stored) {
    // With a bound of 0.000001, an entry of 0.0000005 becomes 0; it then fails kPositive but
    // passes kNonNegative.
    if (std::fabs(x) <= zero_bound) x = 0;
    QString msg = sign_message(x, constraint, double_check);
    // The sign message takes precedence over the range message. An infinite x is caught here,
    // since it exceeds any finite limit.
    if (msg.isEmpty() && std::fabs(x) > limit)
        msg = QStringLiteral("Number must be between -") + QString::number(qint64(limit)) +
              QStringLiteral(" and ") + QString::number(qint64(limit));
    // On failure the output stays untouched, which lets the callers keep the previous value.
    if (msg.isEmpty()) stored = x;
    return msg;
}

} // namespace

QString check_single_text(const QString& text, Single& value, Integer constraint,
                          const QString& label) {
    const auto parsed = to_double(text);
    QString msg;
    double stored = 0;
    if (!parsed) {
        msg = QStringLiteral("String must be numeric") + names::kCrLf;
    } else {
        const double d = *parsed;
        // Converting a Double beyond the float range is undefined in C++, so such a value becomes
        // an infinity first. It keeps its sign for the sign rule, and "1e39" then gets the range
        // message instead of "must be numeric".
        const double x = std::fabs(d) > std::numeric_limits<float>::max()
                             ? std::copysign(std::numeric_limits<double>::infinity(), d)
                             : static_cast<double>(static_cast<float>(d));
        // The checks see the value after rounding to Single, that is, the one that would be
        // stored.
        msg = check_value(x, constraint, 0.000001, 1000000, false, stored);
    }
    if (!msg.isEmpty()) return label + msg + names::kCrLf;
    value = static_cast<Single>(stored);
    return QString();
}

QString check_double_text(const QString& text, double& value, Integer constraint,
                          const QString& label) {
    const auto parsed = to_double(text);
    QString msg;
    double stored = 0;
    if (!parsed)
        msg = QStringLiteral("String must be numeric") + names::kCrLf;
    else
        msg = check_value(*parsed, constraint, 1E-10, 10000000000.0, true, stored);
    if (!msg.isEmpty()) return label + msg + names::kCrLf;
    value = stored;
    return QString();
}

// ---- Prefixes, flags and bits -------------------------------------------------

QString micro_prefix() {
    return QString(QChar(0xB5));
}
QString milli_prefix() {
    return QStringLiteral("m");
}
Long value_if_flag(Integer flag, Long value) {
    return flag ? value : 0;
}
Integer long_to_bit(Long value) {
    return value ? 1 : 0;
}
Integer flag_to_bit(Integer flag) {
    return flag ? 1 : 0;
}
// Folds every nonzero number into the single value kTrue, so that later comparisons with kTrue
// hold.
Integer int_to_bool(Integer value) {
    return value ? kTrue : kFalse;
}
Long long_value(Long value) {
    return value;
}

// ---- Number formatting --------------------------------------------------------

QString sig_digits_pattern(double value, Integer n, bool signed_pattern) {
    // A ruler from which patterns are cut: 19 "#", the units "0" at position 20, the point at 21
    // and the decimals after it. d is the 1-based position where the cut starts.
    static const QString base = QString(19, u'#') + QStringLiteral("0.00000000000");
    const double m = std::fabs(value);
    int d;
    if (m <= 1) {
        d = 20;
    } else if (m < std::pow(10.0, n - 1)) {
        // For 123.4 with n = 4, log10 is about 2.09 and rounds to 2, so d is 18; the five
        // characters from there are "##0.0".
        const double k = round_half_even(std::log10(m) + 0.0000001);
        d = 20 - static_cast<int>(k);
    } else {
        d = 20 - n;
    }
    if (d <= 0) d = 1;
    int start = d;
    // A cut of n + 1 characters from d would end on the point at position 21. Starting one earlier
    // ends it on the units digit: with n = 3 and d = 18, "###0" instead of "##0.".
    if (d + n == 21 && d > 1) start = d - 1;
    const QString pattern = base.mid(start - 1, n + 1);
    if (!signed_pattern) return pattern;
    // The last placeholder gives way to the sign, so the length stays the same: "0.000" becomes
    // "+0.00;-0.00".
    const QString p = pattern.left(pattern.size() - 1);
    return QStringLiteral("+") + p + QStringLiteral(";-") + p;
}

QString format_pattern(double value, const QString& pattern) {
    QString section = pattern;
    bool explicit_negative = false;
    const qsizetype semi = pattern.indexOf(u';');
    if (semi >= 0) {
        // The negative section supplies its own sign as literal text, so none is added at the end.
        // Zero uses the first section.
        if (value < 0) {
            section = pattern.mid(semi + 1);
            explicit_negative = true;
        } else {
            section = pattern.left(semi);
        }
    }
    // Literal text before and after the digit placeholders.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u'.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // Without any placeholder the section is plain literal text and the value does not appear.
    if (first < 0) return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(u'.');
    const QString int_spec = dot >= 0 ? body.left(dot) : body;
    const QString frac_spec = dot >= 0 ? body.mid(dot + 1) : QString();
    const int min_int = static_cast<int>(int_spec.count(u'0'));
    const int decimals = static_cast<int>(frac_spec.size());
    // Trailing "#" marks are optional decimals. With "0.0##" there are 3 decimals of which 1 is
    // required, so 2.5 is first written as "2.500" and then cut to "2.5".
    int min_frac = decimals;
    while (min_frac > 0 && frac_spec[min_frac - 1] == u'#')
        --min_frac;

    QString s = QString::number(std::fabs(value), 'f', decimals);
    QString int_digits = s.section(u'.', 0, 0);
    QString frac_digits = decimals > 0 ? s.section(u'.', 1) : QString();
    // Without a "0" before the point, a zero whole part vanishes: 0.25 with "#.00" gives ".25".
    if (int_digits == QLatin1String("0") && min_int == 0) int_digits.clear();
    while (int_digits.size() < min_int)
        int_digits.prepend(u'0');
    while (frac_digits.size() > min_frac && frac_digits.endsWith(u'0'))
        frac_digits.chop(1);
    QString out = prefix + int_digits;
    // The separator goes when no decimals are left, unless the pattern itself ends in a point: 5
    // gives "5" with "0.##" but "5." with "0.".
    if (dot >= 0 && (!frac_digits.isEmpty() || body.endsWith(u'.')))
        out += separators().decimal + frac_digits;
    out += suffix;
    // A value that rounds to nothing but zeros loses its minus sign. Otherwise the sign goes
    // before any literal prefix.
    if (value < 0 && !explicit_negative) {
        bool nonzero = false;
        for (QChar c : int_digits + frac_digits)
            if (c != u'0') nonzero = true;
        if (nonzero) out.prepend(u'-');
    }
    return out;
}

QString format_fixed(double value, Integer width, Integer& decimals, bool plus,
                     const QString& fill) {
    // Below -1 means "as many decimals as fit", and the number chosen is written back to the
    // caller. -1 itself means two decimals and is left as it is.
    if (decimals < -1) decimals = static_cast<Integer>(width - 1);
    const int d = decimals == -1 ? 2 : decimals;
    QString text = fixed_magnitude(std::fabs(value), d);
    if (value < 0)
        text.prepend(u'-');
    else if (plus)
        text.prepend(u'+');
    const int w = std::abs(static_cast<int>(width));
    // The text is cut, not rounded, to the width: 3.14159 in width 5 is written with four decimals
    // as "3.1416" and cut to "3.141".
    text = text.left(w);
    if (fill.isEmpty() || text.size() == w) return text;
    const QString p = fill.repeated(w - text.size());
    if (width >= 0) {
        // Padding other than spaces goes between sign and digits: "-1.5" in width 6 with fill "0"
        // becomes "-001.5". Spaces go before the sign.
        if ((text.startsWith(u'-') || text.startsWith(u'+')) && fill != QLatin1String(" "))
            return text.left(1) + p + text.mid(1);
        return p + text;
    }
    return text + p;
}

QString format_sig_digits(double value, double reference, Integer n) {
    // The reference alone sets the number of decimals, so values formatted with the same reference
    // of 1 or more line up in precision.
    const double r = std::fabs(reference);
    if (r >= 1) {
        // k is the number of whole digits, and n also counts the decimal point: reference 123.4
        // with n = 5 gives k = 3 and one decimal. The extra 0.1 moves references near the top of a
        // decade up one, so 800 counts as four digits.
        const int k = static_cast<int>(std::floor(std::log10(r) + 1.1));
        if (k < n) return regional_number(value, n - k - 1);
        return regional_number(round_half_even(value), 0).remove(separators().thousands);
    }
    // Asks format_fixed to fill a field of n - 2 characters with decimals: 0.5 with n = 7 gives
    // "0.500".
    Integer dec = -2;
    return format_fixed(value, static_cast<Integer>(n - 2), dec, false, QStringLiteral(" "));
}

QString format_grouped(double value, Integer decimals) {
    return regional_number(value, decimals);
}

QString format_long(Long value, Integer width, bool plus) {
    QString text = QString::number(value);
    if (plus && value >= 0) text.prepend(u'+');
    const int w = std::abs(static_cast<int>(width));
    // A number wider than the field keeps all its digits, unlike in format_fixed and pad_text.
    if (text.size() < w) {
        const QString pad(w - text.size(), u' ');
        return width >= 0 ? pad + text : text + pad;
    }
    return text;
}

QString pad_text(const QString& text, Integer width, const QString& fill) {
    // Width 0 means trimming: spaces are removed at both ends, while tabs stay.
    if (width == 0) {
        qsizetype a = 0, b = text.size();
        while (a < b && text[a] == u' ')
            ++a;
        while (b > a && text[b - 1] == u' ')
            --b;
        return text.mid(a, b - a);
    }
    const int w = std::abs(static_cast<int>(width));
    const qsizetype c = w - text.size();
    if (c > 0) {
        const QString p = fill.repeated(c);
        return width > 0 ? p + text : text + p;
    }
    // Text longer than the field loses its right end, whatever the sign of the width.
    return text.left(w);
}

QString repeat_text(const QString& text, Integer count) {
    return count <= 0 ? QString() : text.repeated(count);
}

double max_in_array(Long count, const std::vector<double>& values) {
    if (values.empty()) return 0;
    double m = values[0];
    // The count is limited by the real size of the vector. The first value is taken even when
    // count is 0 or less.
    for (Long i = 1; i < count && static_cast<size_t>(i) < values.size(); ++i)
        if (values[static_cast<size_t>(i)] > m) m = values[static_cast<size_t>(i)];
    return m;
}

// ---- Text -----------------------------------------------------------------------

Integer split_into(const QString& text, const QString& delimiter, std::vector<QString>& parts) {
    if (parts.empty()) parts.resize(1);
    // The last element of a longer vector is never filled, since its index is the upper bound
    // itself. Four elements therefore give at most three entries.
    const int upper = std::max(1, static_cast<int>(parts.size()) - 1);
    int filled = 0;
    if (!delimiter.isEmpty()) {
        QString rest = text;
        while (filled < upper - 1) {
            const qsizetype p = rest.indexOf(delimiter);
            if (p < 0) break;
            parts[static_cast<size_t>(filled++)] = rest.left(p);
            rest = rest.mid(p + delimiter.size());
        }
        // The final entry takes the undivided rest: "a,b,c,d" with an upper bound of 3 gives "a",
        // "b" and "c,d". Empty text still yields one empty entry.
        parts[static_cast<size_t>(filled++)] = rest;
        return static_cast<Integer>(filled);
    }
    // Without a delimiter the text is split into characters, and the last entry again takes the
    // rest: "abcd" with a bound of 3 gives "a", "b" and "cd". For empty text singles is -1, hence
    // the std::max below.
    const int singles = std::min<int>(upper, static_cast<int>(text.size())) - 1;
    for (int i = 0; i < singles; ++i)
        parts[static_cast<size_t>(filled++)] = text.mid(i, 1);
    parts[static_cast<size_t>(filled++)] = text.mid(std::max(0, singles));
    return static_cast<Integer>(filled);
}

QStringList split_list(const QString& text, const QString& delimiter, int upper) {
    // One element more than the bound, because split_into takes its bound as the size less one.
    std::vector<QString> parts(static_cast<size_t>(std::max(1, upper)) + 1);
    const int n = split_into(text, delimiter, parts);
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << parts[static_cast<size_t>(i)];
    return out;
}

bool is_printable_ascii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

Integer nth_occurrence(const QString& text, const QString& find, Integer start, Integer n) {
    qsizetype pos = start < 1 ? 1 : start;
    // When n is 0 or less the last match is wanted, and without a match the result is start - 1.
    qsizetype last = static_cast<qsizetype>(start) - 1;
    int count = 0;
    for (;;) {
        const qsizetype p = instr(pos, text, find);
        if (p == 0) break;
        ++count;
        last = p;
        if (n > 0 && count == n) return static_cast<Integer>(p);
        // Moves on by one character, not by the length of find, so overlapping matches count: "aa"
        // occurs twice in "aaa".
        pos = p + 1;
    }
    if (n > 0) return 0;
    return static_cast<Integer>(last);
}

Integer count_occurrences(const QString& text, const QString& find) {
    int count = 0;
    qsizetype pos = 1;
    for (;;) {
        const qsizetype p = instr(pos, text, find);
        if (p == 0) break;
        ++count;
        pos = p + 1;
    }
    // Capped at 32767 so that a very long text cannot exceed the range of a 16-bit result.
    return static_cast<Integer>(std::min(count, 32767));
}

QString insert_text(const QString& text, Integer position, const QString& insert) {
    if (position <= 1) return insert + text;
    if (position > text.size()) return text + insert;
    // The insert goes before the character at the 1-based position: "X" at 2 in "abc" gives
    // "aXbc".
    return text.left(position - 1) + insert + text.mid(position - 1);
}

QString join_first(const QString& separator, Integer count, const QStringList& values) {
    if (values.isEmpty()) return QString();
    if (count <= 1) return values[0];
    QStringList part = values.mid(0, count);
    return part.join(separator);
}

QString replace_all(const QString& text, const QString& find, const QString& replacement,
                    Qt::CaseSensitivity cs) {
    // An empty find would match at every position without using up any text, so the loop might not
    // end.
    if (find.isEmpty()) return text;
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = out.indexOf(find, from, cs);
        if (p < 0) break;
        out.replace(p, find.size(), replacement);
        // The search resumes after the inserted text, so a replacement that contains find is not
        // replaced again; turning "a" into "aa" would otherwise never finish.
        from = p + replacement.size();
    }
    return out;
}

uint8_t ansi_code(QChar c) {
    const char16_t u = c.unicode();
    // The five codes that the code page leaves unassigned stand for themselves.
    if (u <= 0x7F || (u >= 0xA0 && u <= 0xFF) || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 ||
        u == 0x9D)
        return static_cast<uint8_t>(u);
    // Codes 0x80 to 0x9F, in order (0 for the unassigned ones).
    static constexpr char16_t k80[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // The index in the table is the code less 0x80, so the zero entries must keep their places.
    // The euro sign, at index 0, gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (k80[i] != 0 && k80[i] == u) return static_cast<uint8_t>(0x80 + i);
    return '?';
}

QString decode_escapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar e = text[i + 1];
        QChar decoded;
        switch (e.unicode()) {
        case 'n':
            decoded = QChar(10);
            break;
        case 'r':
            decoded = QChar(13);
            break;
        case 't':
            decoded = QChar(9);
            break;
        case '0':
            decoded = QChar(0);
            break;
        case 'f':
            decoded = QChar(12);
            break;
        case 'b':
            decoded = QChar(8);
            break;
        case 'v':
            decoded = QChar(11);
            break;
        case '\\':
            decoded = QChar(u'\\');
            break;
        default:
            // An unknown escape keeps both characters, and stepping over the second stops it from
            // being read as the start of another escape.
            out += c;
            out += e;
            ++i;
            continue;
        }
        // Decoded characters go straight to the output and are not looked at again, so two
        // backslashes followed by n give one backslash and the letter n.
        out += decoded;
        ++i;
    }
    return out;
}

QString find_in_list(const QString& item, const QString& delimiter, const QString& list) {
    // An empty result means "not found", which is_in_list relies on, so an empty item can never be
    // found.
    if (item.isEmpty()) return QString();
    if (!delimiter.isEmpty()) {
        qsizetype start = 0;
        for (;;) {
            const qsizetype p = list.indexOf(delimiter, start);
            const QString entry = p < 0 ? list.mid(start) : list.mid(start, p - start);
            // Whole entries are compared: "ab" is not found in "abc,de".
            if (entry == item) return entry;
            if (p < 0) return QString();
            start = p + delimiter.size();
        }
    }
    // Without a delimiter the list is read as cells as long as the item: "cd" is found in "abcd",
    // but "bc" is not, since it straddles two cells.
    for (qsizetype p = 0; p < list.size(); p += item.size())
        if (list.mid(p, item.size()) == item) return item;
    return QString();
}

bool is_in_list(const QString& item, const QString& list, const QString& delimiter) {
    return !find_in_list(item, delimiter, list).isEmpty();
}

bool starts_with(const QString& text, const QString& prefix) {
    return text.startsWith(prefix);
}

bool is_line_break(const QString& text) {
    return text == QLatin1String("\n") || text == QLatin1String("\r") ||
           text == QLatin1String("\r\n");
}

bool is_blank(const QString& text) {
    // Empty text does not count as blank; callers who want both must test for it separately.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!is_blank_char(c)) return false;
    return true;
}

QString index_letter(Integer n) {
    // Counts from 0: 0 gives "A" and 25 gives "Z". Larger values run on into the characters after
    // "Z" until the Latin-1 range ends, where it throws.
    const int code = 'A' + n;
    if (code < 0 || code > 255) throw std::out_of_range("index_letter: no such character");
    return QString(QChar(code));
}

QString index_digit(Integer n) {
    // 0 gives "1" and 8 gives "9"; from 9 on the characters after the digits follow, not two-digit
    // numbers.
    const int code = '1' + n;
    if (code < 0 || code > 255) throw std::out_of_range("index_digit: no such character");
    return QString(QChar(code));
}

Integer version_major() {
    return VRK_VERSION_MAJOR;
}
Integer version_minor() {
    return VRK_VERSION_MINOR;
}
Integer version_revision() {
    return VRK_VERSION_REVISION;
}

QString version_text() {
    return QStringLiteral("%1.%2.%3")
        .arg(version_major())
        .arg(version_minor())
        .arg(version_revision());
}

// ---- Integer parsing ----------------------------------------------------------

namespace {
long long parse_bounded(const QString& text, Integer& next_index, long long bound) {
    qsizetype i = 0;
    bool neg = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        neg = text[0] == u'-';
        i = 1;
    }
    long long v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        const int d = text[i].unicode() - '0';
        // Stops before a digit that would pass the bound. With 32767 and "32768", v is 3276 and
        // the limit is (32767 - 8) / 10 = 3275.9, so the 8 stays unread and the result is 3276.
        // The bound applies to the magnitude, so it is the same for negative numbers.
        if (static_cast<double>(v) > static_cast<double>(bound - d) / 10.0) break;
        v = v * 10 + d;
        ++i;
    }
    // The 1-based position of the first unread character, or one past the end when all was read;
    // capped to fit a 16-bit Integer.
    next_index = static_cast<Integer>(std::min<qsizetype>(i + 1, 32767));
    return neg ? -v : v;
}
} // namespace

Long parse_long(const QString& text, Integer& next_index) {
    return static_cast<Long>(parse_bounded(text, next_index, 2147483647LL));
}

Integer parse_int(const QString& text, Integer& next_index) {
    return static_cast<Integer>(parse_bounded(text, next_index, 32767));
}

bool parse_int_whole(const QString& text, Integer& value, Integer& next_index) {
    value = parse_int(text, next_index);
    // True when reading stopped just past the last character, which also holds for empty text,
    // with the value 0. The value is set even when the result is false.
    return next_index == text.size() + 1;
}

} // namespace tolz

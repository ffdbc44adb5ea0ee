#pragma once
// Text, number and entry-validation helpers shared by every program.
// All text is QString; where a character code matters (micro sign, hex
// codes) it is the Latin-1 code.
#include "common/types.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tolz {

// ---- Number text ------------------------------------------------------------

// The separators the number helpers use: a process state, "." "," "," unless
// changed. Instrument replies are never read with anything but ".".
struct NumberSeparators {
    QString decimal = QStringLiteral(".");
    QString list = QStringLiteral(",");
    QString thousands = QStringLiteral(",");
};
NumberSeparators number_separators();
void set_number_separators(const NumberSeparators& s);

// Numeric text: optional blanks, an optional sign, digits with the decimal
// separator and thousands separators, an optional exponent, optional blanks.
bool is_numeric(const QString& text);
// The value of numeric text; nothing for other text or a value beyond the
// Double range.
std::optional<double> to_double(const QString& text);
// The same with "." as the decimal separator and no thousands separators,
// whatever the process state: for instrument replies.
std::optional<double> to_double_dot(const QString& text);

// The platform's standard text form of a Double (15 significant digits) and a
// Single (7): shortest form, exponent form such as "1E+16" and "1E-05" for
// very large and very small magnitudes, the decimal separator of the process.
QString double_text(double v);
QString single_text(Single v);

// The two rounding rules: to the even neighbour on a half (the platform's
// integer conversion), and floor(x + 0.5).
double round_half_even(double x);
double round_half_up(double x);

// ---- Entry validation ---------------------------------------------------------

enum NumericConstraint : Integer {
    kAtLeastOne = 0,
    kPositive = 1,
    kNegative = 2,
    kNonNegative = 3,
    kNonPositive = 4,
    kAnySign = 5, // any other code: no sign rule
};

// "" when the text is acceptable (and then the value is stored), else the
// label, the message and CR LF.
QString check_single_text(const QString& text, Single& value, Integer constraint,
                          const QString& label);
QString check_double_text(const QString& text, double& value, Integer constraint,
                          const QString& label);

// ---- Prefixes, flags and bits -------------------------------------------------

QString micro_prefix(); // the micro sign, Latin-1 0xB5

// The character's code in the Windows code page 1252 (the "ANSI code page"):
// Latin-1 for most, its own codes from 0x80 to 0x9F for the euro sign,
// curly quotes, dashes and the like, and "?" (63) for a character it lacks.
uint8_t ansi_code(QChar c);
QString milli_prefix(); // "m"
Long value_if_flag(Integer flag, Long value);
Integer long_to_bit(Long value);
Integer flag_to_bit(Integer flag);
Integer int_to_bool(Integer value);
Long long_value(Long value);

// ---- Number formatting --------------------------------------------------------

QString sig_digits_pattern(double value, Integer digits, bool signed_pattern);
// Formats a value with a pattern of "0", "#", "." and literal characters (a
// ";" separates the section for negative values), as the callers of
// sig_digits_pattern use it.
QString format_pattern(double value, const QString& pattern);
QString format_fixed(double value, Integer width, Integer& decimals, bool plus,
                     const QString& fill);
QString format_sig_digits(double value, double reference, Integer digits);
// The value with that many decimals in the regional number format, its whole
// part grouped by the thousands separator: 100000 gives "100,000".
QString format_grouped(double value, Integer decimals);
QString format_long(Long value, Integer width, bool plus);
QString pad_text(const QString& text, Integer width, const QString& fill);
QString repeat_text(const QString& text, Integer count);
double max_in_array(Long count, const std::vector<double>& values);

// ---- Text -----------------------------------------------------------------------

// Fills entries 0.. of `parts` (its size is the upper bound U + 1) and returns
// the number of entries filled.
Integer split_into(const QString& text, const QString& delimiter, std::vector<QString>& parts);
// Convenience: the filled entries, with an upper bound of `upper`.
QStringList split_list(const QString& text, const QString& delimiter, int upper);
// True when every character is printable ASCII (0x20 to 0x7E), "" included:
// the only bytes a value the instrument sends may carry into a data file.
bool is_printable_ascii(const QString& text);
Integer nth_occurrence(const QString& text, const QString& find, Integer start, Integer n);
Integer count_occurrences(const QString& text, const QString& find);
QString insert_text(const QString& text, Integer position, const QString& insert);
QString join_first(const QString& separator, Integer count, const QStringList& values);
QString replace_all(const QString& text, const QString& find, const QString& replacement,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);
QString decode_escapes(const QString& text);
QString find_in_list(const QString& item, const QString& delimiter, const QString& list);
bool is_in_list(const QString& item, const QString& list, const QString& delimiter);
bool starts_with(const QString& text, const QString& prefix);
bool is_line_break(const QString& text);
bool is_blank(const QString& text);
QString index_letter(Integer n);
QString index_digit(Integer n);
QString version_text();
Integer version_major();
Integer version_minor();
Integer version_revision();

// ---- Integer parsing ----------------------------------------------------------

// Positions are 1-based, as the callers count characters.
Long parse_long(const QString& text, Integer& next_index);
Integer parse_int(const QString& text, Integer& next_index);
bool parse_int_whole(const QString& text, Integer& value, Integer& next_index);

} // namespace tolz

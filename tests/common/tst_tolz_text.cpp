/*
 * Pins the exact results of the number and text helpers: reading and writing numbers, checking
 * entries, building patterns, padding, splitting, searching and parsing. Where a slot has a
 * partner ending in _data, Qt Test runs that one first and then calls the slot once for each row,
 * which it reads back with QFETCH. The number separators are shared by the whole process, so one
 * test that changes them could upset the next; cleanup() guards against this. Expected texts are
 * compared character by character, so a change of wording or of a line break fails here.
 */
#include "tests/support/registry.h"

#include "common/tolz_text.h"

#include <cmath>
#include <limits>

using namespace tolz;

class TestTolzText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function. Without it the decimal comma set in
    // separators_are_honoured() would still apply in later tests, which expect "2.5" and not
    // "2,5".
    void cleanup() { set_number_separators(NumberSeparators{}); }

    void numeric_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        // Compared only for rows marked numeric; the 0.0 in the other rows is a filler.
        QTest::addColumn<double>("value");
        QTest::newRow("int") << "42" << true << 42.0;
        QTest::newRow("blanks and sign") << "  -1.5  " << true << -1.5;
        // Blanks are accepted around the number and also between the sign and the first digit.
        QTest::newRow("sign then blank") << "- 2" << true << -2.0;
        QTest::newRow("leading dot") << ".5" << true << 0.5;
        QTest::newRow("trailing dot") << "7." << true << 7.0;
        QTest::newRow("exponent") << "1E+16" << true << 1e16;
        QTest::newRow("small exponent") << "2.5e-3" << true << 0.0025;
        QTest::newRow("thousands") << "1,234.5" << true << 1234.5;
        QTest::newRow("tab blank") << "\t3" << true << 3.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
        QTest::newRow("lone dot") << "." << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("trailing junk") << "12a" << false << 0.0;
        // An exponent mark needs at least one digit after it, so this is refused as a whole and
        // not read as 1.
        QTest::newRow("exponent without digits") << "1E" << false << 0.0;
        QTest::newRow("two dots") << "1.2.3" << false << 0.0;
        // The two ends of the range differ. A double ends near 1.8E+308, so 1E+400 is refused and
        // does not become infinity, while 1E-400 is too small to hold and is accepted as 0.
        QTest::newRow("beyond double") << "1E+400" << false << 0.0;
        QTest::newRow("underflow is zero") << "1E-400" << true << 0.0;
    }
    void numeric_text() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(is_numeric(text), numeric);
        // The result is dereferenced only when a number is expected, since refused text gives no
        // value to read.
        if (numeric) QCOMPARE(*to_double(text), value);
    }

    void separators_are_honoured() {
        // The first text is the decimal mark and the third the thousands mark: "1.234,5" is then
        // read as 1234.5.
        set_number_separators({",", ";", "."});
        QCOMPARE(*to_double("1.234,5"), 1234.5);
        // With the comma as decimal mark this text has two of them, so it is no number.
        QVERIFY(!is_numeric("1,2,3"));
        QCOMPARE(double_text(2.5), QString("2,5"));
        // Instrument replies are read with "." whatever the process uses.
        QCOMPARE(*to_double_dot("2.5"), 2.5);
        // The comma is still the process's decimal mark here, yet this reader refuses it.
        QVERIFY(!to_double_dot("2,5"));
    }

    // A double is written with up to 15 significant digits and a single with up to 7. A number
    // with more whole digits than that, or one below 0.0001, takes the exponent form, with at
    // least two exponent digits. So 123456789012345 stays plain, 1e15 has 16 digits and becomes
    // "1E+15", and 0.00001 becomes "1E-05".
    void standard_text_forms_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << false << "0";
        QTest::newRow("int") << 42.0 << false << "42";
        QTest::newRow("tenth") << 0.1 << false << "0.1";
        QTest::newRow("15 digits") << 123456789012345.0 << false << "123456789012345";
        QTest::newRow("1E+15") << 1e15 << false << "1E+15";
        QTest::newRow("1E+16") << 1e16 << false << "1E+16";
        // The form is chosen after rounding: at 15 digits this value rounds up to
        // 1000000000000000, which has 16 digits and so needs the exponent.
        QTest::newRow("rounds up into exponent") << 999999999999999.9 << false << "1E+15";
        QTest::newRow("0.0001") << 0.0001 << false << "0.0001";
        QTest::newRow("1E-05") << 0.00001 << false << "1E-05";
        QTest::newRow("neg exp mantissa") << -1.5e-7 << false << "-1.5E-07";
        QTest::newRow("third") << 1.0 / 3 << false << "0.333333333333333";
        QTest::newRow("big mantissa") << 1.23456789012346e20 << false << "1.23456789012346E+20";
        // The float is widened for the table and holds about 0.33333334; cutting to 7 digits hides
        // the error that 15 digits would show.
        QTest::newRow("single third") << double(1.0f / 3) << true << "0.3333333";
        QTest::newRow("single 0.1") << double(0.1f) << true << "0.1";
        // Eight whole digits are one too many for a single, while the seven of 1234567 in the next
        // row still fit.
        QTest::newRow("single 1E+07") << 1e7 << true << "1E+07";
        QTest::newRow("single 1234567") << 1234567.0 << true << "1234567";
        QTest::newRow("single 1E-05") << double(0.00001f) << true << "1E-05";
        QTest::newRow("single 7812.5") << 7812.5 << true << "7812.5";
    }
    void standard_text_forms() {
        QFETCH(double, value);
        QFETCH(bool, single);
        QFETCH(QString, text);
        // Narrowing back to float loses nothing, because the rows marked single hold values that a
        // float can represent exactly.
        QCOMPARE(single ? single_text(float(value)) : double_text(value), text);
    }

    // The inputs end in .5, which binary holds exactly, so these are true ties. The first helper
    // goes to the even neighbour, 2.5 to 2 and 3.5 to 4. The second goes towards plus infinity,
    // which is why -2.5 gives -2 and not -3.
    void rounding_helpers() {
        QCOMPARE(round_half_even(2.5), 2.0);
        QCOMPARE(round_half_even(3.5), 4.0);
        QCOMPARE(round_half_even(-2.5), -2.0);
        QCOMPARE(round_half_up(2.5), 3.0);
        QCOMPARE(round_half_up(-2.5), -2.0);
    }

    // The constraint number picks the rule: 0 at least 1, 1 positive, 2 negative, 3 non-negative,
    // 4 non-positive, and 9 sets no rule on the sign. The size limit applies as well, 1000000 for
    // a single and 10000000000 for a double. An empty message means the entry was accepted; a
    // refused one expects -7, the value the variable had before the call.
    void entry_checks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("constraint");
        QTest::addColumn<bool>("dbl");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("stored");
        const QString nl = "\r\n";
        // Very small entries are turned into 0 before they are stored, here 5E-7 for a single.
        QTest::newRow("tiny is zero") << "0.0000005" << 3 << false << "" << 0.0;
        QTest::newRow("limit") << "1000000" << 3 << false << "" << 1000000.0;
        QTest::newRow("above limit")
            << "1000001" << 3 << false << "L:Number must be between -1000000 and 1000000" + nl
            << -7.0;
        // This message ends in two line breaks, the others in one.
        QTest::newRow("word") << "abc" << 3 << false << "L:String must be numeric" + nl + nl
                              << -7.0;
        QTest::newRow("grater") << "0.5" << 0 << false
                                << "L:Number must be grater than or equal to 1" + nl << -7.0;
        QTest::newRow("greater") << "0.5" << 0 << true
                                 << "L:Number must be greater than or equal to 1" + nl << -7.0;
        QTest::newRow("positive") << "-1" << 1 << false << "L:Number must be positive" + nl << -7.0;
        QTest::newRow("negative") << "1" << 2 << false << "L:Number must be negative" + nl << -7.0;
        QTest::newRow("non-negative")
            << "-1" << 3 << false << "L:Number must be non-negative" + nl << -7.0;
        QTest::newRow("non-positive")
            << "1" << 4 << false << "L:Number must be non-positive" + nl << -7.0;
        QTest::newRow("any") << "-5" << 9 << false << "" << -5.0;
        // A value that would be stored as 0 is not positive.
        QTest::newRow("tiny not positive")
            << "0.0000005" << 1 << false << "L:Number must be positive" + nl << -7.0;
        // The tiny value counts as 0 before the sign rule is applied, so a negative entry can fail
        // the rule for negatives.
        QTest::newRow("tiny not negative")
            << "-1E-11" << 2 << true << "L:Number must be negative" + nl << -7.0;
        QTest::newRow("tiny negative is zero") << "-0.0000005" << 3 << false << "" << 0.0;
        // A float ends near 3.4E+38, so this cannot be held as a single at all; it must still give
        // the range message.
        QTest::newRow("too big for single")
            << "1E+39" << 3 << false << "L:Number must be between -1000000 and 1000000" + nl
            << -7.0;
        QTest::newRow("double limit")
            << "1E+11" << 9 << true << "L:Number must be between -10000000000 and 10000000000" + nl
            << -7.0;
        // For doubles the cut to 0 lies much lower than for singles: 1E-10 still becomes 0, and
        // 2E-10 in the next row is kept.
        QTest::newRow("double tiny") << "1E-10" << 3 << true << "" << 0.0;
        QTest::newRow("double small kept") << "2E-10" << 3 << true << "" << 2e-10;
    }
    void entry_checks() {
        QFETCH(QString, text);
        QFETCH(int, constraint);
        QFETCH(bool, dbl);
        QFETCH(QString, message);
        QFETCH(double, stored);
        if (dbl) {
            // No accepted row stores -7, so finding it afterwards proves that a refused entry left
            // the variable alone.
            double v = -7;
            QCOMPARE(check_double_text(text, v, Integer(constraint), "L:"), message);
            QCOMPARE(v, stored);
        } else {
            Single v = -7;
            QCOMPARE(check_single_text(text, v, Integer(constraint), "L:"), message);
            // The expected value is narrowed to Single first, so both sides carry the same
            // rounding.
            QCOMPARE(double(v), double(Single(stored)));
        }
    }

    void flags_and_prefixes() {
        QCOMPARE(micro_prefix().size(), 1);
        // This is the micro sign U+00B5, not the Greek letter mu, U+03BC, which looks the same on
        // screen.
        QCOMPARE(micro_prefix()[0].unicode(), ushort(0xB5));
        // Flags use -1 for true and 0 for false, so a flag can select the value or nothing.
        // int_to_bool() turns a nonzero number, here 5, into -1, and flag_to_bit() turns -1 into a
        // plain 1.
        QCOMPARE(value_if_flag(-1, 0x40), Long(0x40));
        QCOMPARE(value_if_flag(0, 0x40), Long(0));
        QCOMPARE(int_to_bool(5), Integer(-1));
        QCOMPARE(flag_to_bit(-1), Integer(1));
        QCOMPARE(long_to_bit(0), Integer(0));
    }

    // The number of decimals follows the power of ten nearest on a logarithmic scale, so the steps
    // lie at 3.1623, 31.623 and so on, not at 10 and 100. With 6 digits the decimals are 5 minus
    // that power: 5 has logarithm 0.70, rounded to 1, which leaves 4; 2 has 0.30, rounded to 0,
    // which leaves 5.
    void sig_digits_patterns_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("5") << 5.0 << false << "#0.0000";
        QTest::newRow("2") << 2.0 << false << "0.00000";
        // Zero has no logarithm, so it needs a case of its own; it gets the same pattern as 2.
        QTest::newRow("0") << 0.0 << false << "0.00000";
        QTest::newRow("3.16227") << 3.16227 << false << "0.00000";
        QTest::newRow("3.16228") << 3.16228 << false << "#0.0000";
        QTest::newRow("31.6228") << 31.6228 << false << "##0.000";
        QTest::newRow("1000") << 1000.0 << false << "###0.00";
        QTest::newRow("10000") << 10000.0 << false << "####0.0";
        // The logarithm 4.70 rounds to 5, which leaves no decimals, although 10000 in the row
        // above still has one.
        QTest::newRow("50000") << 50000.0 << false << "######0";
        QTest::newRow("1e5") << 100000.0 << false << "######0";
        QTest::newRow("neg") << -5.0 << false << "#0.0000";
        // The shown sign costs one decimal, 3 in place of 4, and the pattern has one section for
        // positive and one for negative values.
        QTest::newRow("signed") << 5.0 << true << "+#0.000;-#0.000";
    }
    void sig_digits_patterns() {
        QFETCH(double, value);
        QFETCH(bool, sign);
        QFETCH(QString, pattern);
        QCOMPARE(sig_digits_pattern(value, 6, sign), pattern);
    }

    void patterns_format() {
        QCOMPARE(format_pattern(3.14159265, "#0.0000"), QString("3.1416"));
        QCOMPARE(format_pattern(0.5, "0.00000"), QString("0.50000"));
        QCOMPARE(format_pattern(12345.67, "######0"), QString("12346"));
        // With a single section a negative value gets its minus sign added; with two sections the
        // second one supplies the sign itself.
        QCOMPARE(format_pattern(-2.5, "#0.0000"), QString("-2.5000"));
        QCOMPARE(format_pattern(2.5, "+#0.000;-#0.000"), QString("+2.500"));
        QCOMPARE(format_pattern(-2.5, "+#0.000;-#0.000"), QString("-2.500"));
        // The pattern sets a least number of whole digits, not a greatest, so no leading digits
        // are lost.
        QCOMPARE(format_pattern(1234567.0, "#0.0"), QString("1234567.0"));
    }

    // The sign of the width chooses the side: positive aligns right, negative aligns left, and 0
    // gives an empty text.
    void fixed_and_long_formats() {
        Integer d = 2;
        // A zero fill goes between the sign and the digits, while the blank fill in the next check
        // goes before the sign.
        QCOMPARE(format_fixed(-3.14159, 8, d, false, "0"), QString("-0003.14"));
        QCOMPARE(format_fixed(-3.14159, 8, d, false, " "), QString("   -3.14"));
        QCOMPARE(format_fixed(-3.14159, -8, d, false, " "), QString("-3.14   "));
        QCOMPARE(format_fixed(2.5, 6, d, true, "0"), QString("+02.50"));
        QCOMPARE(format_fixed(2.5, 0, d, false, "0"), QString(""));
        // Two decimals would give "123.46"; the text is then cut to the width of 4, which leaves
        // the point at the end.
        QCOMPARE(format_fixed(123.456, 4, d, false, ""), QString("123."));
        // A negative number of decimals lets the function choose, and it writes its choice back
        // into the variable, here 7. It therefore has its own variable, so that d stays 2.
        Integer auto_d = -2;
        QCOMPARE(format_fixed(-3.14159, 8, auto_d, false, ""), QString("-3.14159"));
        QCOMPARE(auto_d, Integer(7));
        QCOMPARE(format_long(42, 5, true), QString("  +42"));
        // A whole number wider than its field is written in full; pad_text() below cuts "abcdef"
        // to 3 characters.
        QCOMPARE(format_long(123456, 3, false), QString("123456"));
        QCOMPARE(format_long(-7, -4, false), QString("-7  "));
        QCOMPARE(pad_text("abc", -5, "."), QString("abc.."));
        QCOMPARE(pad_text("abcdef", 3, "."), QString("abc"));
        // Width 0 means trimming only: outer blanks go and no fill is added.
        QCOMPARE(pad_text("  ab  ", 0, "."), QString("ab"));
        QCOMPARE(pad_text("ab", 4, "*"), QString("**ab"));
        QCOMPARE(repeat_text("ab", 3), QString("ababab"));
        QCOMPARE(repeat_text("ab", -1), QString(""));
    }

    // The second argument, not the value, sets how many whole digits are counted, so values
    // sharing a reference get the same number of decimals.
    void sig_digit_format() {
        // A reference of 1000 counts 4 digits: one decimal of 6, grouped.
        QCOMPARE(format_sig_digits(1234.567, 1000, 6), QString("1,234.6"));
        // The decimals are n less the counted digits less 1: 10000 counts 5 digits, and 6 - 5 - 1
        // leaves none.
        QCOMPARE(format_sig_digits(12345.678, 10000, 6), QString("12,346"));
        QCOMPARE(format_sig_digits(2.5, 5, 6), QString("2.5000"));
        // From 7.94 a reference counts one digit more.
        QCOMPARE(format_sig_digits(8.0, 8, 6), QString("8.000"));
        // Still below 7.94, so one digit is counted and 6 - 1 - 1 = 4 decimals remain; the
        // reference 8 above counts two and leaves 3.
        QCOMPARE(format_sig_digits(7.0, 7, 6), QString("7.0000"));
        // Seven whole digits already exceed the 6 asked for. The number is not shortened, but it
        // loses its decimals and its thousands separators.
        QCOMPARE(format_sig_digits(1234567.4, 1000000, 6), QString("1234567"));
        // Below 1 the text is cut to n - 2 characters, leading zero included.
        QCOMPARE(format_sig_digits(0.5, 0.5, 6), QString("0.50"));
        // The minus sign counts as well: 8 - 2 = 6 characters are "-0.250".
        QCOMPARE(format_sig_digits(-0.25, 0.5, 8), QString("-0.250"));
    }

    // The count limits how many elements are looked at, so with 1 the larger 7.0 is ignored. A
    // count of 0 still gives the first element.
    void max_of_array() {
        QCOMPARE(max_in_array(3, {1.0, 7.0, 3.0}), 7.0);
        QCOMPARE(max_in_array(1, {1.0, 7.0}), 1.0);
        QCOMPARE(max_in_array(0, {4.0}), 4.0);
    }

    void splitting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delim");
        // The greatest number of parts. The last part takes the unsplit rest, so "a,b,c,d" with 2
        // gives "a" and "b,c,d".
        QTest::addColumn<int>("upper");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("bounded") << "a,b,c,d"
                                 << "," << 2 << QStringList{"a", "b,c,d"};
        QTest::newRow("roomy") << "a,b,c,d"
                               << "," << 10 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("none") << "abc"
                              << "," << 10 << QStringList{"abc"};
        // Empty text gives one empty part, not an empty list, so callers can read the first part.
        QTest::newRow("empty") << ""
                               << "," << 10 << QStringList{""};
        // Empty fields are kept, including the one after a delimiter at the very end.
        QTest::newRow("empty fields") << "a||b|"
                                      << "|" << 10 << QStringList{"a", "", "b", ""};
        // An empty delimiter splits into single characters; the same limit holds, with the rest
        // left in the last part.
        QTest::newRow("chars") << "abc"
                               << "" << 20 << QStringList{"a", "b", "c"};
        QTest::newRow("chars bounded") << "abcdef"
                                       << "" << 3 << QStringList{"a", "b", "cdef"};
        QTest::newRow("chars empty") << ""
                                     << "" << 5 << QStringList{""};
        QTest::newRow("long delim") << "a<>b<>c"
                                    << "<>" << 10 << QStringList{"a", "b", "c"};
    }
    void splitting() {
        QFETCH(QString, text);
        QFETCH(QString, delim);
        QFETCH(int, upper);
        QFETCH(QStringList, parts);
        QCOMPARE(split_list(text, delim, upper), parts);
        // split_into() gets no limit of its own, only the vector. With upper + 1 slots it fills at
        // most upper of them, and the last check makes sure the extra slot stays empty.
        std::vector<QString> slots_(size_t(upper) + 1);
        QCOMPARE(int(split_into(text, delim, slots_)), int(parts.size()));
        QVERIFY(slots_[size_t(upper)].isEmpty() || upper == 0);
    }

    // Positions count from 1, and 0 means not found. The last two arguments are the position to
    // start from and which occurrence is wanted, where 0 asks for the last one.
    void searching() {
        QCOMPARE(nth_occurrence("a.b.c", ".", 1, 0), Integer(4));
        QCOMPARE(nth_occurrence("a.b.c", ".", 1, 1), Integer(2));
        QCOMPARE(nth_occurrence("a.b.c", ".", 3, 1), Integer(4));
        QCOMPARE(nth_occurrence("a.b.c", ".", 1, 3), Integer(0));
        // A search for the last occurrence that finds nothing gives 1 here, not the 0 of a counted
        // search; a caller cannot use 0 as the test for a miss in this mode.
        QCOMPARE(nth_occurrence("abc", ".", 2, 0), Integer(1));
        // Matches may overlap: "aa" is found in "aaa" at 1 and at 2, and count_occurrences()
        // counts both.
        QCOMPARE(nth_occurrence("aaa", "aa", 1, 2), Integer(2));
        QCOMPARE(count_occurrences("aaa", "aa"), Integer(2));
        // An empty search text matches once for each character.
        QCOMPARE(count_occurrences("abc", ""), Integer(3));
        QCOMPARE(count_occurrences("", "x"), Integer(0));
        QCOMPARE(insert_text("FS", 3, "1"), QString("FS1"));
        // The text goes in before the given position. Positions outside the text are moved to its
        // nearest end, as 0 and 99 show below.
        QCOMPARE(insert_text("CCA", 3, "1"), QString("CC1A"));
        QCOMPARE(insert_text("abc", 0, "x"), QString("xabc"));
        QCOMPARE(insert_text("abc", 99, "x"), QString("abcx"));
        QCOMPARE(join_first(",", 2, {"a", "b", "c"}), QString("a,b"));
        // A count of 0 still gives the first element.
        QCOMPARE(join_first(",", 0, {"a", "b"}), QString("a"));
        QVERIFY(starts_with("abc", ""));
        QVERIFY(!starts_with("abc", "B"));
    }

    void replacing() {
        QCOMPARE(replace_all("aaa", "a", "b"), QString("bbb"));
        QCOMPARE(replace_all("a//b", "/", "\\"), QString("a\\\\b"));
        // Searching for nothing changes nothing.
        QCOMPARE(replace_all("abc", "", "x"), QString("abc"));
        // A replacement that holds the searched text does not loop.
        QCOMPARE(replace_all("xx", "x", "xx"), QString("xxxx"));
        // One pass over pairs that do not overlap gives two replacements; the result is not
        // searched again, or "aa" would shrink to "a".
        QCOMPARE(replace_all("aaaa", "aa", "a"), QString("aa"));
    }

    // The backslashes are doubled for C++, so "a\\nb" holds four characters: a, a backslash, n and
    // b.
    void escapes() {
        QCOMPARE(decode_escapes("a\\nb"), QString("a\nb"));
        QCOMPARE(decode_escapes("\\r\\t\\f\\b\\v\\\\"), QString("\r\t\f\b\v\\"));
        // A zero character would end a C string literal, so the length and the code are checked
        // instead of comparing texts.
        QCOMPARE(decode_escapes("\\0").size(), 1);
        QCOMPARE(decode_escapes("\\0")[0].unicode(), ushort(0));
        // An unknown escape keeps its backslash, and so does a backslash at the end of the text.
        QCOMPARE(decode_escapes("\\q"), QString("\\q"));
        QCOMPARE(decode_escapes("end\\"), QString("end\\"));
        // Decoding goes from left to right and uses up both backslashes first, so the n after them
        // stays a letter and no line feed appears.
        QCOMPARE(decode_escapes("\\\\n"), QString("\\n"));
    }

    void lists() {
        QVERIFY(is_in_list("e", "aeiou", ""));
        QVERIFY(is_in_list("ab", "abc,ab", ","));
        QVERIFY(!is_in_list("a", "abc", ","));
        // An empty item is not found even though the list has an empty field.
        QVERIFY(!is_in_list("", "a,,b", ","));
        // Without a delimiter the list is read in pieces as long as the item. Here the pieces are
        // "n,8", "o,8", "e,8", "o,7" and "e,7", so "e,8" is the third. The item in the next check
        // does occur in the text, but across two pieces, and is not found.
        QVERIFY(is_in_list("e,8", "n,8o,8e,8o,7e,7", ""));
        QVERIFY(!is_in_list(",8o", "n,8o,8e,8o,7e,7", ""));
        QCOMPARE(find_in_list("?g", "|", "?/|?_|?g"), QString("?g"));
        QVERIFY(is_line_break("\r\n"));
        // Two characters count as one line break only as carriage return and line feed, not as two
        // line feeds.
        QVERIFY(!is_line_break("\n\n"));
        QVERIFY(is_blank(" \t"));
        // Blank means at least one character, so empty text is not blank.
        QVERIFY(!is_blank(""));
        QVERIFY(!is_blank(" x"));
    }

    void indexes_and_version() {
        QCOMPARE(index_letter(0), QString("A"));
        QCOMPARE(index_letter(9), QString("J"));
        // Letters run on by character code after Z: A is 65, and 65 + 31 = 96 is the backquote.
        QCOMPARE(index_letter(31), QString("`"));
        // The index counts from 0 but the digit from 1.
        QCOMPARE(index_digit(2), QString("3"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, index_letter(300));
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(version_text()).hasMatch());
    }

    // The next column is the position, counted from 1, of the first character that was not used;
    // after a complete read it is the length plus 1. Reading stops at the first character that
    // does not fit and keeps the value so far.
    void integer_parsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("is_int");
        QTest::newRow("neg") << "-123x" << qlonglong(-123) << 5 << false;
        QTest::newRow("eleven nines") << "99999999999" << qlonglong(999999999) << 10 << false;
        QTest::newRow("max long") << "2147483647" << qlonglong(2147483647) << 11 << false;
        // A digit that would exceed the limit is left unread, not wrapped: after 214748364 the 8
        // would pass 2147483647, so reading ends at position 10.
        QTest::newRow("past max long") << "2147483648" << qlonglong(214748364) << 10 << false;
        QTest::newRow("empty") << "" << qlonglong(0) << 1 << false;
        QTest::newRow("lone sign") << "-" << qlonglong(0) << 2 << false;
        QTest::newRow("plus") << "+12" << qlonglong(12) << 4 << false;
        // Leading blanks are not skipped, so nothing is read and the position stays at 1.
        QTest::newRow("blank first") << " 12" << qlonglong(0) << 1 << false;
        QTest::newRow("int max") << "32767" << qlonglong(32767) << 6 << true;
        // The same rule with the limit 32767: 3276 fits, and the last 8 is left at position 5.
        QTest::newRow("int past max") << "32768" << qlonglong(3276) << 5 << true;
        QTest::newRow("int neg") << "-32767" << qlonglong(-32767) << 7 << true;
    }
    void integer_parsing() {
        QFETCH(QString, text);
        QFETCH(qlonglong, value);
        QFETCH(int, next);
        QFETCH(bool, is_int);
        // -1 is not a possible result, so the check at the end shows that the position was really
        // written.
        Integer idx = -1;
        if (is_int)
            QCOMPARE(qlonglong(parse_int(text, idx)), value);
        else
            QCOMPARE(qlonglong(parse_long(text, idx)), value);
        QCOMPARE(int(idx), next);
    }

    // Succeeds only if the whole text was used, and empty text counts as 0. The value and the
    // position are written on failure too: "12a" returns false but leaves 12 and position 3, so
    // callers must look at the return value first.
    void whole_integers() {
        Integer v = 5, idx = 0;
        QVERIFY(parse_int_whole("", v, idx));
        QCOMPARE(v, Integer(0));
        QVERIFY(parse_int_whole("-12", v, idx));
        QCOMPARE(v, Integer(-12));
        QVERIFY(!parse_int_whole("12a", v, idx));
        QCOMPARE(v, Integer(12));
        QCOMPARE(idx, Integer(3));
        // 40000 lies above the limit of 32767, so it cannot be used up whole.
        QVERIFY(!parse_int_whole("40000", v, idx));
    }
};

VRK_TEST_CLASS(TestTolzText)
#include "tst_tolz_text.moc"

/*
 * Checks the conversions between hex text and 32-, 16- and 8-bit integers, single-precision floats
 * and character strings. Most slots run a table of inputs against expected results. The hex_to_
 * readers answer bad text with a message box and the end of the program, so fatal_message runs
 * them under a scripted prompter and catches the ProgramEnded exception, which lets the box text
 * be compared. The parse_ functions get the same kinds of text and must give an empty optional
 * instead. Float results are also compared bit for bit, with bits_text giving the expected digits.
 */
#include "common/names.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "link/hexstr.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The IEEE bits written independently of the module: 8 upper-case digits.
QString bits_text(uint32_t bits) {
    // The fill of zeros to width 8 matters for small patterns: bits 1 must read 00000001, not 1.
    return QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

// Runs a conversion that must end the program, and returns the message the
// standard box showed (empty when the program did not end after one box).
QString fatal_message(const std::function<void()>& call) {
    // Must exist before call() runs, with one Ok scripted, so that the one expected box gets its
    // answer.
    vrk::test::ScriptedPrompter p;
    p.message_answers = {platform::MsgAnswer::Ok};
    // Stays -1 when the call returns normally, so a conversion that wrongly accepts its text fails
    // the check for code 1.
    int code = -1;
    try {
        call();
    } catch (const tolz::ProgramEnded& e) {
        code = e.code;
    }
    // A wrong ending comes back as a bracketed text with the code and box count. It equals no
    // expected message, so the caller's QCOMPARE fails and prints what happened.
    if (code != 1 || p.messages.size() != 1 || !p.done())
        return QStringLiteral("<no fatal end: code %1, %2 boxes>").arg(code).arg(p.messages.size());
    const auto& m = p.messages.front();
    if (!m.title.isEmpty() || m.buttons != platform::MsgButtons::Ok ||
        m.icon != platform::MsgIcon::None)
        return QStringLiteral("<not a plain OK box>");
    return m.text;
}

} // namespace

class TestHexstr : public QObject {
    Q_OBJECT
private slots:
    // Hex text needs at least one character and nothing but 0-9, a-f and A-F: no sign, prefix or
    // blank. Length is no limit, as the 19-digit row shows. The full-width digit guards against a
    // Unicode-wide digit test, which would accept it.
    void recognises_hex_text() {
        struct Case {
            QString text;
            bool hex;
        } cases[] = {
            {"", false},
            {"0a1F", true},
            {"12 ", false},
            {" 12", false},
            {"0123456789abcdefABCDEF", true},
            {"g", false},
            {"-1", false},
            {"&H1", false},
            {"0x1", false},
            {QString(QChar(0xB5)), false},
            {QString(QChar(0xFF11)), false}, // a full-width digit one
            {"123456789ABCDEF0123", true},
        };
        // QVERIFY2 leaves the slot at the first failure, so the message carries the text to show
        // which row it was; later rows are not run.
        for (const auto& c : cases)
            QVERIFY2(hexstr::is_hex_text(c.text) == c.hex, qPrintable(c.text));
    }

    // The digits are taken as a 32-bit two's complement pattern, so 7FFFFFFF is the largest value
    // and 80000000 the smallest. The limit is on the value and not on the text length:
    // 0000000080000000 has 16 digits and is still accepted, while 123456789 is refused in the
    // fatal cases below.
    void reads_32_bit_values() {
        vrk::test::ScriptedPrompter p; // no box may appear
        struct Case {
            QString text;
            Long want;
        } cases[] = {
            {"0", 0},
            {"ffff", 65535}, // fewer than 8 digits are never negative
            {"7FFFFFFF", std::numeric_limits<Long>::max()},
            {"80000000", std::numeric_limits<Long>::min()},
            {"FFFFFFFF", -1},
            {"fffffffe", -2},
            {"1a2B", 0x1A2B},
            {"000000001", 1}, // leading zeros do not widen the value
            {"0000000080000000", std::numeric_limits<Long>::min()},
        };
        for (const auto& c : cases)
            QVERIFY2(hexstr::hex_to_long(c.text) == c.want, qPrintable(c.text));
        VERIFY_PROMPTER_DONE(p);
    }

    // Excess width is no error for 16 bits: 12345 keeps 2345, and 1FFFF keeps FFFF, which is -1.
    // The 20-digit row would not fit in 64 bits either, yet its last four digits 7FFF still give
    // 32767.
    void reads_16_and_8_bit_values() {
        vrk::test::ScriptedPrompter p;
        struct Case16 {
            QString text;
            Integer want;
        } c16[] = {
            {"FFFF", -1},
            {"7F", 127},
            {"7fff", 32767},
            {"8000", -32768},
            {"0", 0},
            // wider values: the low 16 bits as two's complement
            {"12345", 0x2345},
            {"1FFFF", -1},
            {"FFFF8000", -32768},
            {"123456789ABCDEF07FFF", 32767},
        };
        for (const auto& c : c16)
            QVERIFY2(hexstr::hex_to_int16(c.text) == c.want, qPrintable(c.text));

        // Bytes are unsigned, so 80 is 128 and not -128. Leading zeros are fine (00FF is 255), but
        // a value above FF is refused, unlike in the 16-bit reader.
        struct Case8 {
            QString text;
            Byte want;
        } c8[] = {{"FF", 255}, {"0a", 10}, {"7", 7}, {"00", 0}, {"80", 128}, {"00FF", 255}};
        for (const auto& c : c8)
            QVERIFY2(hexstr::hex_to_byte(c.text) == c.want, qPrintable(c.text));
        VERIFY_PROMPTER_DONE(p);
    }

    // The 32-bit message adds the text's length and its character codes in hex, each code with its
    // own leading space, so an empty text gives "(Length=0:)". The 16- and 8-bit messages stop
    // after the quoted text. hex_to_single fails with the 32-bit message, and hex_to_text with the
    // 8-bit one, quoting only the pair it failed on: 41G2 reports G2.
    void bad_hex_ends_the_program_with_its_message() {
        const QString b32 = QStringLiteral("Bad 32-bit Hex Number:");
        const QString b16 = QStringLiteral("Bad 16-bit Integer Hex Number:");
        const QString b8 = QStringLiteral("Bad 8-bit Integer Hex Number:");
        struct Case {
            // Held as a callable so the conversion runs inside fatal_message, under its prompter
            // and try block, and not while the table is being built.
            std::function<void()> call;
            QString message;
        } cases[] = {
            {[] { hexstr::hex_to_long("1G"); },
             b32 + "\"1G\"" + names::kCrLf + "(Length=2: 31 47)" + names::kCrLf},
            {[] { hexstr::hex_to_long(""); },
             b32 + "\"\"" + names::kCrLf + "(Length=0:)" + names::kCrLf},
            {[] { hexstr::hex_to_long("123456789"); },
             b32 + "\"123456789\"" + names::kCrLf + "(Length=9: 31 32 33 34 35 36 37 38 39)" +
                 names::kCrLf},
            {[] { hexstr::hex_to_long(QString(QChar(0xB5)) + " "); },
             b32 + "\"" + QChar(0xB5) + " \"" + names::kCrLf + "(Length=2: B5 20)" + names::kCrLf},
            {[] { hexstr::hex_to_single("3F80000X"); }, b32 + "\"3F80000X\"" + names::kCrLf +
                                                            "(Length=8: 33 46 38 30 30 30 30 58)" +
                                                            names::kCrLf},
            {[] { hexstr::hex_to_int16(""); }, b16 + "\"\""},
            {[] { hexstr::hex_to_int16("-1"); }, b16 + "\"-1\""},
            {[] { hexstr::hex_to_int16("12 "); }, b16 + "\"12 \""},
            {[] { hexstr::hex_to_byte("G1"); }, b8 + "\"G1\""},
            {[] { hexstr::hex_to_byte(""); }, b8 + "\"\""},
            {[] { hexstr::hex_to_byte("100"); }, b8 + "\"100\""},
            {[] { hexstr::hex_to_text("41G2", false); }, b8 + "\"G2\""},
            {[] { hexstr::hex_to_text("41 4", true); }, b8 + "\" 4\""},
        };
        for (const auto& c : cases)
            QCOMPARE(fatal_message(c.call), c.message);
    }

    void pure_parsers_give_no_value_and_show_nothing() {
        vrk::test::ScriptedPrompter p; // no box may appear
        // Good texts give what the fatal readers give.
        QCOMPARE(hexstr::parse_hex_long("80000000"), std::optional<Long>(INT32_MIN));
        QCOMPARE(hexstr::parse_hex_long("0000000080000000"), std::optional<Long>(INT32_MIN));
        QCOMPARE(hexstr::parse_hex_int16("1FFFF"), std::optional<Integer>(-1));
        QCOMPARE(hexstr::parse_hex_byte("0a"), std::optional<Byte>(10));
        QCOMPARE(hexstr::parse_hex_single("C0200000"), std::optional<Single>(-2.5f));
        // Zero is a real result here: the optional must hold 0.0f and not be empty.
        QCOMPARE(hexstr::parse_hex_single("00000000"), std::optional<Single>(0.0f));
        QCOMPARE(hexstr::parse_hex_text("41004243", true), std::optional<QString>("A?BC"));
        // With false, reading stops at the 00 pair, so the bad GG after it is never looked at and
        // the result is A.
        QCOMPARE(hexstr::parse_hex_text("4100GG", false), std::optional<QString>("A"));
        // The texts the fatal readers end the program on.
        for (const QString& bad : {QString(), QString("1G"), QString("123456789"),
                                   QString(QChar(0xB5)), QString("-1"), QString("12 ")})
            QVERIFY2(!hexstr::parse_hex_long(bad), qPrintable(bad));
        for (const QString& bad : {QString(), QString("-1"), QString("12 ")})
            QVERIFY2(!hexstr::parse_hex_int16(bad), qPrintable(bad));
        for (const QString& bad : {QString(), QString("G1"), QString("100")})
            QVERIFY2(!hexstr::parse_hex_byte(bad), qPrintable(bad));
        QVERIFY(!hexstr::parse_hex_single("3F80000X"));
        QVERIFY(!hexstr::parse_hex_single(""));
        QVERIFY(!hexstr::parse_hex_text("41G2", false));
        QVERIFY(!hexstr::parse_hex_text("41 4", true));
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(p.messages.empty());
    }

    // The width counts digits from the right: 74565 is 12345 in hex, so 2 digits give 45. Wider
    // requests are filled with zeros even for negative numbers, so -1 in 10 digits is 00FFFFFFFF.
    // A width of zero or less gives an empty text. Since at most 16 zeros are added, a width of 30
    // for the value 0 gives only 17 characters.
    void writes_fixed_width_hex() {
        struct Case {
            Long value;
            Integer digits;
            QString want;
        } cases[] = {
            {255, 4, "00FF"},
            {-1, 4, "FFFF"},
            {-1, 8, "FFFFFFFF"},
            {74565, 2, "45"},
            {10, 3, "00A"},
            {7, 2, "07"},
            {0, 1, "0"},
            {0, 8, "00000000"},
            {123456, 0, ""},
            {-1, 0, ""},
            {5, -3, ""},
            {std::numeric_limits<Long>::min(), 8, "80000000"},
            {0xABCDEF, 8, "00ABCDEF"},
            {-1, 10, "00FFFFFFFF"},
            {0, 30, QString(17, QLatin1Char('0'))}, // at most 16 zeros added
            {0x1F, 24, QString(16, QLatin1Char('0')) + "1F"},
        };
        for (const auto& c : cases)
            QCOMPARE(hexstr::long_to_hex(c.value, c.digits), c.want);
    }

    void float_patterns() {
        vrk::test::ScriptedPrompter p;
        const Single smallest = std::numeric_limits<Single>::denorm_min();
        QCOMPARE(hexstr::single_to_hex(1.0f), QStringLiteral("3F800000"));
        // C0200000 has the sign bit set, exponent 128 and a fraction of 0.25, which makes -1.25 *
        // 2 = -2.5.
        QCOMPARE(hexstr::single_to_hex(-2.5f), QStringLiteral("C0200000"));
        QCOMPARE(hexstr::single_to_hex(0.1f), QStringLiteral("3DCCCCCD"));
        QCOMPARE(hexstr::single_to_hex(smallest), QStringLiteral("00000001"));
        QCOMPARE(hexstr::single_to_hex(-smallest), QStringLiteral("80000001"));
        QCOMPARE(hexstr::single_to_hex(0.0f), QStringLiteral("00000000"));
        // Negative zero is written without its sign, although -smallest above keeps it. The
        // round-trip test must therefore leave out 80000000.
        QCOMPARE(hexstr::single_to_hex(-0.0f), QStringLiteral("00000000"));

        QCOMPARE(hexstr::hex_to_single("BF800000"), -1.0f);
        QCOMPARE(hexstr::hex_to_single("C0200000"), -2.5f);
        QCOMPARE(hexstr::hex_to_single("c0200000"), -2.5f);
        QCOMPARE(hexstr::hex_to_single("00000001"), smallest);
        QCOMPARE(hexstr::hex_to_single("00000000"), 0.0f);
        // A float QCOMPARE cannot tell 0.0 from -0.0, so the sign is checked separately.
        QVERIFY(!std::signbit(hexstr::hex_to_single("00000000")));
        // Digits past the eighth are ignored here, while hex_to_long refuses 123456789 as too
        // large.
        QCOMPARE(hexstr::hex_to_single("3F800000FFFF"), 1.0f); // only the first 8 count

        // Exponent all ones: the infinity or NaN the bits stand for, no box.
        QCOMPARE(hexstr::hex_to_single("7F800000"), std::numeric_limits<Single>::infinity());
        QCOMPARE(hexstr::hex_to_single("FF800000"), -std::numeric_limits<Single>::infinity());
        // All exponent bits set with a non-zero fraction is a NaN. Only that much is checked, not
        // its sign or fraction bits.
        QVERIFY(std::isnan(hexstr::hex_to_single("7FC00000")));
        QVERIFY(std::isnan(hexstr::hex_to_single("FFFFFFFF")));
        QCOMPARE(hexstr::single_to_hex(std::numeric_limits<Single>::infinity()),
                 QStringLiteral("7F800000"));
        QCOMPARE(hexstr::single_to_hex(-std::numeric_limits<Single>::infinity()),
                 QStringLiteral("FF800000"));
        VERIFY_PROMPTER_DONE(p);
    }

    void float_patterns_round_trip_exactly() {
        vrk::test::ScriptedPrompter p;
        // In the first loop i fills the top 12 bits (sign, exponent and three fraction bits), and
        // the shifted product fills the other 20, so the two parts never overlap.
        std::vector<uint32_t> patterns;
        // Every 2^20th pattern, with its low bits stirred so the fraction varies.
        for (uint32_t i = 0; i < 4096; ++i)
            patterns.push_back((i << 20) | ((i * 2654435761u) >> 12));
        // Just below and at each power of two, normal and subnormal; the
        // subnormal range and its border with the normal numbers.
        for (uint32_t e = 0; e < 255; ++e)
            for (uint32_t sign : {0u, 0x80000000u}) {
                // For exponent 127 these three are 3FFFFFFF just below 2.0, 3F800000 which is 1.0,
                // and 3F800001 just above it. Exponent 0 gives the largest subnormal, zero and the
                // smallest subnormal. The loop stops at 254 because 255 means infinity or NaN.
                patterns.push_back(sign | (e << 23) | 0x7FFFFFu);
                patterns.push_back(sign | (e << 23));
                patterns.push_back(sign | (e << 23) | 1u);
            }
        for (uint32_t b : {0x00000001u, 0x00000002u, 0x00000003u, 0x003FFFFFu, 0x00400000u,
                           0x007FFFFFu, 0x00800000u, 0x00800001u, 0x3F7FFFFFu, 0x3FFFFFFFu,
                           0x4B7FFFFFu, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3DCCCCCDu, 0x80000001u})
            patterns.push_back(b);

        int checked = 0;
        for (uint32_t bits : patterns) {
            // Both zeros are written as 00000000, so the negative one could not come back with the
            // same bits.
            if ((bits & 0x7F800000u) == 0x7F800000u || bits == 0 || bits == 0x80000000u)
                continue; // not finite, or a zero
            const Single v = std::bit_cast<Single>(bits);
            const QString hex = hexstr::single_to_hex(v);
            QVERIFY2(hex == bits_text(bits), qPrintable(bits_text(bits) + " gave " + hex));
            const Single back = hexstr::hex_to_single(hex);
            // Compares bits because QCOMPARE on floats allows a small relative difference, which
            // would hide an error in the last digit.
            QVERIFY2(std::bit_cast<uint32_t>(back) == bits, qPrintable(hex));
            QVERIFY2(std::bit_cast<uint32_t>(hexstr::hex_to_single(hex.toLower())) == bits,
                     qPrintable(hex));
            ++checked;
        }
        // Guards against a skip condition that grows too wide and leaves the loop passing on
        // nothing. As built, 5622 of the 5641 patterns are checked.
        QVERIFY(checked > 4000);
        VERIFY_PROMPTER_DONE(p);
    }

    // text_to_hex writes exactly count characters, cutting a longer text and filling a shorter one
    // with 00. The separator goes before each pair, the first included, so A with a blank gives "
    // 41". A character outside Latin-1 becomes 3F, the question mark.
    void texts_as_character_codes() {
        vrk::test::ScriptedPrompter p;
        struct ToHex {
            QString text;
            Integer count;
            QString separator;
            QString want;
        } to[] = {
            {"AB", 4, "", "41420000"},
            {"A", 1, " ", " 41"},
            {"ABC", 2, "", "4142"},
            {"", 2, "-", "-00-00"},
            {"xyz", 0, " ", ""},
            {QString(QChar(0xB5)), 1, "", "B5"},
            {QString(QChar(0x20AC)), 1, "", "3F"}, // outside Latin-1
            {QString("1+2") + QChar(0xFF), 3, ",", ",31,2B,32"},
        };
        for (const auto& c : to)
            QCOMPARE(hexstr::text_to_hex(c.text, c.count, c.separator), c.want);
        // Five characters in a field of 20 still give 40 digits, because the length depends on
        // count alone.
        QCOMPARE(hexstr::text_to_hex("CH1*2", 20, "").size(), 40);

        // Digits are read in pairs and a single one left at the end is dropped: 414 gives A. Codes
        // from 20 to 7E are shown as characters. At others, such as 00, 1F, 7F or B5, show_bad
        // puts a question mark and goes on, while without it the text ends there.
        struct FromHex {
            QString hex;
            bool show_bad;
            QString want;
        } from[] = {
            {"414243", false, "ABC"}, {"41004243", true, "A?BC"},
            {"41004243", false, "A"}, {"414", false, "A"},
            {"6a6B", false, "jk"},    {"7E7F20", true, "~? "},
            {"7E7F20", false, "~"},   {"1F41", false, ""},
            {"B541", true, "?A"},     {"", true, ""},
            {"4", true, ""},
        };
        for (const auto& c : from)
            QCOMPARE(hexstr::hex_to_text(c.hex, c.show_bad), c.want);

        // A formula travels out and back unchanged, padding dropped.
        const QString formula = QStringLiteral("A B * 2.5 + ~");
        // The 13 characters are followed by seven 00 pairs, and false makes the reader stop at the
        // first. With true the result would end in seven question marks.
        QCOMPARE(hexstr::hex_to_text(hexstr::text_to_hex(formula, 20, ""), false), formula);
        VERIFY_PROMPTER_DONE(p);
    }
};

// The .moc include after this line supplies the meta-object code that Q_OBJECT needs when its
// class is defined in a .cpp file.
VRK_TEST_CLASS(TestHexstr)
#include "tst_hexstr.moc"

/*
 * Checks the text digest and the tech mode built on it. A typed code is looked up in a scrambled,
 * space-separated list; its position selects a word whose five bits switch features, and the
 * digest of the code is stored in shared settings. Reloading turns a stored digest back into the
 * word, and the start-up step may then look for a newer version. The mode lives both in the module
 * and in the settings, so init() has to reset both before each test.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "common/tolz_digest.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace {
const QString kShared = QStringLiteral("VRK-Shared");
const QString kSettings = QStringLiteral("Settings");
// Holds the digest of the accepted code, never the code as typed. The key is absent while the mode
// is off.
const QString kMode = QStringLiteral("Tech Mode");
// The default codes, as a technician types them.
const QStringList kCodes = {"q7Rmx2Tk", "Vb83wLpZ", "hZ4nq9Es", "K2pfW7yu", "t9DxcM3r"};

std::optional<QString> stored_mode() {
    return platform::settings::get(kShared, kSettings, kMode);
}

// Puts plain codes into the form the code list is kept in: each character moves up by one, and
// spaces stay because they separate the entries. "abc def" becomes "bcd efg".
QString scrambled(const QString& plain) {
    QString s;
    for (QChar c : plain)
        s += c == u' ' ? c : QChar(static_cast<char16_t>(c.unicode() + 1));
    return s;
}
} // namespace

class TestDigestTechMode : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // This also removes a "Tech Codes" list left by an earlier test, so the default codes
        // apply again.
        platform::settings::delete_section(kShared, kSettings);
        platform::settings::delete_section(kShared, "Directories");
        // Deleting the settings does not clear the word held by the module; a refused code does,
        // and an empty code is always refused.
        vrk_mode::apply_tech_code(QString(), false);
        platform::app::set_command_line(QString());
    }

    void hex8_and_bit_helpers() {
        // Negative values appear in two's complement, and small ones are padded with zeros to
        // eight digits.
        QCOMPARE(tolz::hex8_text(-1), QString("FFFFFFFF"));
        QCOMPARE(tolz::hex8_text(255), QString("000000FF"));
        QCOMPARE(tolz::hex8_text(0), QString("00000000"));
        QCOMPARE(tolz::hex8_text(std::numeric_limits<Long>::min()), QString("80000000"));
        QCOMPARE(tolz::hex8_text(0x7FFFFFFF), QString("7FFFFFFF"));
        // Only the lowest eight bits are moved to the top: 0x1FF is cut to 0xFF and gives
        // 0xFF000000. The same goes for -1.
        QCOMPARE(tolz::byte_to_top(0x1FF), Long(0xFF000000u));
        QCOMPARE(tolz::byte_to_top(-1), Long(0xFF000000u));
        QCOMPARE(tolz::byte_to_top(0x7F), Long(0x7F000000));
        // The shift works on the bit pattern, so nothing overflows: 0x40000000 becomes 0x80000000,
        // the smallest Long, and shifting that once more drops its only bit and leaves 0.
        QCOMPARE(tolz::shift_left1(0x40000000), std::numeric_limits<Long>::min());
        QCOMPARE(tolz::shift_left1(std::numeric_limits<Long>::min()), Long(0));
        QCOMPARE(tolz::shift_left1(-1), Long(-2));
        // 0x7FFFFFFF shifted by one is 0xFFFFFFFE, which reads as -2.
        QCOMPARE(tolz::shift_left1(0x7FFFFFFF), Long(-2));
    }

    // A digest has 32 hex digits. These are fixed expected values: digests are kept in settings
    // that programs share, so a changed result would no longer match what is stored.
    void digest_vectors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "00000000000000000000000000000000";
        QTest::newRow("abc") << "abc"
                             << "2C17398C72EB46945C195FF7EE73375C";
        QTest::newRow("ABC") << "ABC"
                             << "AF8229AAE9A1357C6D290F64D9C58F97";
        QTest::newRow("a") << "a"
                           << "A864DB20093BEA251444510C2B7A789A";
        QTest::newRow("pamrot") << "pamrot"
                                << "5C7B811B5AC2D00BF1CB216B30A19E6D";
        QTest::newRow("micro sign") << QString(QChar(0xB5)) << "AAFBE615AE9FC6B8096FB2B3A33526C3";
    }
    void digest_vectors() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(tolz::text_digest(text), digest);
        // The first eight digits are a plain CRC of the text with start value 0, which ties the
        // digest to the function tested on its own below.
        QCOMPARE(tolz::hex8_text(tolz::crc32_msb_first(text, 0, 0x04C11DB7)), digest.left(8));
    }

    void characters_count_by_their_ansi_code() {
        // The euro sign, curly quotes and dashes have codes of their own in
        // code page 1252; the digest of each is that of its byte.
        struct Case {
            // Pairs a character with its byte in code page 1252. From 0x80 to 0x9F the two mostly
            // differ, as with the euro sign, 0x20AC and 0x80; 0x0081 has no character there and
            // keeps its own value.
            char16_t unicode;
            uint8_t code;
        } cases[] = {{0x20AC, 0x80}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2013, 0x96},
                     {0x2014, 0x97}, {0x2122, 0x99}, {0x0178, 0x9F}, {0x00B5, 0xB5},
                     {0x00E9, 0xE9}, {0x0081, 0x81}, {'A', 'A'}};
        // The check of one byte, written out here.
        const auto crc_of_byte = [](uint8_t byte) {
            // The byte enters at the top, and eight rounds shift it out, applying the polynomial
            // whenever the top bit was set. For byte 0x01, seven shifts give 0x80000000 and the
            // eighth leaves 0x04C11DB7.
            uint32_t crc = uint32_t(byte) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            return Long(crc);
        };
        for (const Case& c : cases) {
            QCOMPARE(int(tolz::ansi_code(QChar(c.unicode))), int(c.code));
            QCOMPARE(tolz::crc32_msb_first(QString(QChar(c.unicode)), 0, 0x04C11DB7),
                     crc_of_byte(c.code));
        }
        // Distinct characters keep distinct digests; one the page lacks is "?".
        QVERIFY(tolz::text_digest(QString(QChar(0x20AC))) !=
                tolz::text_digest(QString(QChar(0x2014))));
        QCOMPARE(int(tolz::ansi_code(QChar(0x0100))), int('?'));
        // All characters that the page lacks turn into "?", so texts that differ only in such
        // characters share one digest.
        QCOMPARE(tolz::text_digest(QString(QChar(0x4E2D))), tolz::text_digest("?"));
    }

    void crc_continues_from_start() {
        // No final step alters the result, so the CRC of "ab" can be passed as the start value for
        // "c" and yields the CRC of "abc".
        const Long ab = tolz::crc32_msb_first("ab", 0, 0x04C11DB7);
        QCOMPARE(tolz::crc32_msb_first("c", ab, 0x04C11DB7),
                 tolz::crc32_msb_first("abc", 0, 0x04C11DB7));
    }

    void each_code_gives_its_word_and_colour_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("colour");
        // Written with bit 0 first, the reverse of the usual notation: 20 is 16 + 4, so bits 2 and
        // 4 are set and the text is "00101".
        QTest::addColumn<QString>("bits");
        QTest::newRow("1st") << 0 << 31 << 0x60E000 << "11111";
        QTest::newRow("2nd") << 1 << 30 << 0xC8A2C8 << "01111";
        QTest::newRow("3rd") << 2 << 20 << 0xD0D000 << "00101";
        QTest::newRow("4th") << 3 << 24 << 0xA0A0A0 << "00011";
        QTest::newRow("5th") << 4 << 16 << 0x80A080 << "00001";
    }
    void each_code_gives_its_word_and_colour() {
        QFETCH(int, index);
        QFETCH(int, word);
        QFETCH(int, colour);
        QFETCH(QString, bits);
        vrk_mode::apply_tech_code(kCodes[index], false);
        QCOMPARE(int(vrk_mode::tech_mode_word()), word);
        const QString got = QString("%1%2%3%4%5")
                                .arg(int(vrk_mode::tech_bit0_set()))
                                .arg(int(vrk_mode::tech_bit1_set()))
                                .arg(int(vrk_mode::tech_bit2_set()))
                                .arg(int(vrk_mode::tech_bit3_set()))
                                .arg(int(vrk_mode::tech_bit4_set()));
        QCOMPARE(got, bits);
        // A value that none of the rows expects, so a match shows that the call really wrote the
        // colour.
        Long c = 0x123456;
        QVERIFY(vrk_mode::tech_mode_color(c));
        QCOMPARE(int(c), colour);
        QCOMPARE(stored_mode().value_or(""), tolz::text_digest(kCodes[index]));
        // Reading the default code list writes none of it.
        QVERIFY(!platform::settings::get(kShared, kSettings, "Tech Codes").has_value());
    }

    void refused_code_ends_the_mode_everywhere_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("wrong") << "nonsense";
        // Upper and lower case count as different, so a code in the wrong case is refused.
        QTest::newRow("other case") << kCodes[0].toUpper();
        // The text as it stands in the list is no code; only the plain form is accepted.
        QTest::newRow("scrambled form") << scrambled(kCodes[0]);
        // The input is compared with one entry at a time, so two valid codes typed together match
        // none.
        QTest::newRow("two codes") << kCodes[0] + " " + kCodes[1];
    }
    void refused_code_ends_the_mode_everywhere() {
        QFETCH(QString, code);
        // Switches the mode on first, so that there is a word and a stored digest for the refused
        // code to take away.
        vrk_mode::apply_tech_code(kCodes[1], false);
        QVERIFY(stored_mode().has_value());
        vrk_mode::apply_tech_code(code, false);
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
        QVERIFY(!stored_mode().has_value());
        Long c = 0x123456;
        QVERIFY(!vrk_mode::tech_mode_color(c));
        // With the mode off, the caller's colour is left as it was, so the return value need not
        // be checked before using the variable.
        QCOMPARE(int(c), 0x123456);
    }

    void stored_digest_is_reevaluated() {
        // Another program accepted the 3rd code.
        platform::settings::save(kShared, kSettings, kMode, tolz::text_digest(kCodes[2]));
        vrk_mode::reload_tech_mode();
        QCOMPARE(int(vrk_mode::tech_mode_word()), 20);
        QVERIFY(vrk_mode::tech_bit2_set() && vrk_mode::tech_bit4_set());
        QVERIFY(!vrk_mode::tech_bit0_set() && !vrk_mode::tech_bit1_set() &&
                !vrk_mode::tech_bit3_set());

        // A digest no code matches: 0 and the key goes.
        platform::settings::save(kShared, kSettings, kMode, tolz::text_digest("other"));
        // Reloading also writes: a digest without a matching entry is removed, which ends the mode
        // for other readers of the shared key.
        vrk_mode::reload_tech_mode();
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
        QVERIFY(!stored_mode().has_value());

        // Missing key: 0, nothing written.
        vrk_mode::reload_tech_mode();
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
        QVERIFY(!stored_mode().has_value());

        // The digest of "" restores nothing, even with an empty entry in the list.
        platform::settings::save(kShared, kSettings, "Tech Codes", scrambled("abc  def"));
        // The two spaces leave an empty entry in the middle of the list, whose digest would equal
        // the stored one if empty entries were compared.
        platform::settings::save(kShared, kSettings, kMode, tolz::text_digest(""));
        vrk_mode::reload_tech_mode();
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
        QVERIFY(!stored_mode().has_value());
    }

    void empty_entries_never_accept_an_empty_code() {
        // One word per list position; match_tech_code() returns 0 when no entry with a word fits.
        const std::vector<Integer> words = {31, 30, 20, 24, 16};
        for (const QString& list :
             {QString(" abc"), QString("abc  def"), QString("abc "), QString(" "), QString()}) {
            QCOMPARE(int(vrk_mode::match_tech_code("", false, " ", scrambled(list), words)), 0);
        }
        // Entry positions count empty entries: "def" is the 3rd entry here.
        QCOMPARE(int(vrk_mode::match_tech_code("def", false, " ", scrambled("abc  def"), words)),
                 20);
        // An entry without a word is never accepted, and nothing is read past the words.
        QCOMPARE(int(vrk_mode::match_tech_code("f", false, " ", scrambled("a b c d e f"), words)),
                 0);
        QCOMPARE(int(vrk_mode::match_tech_code("e", false, " ", scrambled("a b c d e f"), words)),
                 16);
    }

    void site_code_list_setting() {
        // A stored list replaces the defaults entirely but uses the same words by position, so the
        // second entry here gives 30.
        platform::settings::save(kShared, kSettings, "Tech Codes", scrambled("Zz9 yY8"));
        vrk_mode::apply_tech_code("yY8", false);
        QCOMPARE(int(vrk_mode::tech_mode_word()), 30);
        vrk_mode::apply_tech_code(kCodes[0], false); // the default codes no longer count
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
    }

    // Read with the mode off, as init() leaves it, so the colour does not depend on an accepted
    // code.
    void highlight_colour() { QCOMPARE(int(vrk_mode::tech_highlight_color()), 0x20E0E0); }

    // Bit 2 or bit 3 is enough for the check. Word 20 has bit 2 and 24 has bit 3, while 16 has
    // neither, so the fifth code starts without it.
    void startup_runs_version_check_for_bits_2_and_3_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("checks");
        QTest::newRow("1st") << 0 << true;
        QTest::newRow("2nd") << 1 << true;
        QTest::newRow("3rd") << 2 << true;
        QTest::newRow("4th") << 3 << true;
        QTest::newRow("5th") << 4 << false;
    }
    void startup_runs_version_check_for_bits_2_and_3() {
        QFETCH(int, index);
        QFETCH(bool, checks);
        vrk_mode::apply_tech_code(kCodes[index], false);
        vrk_mode::tech_mode_startup("vrk-mzorplus");
        // The check initialises its folder setting on first use.
        QCOMPARE(
            platform::settings::get(kShared, "Directories", "Newer-Version-Directory").has_value(),
            checks);
    }

    void startup_no_ends_the_program() {
        const QString rel = vrk::test::work_dir() + "/startup-rel";
        QDir().mkpath(rel + "/vrk-mzorplus/latest");
        // The major version in the file name is one above the running program's. The file stays
        // empty, so the name alone makes it count as newer.
        QFile f(rel + "/vrk-mzorplus/latest/version" + QString::number(tolz::version_major() + 1) +
                ".0");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        platform::settings::save(kShared, "Directories", "Newer-Version-Directory", rel);
        // The fourth code gives word 24, whose bit 3 makes the start-up step run the version
        // check.
        vrk_mode::apply_tech_code(kCodes[3], false);

        vrk::test::ScriptedPrompter p;
        // Two calls, one answer each: 0 is "Yes" and lets the first return, 1 is "No" and makes
        // the second throw.
        p.gmb_answers = {0, 1};
        vrk_mode::tech_mode_startup("vrk-mzorplus"); // Yes goes on
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].buttons, QString("Yes|No"));
        QCOMPARE(p.gmbs[0].style, 48);
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(p.gmbs[0].min_font, 8);
        QCOMPARE(p.gmbs[0].max_font, 36);
        QVERIFY(p.gmbs[0].prompt.startsWith("This version of vrk-mzorplus,\r\n"));
        bool ended = false;
        try {
            vrk_mode::tech_mode_startup("vrk-mzorplus");
        } catch (const tolz::ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestDigestTechMode)
#include "tst_digest_techmode.moc"

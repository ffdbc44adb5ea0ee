/*
 * Checks how tolz reads, converts, limits, writes back and deletes settings, mostly by saving a
 * text, calling a reader and comparing the result. The get functions leave the store as it is,
 * while the sync and get_or_init functions may write their result back, so many tests also look
 * into the store directly. The tests share the persistent store, and only section "S" of the test
 * application is emptied before each of them.
 */
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <QProcess>

using namespace tolz;
using platform::settings::Deletion;

namespace {
const QString kApp = QStringLiteral("TestApp");
// Asks the store itself, past the functions under test, so that a missing key (no value) can be
// told from a stored empty text.
std::optional<QString> stored(const QString& section, const QString& key) {
    return platform::settings::get(kApp, section, key);
}
} // namespace

class TestTolzSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Other applications' entries, such as those under
    // "VRK-Shared", stay from test to test.
    void init() { platform::settings::delete_section(kApp, "S"); }

    void sentinel_is_fixed() {
        // The length is fixed and two calls must agree, so the text can't be made anew at random
        // on each call.
        QCOMPARE(missing_key_sentinel().size(), 267);
        QCOMPARE(missing_key_sentinel(), missing_key_sentinel());
        for (QChar c : missing_key_sentinel())
            QVERIFY(c.isLetterOrNumber() || c == u' ' || c == u'.');
    }

    void empty_names_are_harmless() {
        QCOMPARE(get_setting(kApp, "S", "", "dflt"), QString("dflt"));
        // Saving returns the value even when an empty section or application name means that
        // nothing is stored.
        QCOMPARE(save_setting(kApp, "", "k", "v"), QString("v"));
        QCOMPARE(save_setting("", "S", "k", "v"), QString("v"));
        QVERIFY(platform::settings::sections(kApp).isEmpty() ||
                !platform::settings::sections(kApp).contains(""));
        // With an empty key the default is returned but not written back, as the next check shows.
        QCOMPARE(get_or_init_setting(kApp, "S", "", "d", false), QString("d"));
        QVERIFY(!stored("S", "").has_value());
        QCOMPARE(delete_setting("", "S", "k"), Deletion::Done);
    }

    void get_or_init_writes_back() {
        QCOMPARE(get_or_init_setting(kApp, "S", "k", "first", false), QString("first"));
        QCOMPARE(*stored("S", "k"), QString("first"));
        // A stored value wins over the default. With true as the last argument the default is
        // written over it.
        QCOMPARE(get_or_init_setting(kApp, "S", "k", "second", false), QString("first"));
        QCOMPARE(get_or_init_setting(kApp, "S", "k", "forced", true), QString("forced"));
        QCOMPARE(*stored("S", "k"), QString("forced"));
        save_setting(kApp, "S", "empty", "");
        // An empty text that is stored counts as a value, so the default "x" is neither returned
        // nor written.
        QCOMPARE(get_or_init_setting(kApp, "S", "empty", "x", false), QString(""));
        QCOMPARE(*stored("S", "empty"), QString(""));
    }

    // In the rows with a recognised text the default is the opposite of the result, so the result
    // can't come from it. Only the exact "0" and "False" give false; the other numbers, even "00"
    // and " 0", give true. "true", "TRUE" and "yes" are not recognised and give the default.
    void booleans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dflt");
        QTest::addColumn<bool>("result");
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("-1") << "-1" << false << true;
        QTest::newRow("00") << "00" << false << true;
        QTest::newRow("0.5") << "0.5" << false << true;
        QTest::newRow("blank 0") << " 0" << false << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("True") << "True" << false << true;
        QTest::newRow("False") << "False" << true << false;
        QTest::newRow("true case") << "true" << false << false;
        QTest::newRow("TRUE case") << "TRUE" << true << true;
        QTest::newRow("word") << "yes" << true << true;
    }
    void booleans() {
        QFETCH(QString, text);
        QFETCH(bool, dflt);
        QFETCH(bool, result);
        save_setting(kApp, "S", "b", text);
        QCOMPARE(get_bool_setting(kApp, "S", "b", dflt), result);
        QCOMPARE(*stored("S", "b"), text); // the plain reader writes nothing
        QCOMPARE(sync_bool_setting(kApp, "S", "b", dflt), result);
        // The sync reader stores the result in its standard spelling: "1" becomes "True", and
        // "true" with a default of false becomes "False".
        QCOMPARE(*stored("S", "b"), result ? QString("True") : QString("False"));
    }

    void missing_boolean_is_default() {
        QCOMPARE(get_bool_setting(kApp, "S", "none", true), true);
        QVERIFY(!stored("S", "none"));
        QCOMPARE(sync_bool_setting(kApp, "S", "none", false), false);
        QCOMPARE(*stored("S", "none"), QString("False"));
    }

    void integers() {
        Integer lo = 0, hi = 1000;
        save_setting(kApp, "S", "i", "40000");
        // 40000 is beyond the Integer range, yet it is cut to the upper limit of 1000 instead of
        // failing.
        QCOMPARE(get_int_setting(kApp, "S", "i", 5, lo, hi), Integer(1000));
        save_setting(kApp, "S", "i", "word");
        // A text that is no number gives the default as it is, even above the limit, while a
        // missing key gives the default cut to the limits: 5000 stays 5000 here and becomes 1000
        // below.
        QCOMPARE(get_int_setting(kApp, "S", "i", 5000, lo, hi), Integer(5000));
        QCOMPARE(get_int_setting(kApp, "S", "missing", 5000, lo, hi), Integer(1000));
        save_setting(kApp, "S", "i", "2.5");
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        QCOMPARE(get_int_setting(kApp, "S", "i", 0, lo, hi), Integer(2));
        save_setting(kApp, "S", "i", "3.5");
        QCOMPARE(get_int_setting(kApp, "S", "i", 0, lo, hi), Integer(4));
        // Limits in the wrong order mean no limits. The reader then sets both variables to the
        // full Integer range, so they have to be assigned again before the next use.
        lo = 10;
        hi = 0;
        save_setting(kApp, "S", "i", "-20000.5");
        QCOMPARE(get_int_setting(kApp, "S", "i", 0, lo, hi), Integer(-20000));
        QCOMPARE(lo, Integer(-32768));
        QCOMPARE(hi, Integer(32767));
        // The write-back reader replaces a bad text with the default.
        lo = 0;
        hi = 100;
        save_setting(kApp, "S", "i", "bad");
        QCOMPARE(sync_int_setting(kApp, "S", "i", 7, lo, hi), Integer(7));
        QCOMPARE(*stored("S", "i"), QString("7"));
        // The default of 500 is cut to 100 first, and the cut value is what gets stored.
        QCOMPARE(sync_int_setting(kApp, "S", "fresh", 500, lo, hi), Integer(100));
        QCOMPARE(*stored("S", "fresh"), QString("100"));
    }

    void doubles() {
        save_setting(kApp, "S", "d", "2.75");
        // Limits apply only when the lower one is less than the upper one. So 1 and 1, or 5 and 4,
        // leave 2.75 alone, while 0 and 2 cut it to 2.
        QCOMPARE(get_double_setting(kApp, "S", "d", 0, 1, 1), 2.75);
        QCOMPARE(get_double_setting(kApp, "S", "d", 0, 0, 2), 2.0);
        QCOMPARE(get_double_setting(kApp, "S", "d", 0, 3, 4), 3.0);
        QCOMPARE(get_double_setting(kApp, "S", "d", 0, 5, 4), 2.75);
        save_setting(kApp, "S", "d", "x");
        // As with integers, an unreadable text gives the default without applying the limits.
        QCOMPARE(get_double_setting(kApp, "S", "d", -9.5, 0, 1), -9.5);
        QCOMPARE(sync_double_setting(kApp, "S", "d2", 1e-7, 1, 0), 1e-7);
        QCOMPARE(*stored("S", "d2"), QString("1E-07"));
        save_double_setting(kApp, "S", "d3", 0.1);
        // QCOMPARE allows doubles a tiny relative difference, so this does not prove that the last
        // bit survives.
        QCOMPARE(get_double_setting(kApp, "S", "d3", 0, 1, 0), 0.1);
    }

    void deleting() {
        save_setting(kApp, "S", "k", "v");
        save_setting(kApp, "S", "e", "");
        QCOMPARE(delete_setting(kApp, "S", "e"), Deletion::Done);
        QVERIFY(stored("S", "e").has_value()); // an empty text is left in place
        QCOMPARE(delete_setting(kApp, "S", "k"), Deletion::Done);
        QVERIFY(!stored("S", "k").has_value());
        // An empty key deletes the whole section, which also takes the entry "e" that the single
        // delete left behind.
        QCOMPARE(delete_setting(kApp, "S", ""), Deletion::Done);
        QVERIFY(!stored("S", "e").has_value());
        QCOMPARE(delete_setting(kApp, "S", ""), Deletion::Missing); // the section is gone
    }

    void keys_with_separators_round_trip() {
        // Both kinds of slash in the key and the comma in the value must come back as plain
        // characters, not as structure of the store.
        save_setting(kApp, "S", "a/b\\c", "1,2");
        QCOMPARE(get_setting(kApp, "S", "a/b\\c", ""), QString("1,2"));
    }

    void fresh_process_reads_a_write() {
        save_setting("VRK-Shared", "Settings", "Tech Mode", "ABC");
        QProcess p;
        // A separate process sees only what is on disk, so save_setting() must have written the
        // file by the time it returns. The child inherits XDG_CONFIG_HOME, which must be set for
        // this path to work.
        p.start("sh", {"-c", "cat \"$XDG_CONFIG_HOME/vrk/VRK-Shared.ini\""});
        QVERIFY(p.waitForFinished(5000));
        QVERIFY(p.readAllStandardOutput().contains("=ABC"));
    }

    void app_path_registered() {
        const QString base = platform::app::program_base_name();
        // Plants an entry under the bare program name. Registering must remove it and store the
        // folder under the longer key instead.
        save_setting("VRK-Shared", "Directories", base, "old");
        register_app_path();
        QCOMPARE(get_setting("VRK-Shared", "Directories", base + " Application Path", ""),
                 platform::app::program_dir());
        QVERIFY(!platform::settings::get("VRK-Shared", "Directories", base));
        QVERIFY(!platform::app::program_dir().endsWith('/'));
    }
};

VRK_TEST_CLASS(TestTolzSettings)
#include "tst_tolz_settings.moc"

// The logger's pieces without a window: the first free sample-file number
// over a table of folder contents, the stream set-up's argument text, the
// data folder and the settings of the last run.
#include "tests/support/registry.h"

#include "common/names.h"
#include "common/tolz_settings.h"
#include "tests/link/sim_link.h"
#include "utilities/savedata/logic_io_words.h"
#include "utilities/savedata/savedata.h"

#include <QDir>
#include <QFileInfo>

using savedata::StreamChoices;
using vrk::test::path_of;
using vrk::test::write_bytes;

namespace {

// A fresh folder holding the named files.
QString folder_with(const QString& name, const QStringList& files) {
    // The folder is emptied first because callers reuse a name: every case of the number table
    // builds "numbers" again, and a file left from the case before would count as a taken number.
    const QString dir = path_of(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const QString& f : files)
        write_bytes(dir + u'/' + f, "x");
    return dir;
}

// Both ends are included, and first above last gives an empty list. Four digits is a minimum
// width, not a limit: 7 gives sda0007, while 10000 gives sda10000.
QStringList numbered(int first, int last, const QString& ending) {
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QStringLiteral("sda%1").arg(n, 4, 10, QLatin1Char('0')) + ending;
    return out;
}

} // namespace

// The settings and the test folders outlive a single slot, so each slot that uses them puts them
// into a known state first and does not depend on the order of the slots.
class TestNames : public QObject {
    Q_OBJECT
private slots:
    void next_free_number_over_folder_contents() {
        struct Case {
            const char* name;
            QStringList files;
            const char* next;
        };
        // Each expected number is either 1 or directly follows a taken one, but it need not be the
        // lowest free number or the highest plus one. With 1, 2, 3 and 5 taken the answer is 4;
        // with 1, 2 and 4 taken it is 5, although 3 is free. Any ending, or extra text after the
        // digits, still takes the number.
        const Case cases[] = {
            {"empty", {}, "0001"},
            {"five with conversions", numbered(1, 5, ".dat") + numbered(1, 5, ".txt"), "0006"},
            {"a conversion alone", {"sda0001.txt"}, "0002"},
            {"an x variant", {"sda0001x.dat"}, "0002"},
            {"a gap after three", numbered(1, 3, ".dat") + numbered(5, 5, ".dat"), "0004"},
            // Free, though not above every taken number.
            {"a gap after two", {"sda0001.dat", "sda0002.dat", "sda0004.dat"}, "0005"},
            {"no 1", {"sda0002.dat", "sda0003.dat"}, "0001"},
            {"a run of twenty", numbered(1, 20, ".dat"), "0021"},
            {"other names", {"sdb0001.dat", "xsda0001.dat", "sda.dat"}, "0001"},
            {"past four digits", numbered(1, 10000, ".dat"), "10001"},
        };
        for (const Case& c : cases) {
            const QString dir = folder_with(QStringLiteral("numbers"), c.files);
            QCOMPARE(savedata::next_free_number(dir + QStringLiteral("/sda")),
                     dir + QStringLiteral("/sda") + QString::fromLatin1(c.next));
        }
        // The capture path adds the "sda" stem and the ".dat" ending itself, so it is given the
        // bare folder: files 1 and 2 lead to sda0003.dat.
        const QString dir = folder_with(QStringLiteral("numbers"), numbered(1, 2, ".dat"));
        QCOMPARE(savedata::capture_file_path(dir), dir + QStringLiteral("/sda0003.dat"));
    }

    void stream_args_follow_the_boxes_unless_a_message_is_given() {
        struct Case {
            QString message;
            StreamChoices c;
            QString args;
        };
        // The choices are time stamp, channel 1, channel 2. Y stands with a time stamp and X
        // without; C0 means both channels, C1 or C2 just one. Without a channel the text is empty,
        // even when the time stamp is ticked.
        const Case cases[] = {
            {"", {true, false, true}, "YC2"},
            {"", {false, false, true}, "XC2"},
            {"", {true, true, true}, "YC0"},
            {"", {false, true, false}, "XC1"},
            {"", {true, true, false}, "YC1"},
            {"", {true, false, false}, ""},
            {"", {false, false, false}, ""},
            {"abc", {true, true, true}, "abc"},
            {"YC1", {false, false, false}, "YC1"},
            // A message never carries a line end or another character the
            // instrument's commands do not use.
            {"a\r\nb\tc\x01~", {}, "abc"},
        };
        for (const Case& c : cases)
            QCOMPARE(savedata::stream_args(c.message, c.c), c.args);
    }

    void the_data_folder_is_the_first_writable_one_and_is_kept() {
        const QString app = names::kMZorPlus;
        const QString good = folder_with(QStringLiteral("data"), {});
        tolz::save_setting(app, "Directories", "Data Directory", good);
        QCOMPARE(savedata::logger_data_dir(), good);

        // Not there: the first writable fallback, stored back.
        const QString tmp = folder_with(QStringLiteral("tmp"), {});
        // TMP belongs to the whole process, so it is changed for the one call and put back before
        // the checks, which leave the function when they fail.
        const QByteArray old_tmp = qgetenv("TMP");
        qputenv("TMP", tmp.toLocal8Bit());
        tolz::save_setting(app, "Directories", "Data Directory", path_of("no such folder"));
        const QString chosen = savedata::logger_data_dir();
        qputenv("TMP", old_tmp);
        // Which fallback is writable depends on the machine, so an existing folder other than tmp
        // passes too.
        QVERIFY2(chosen == tmp || QFileInfo(chosen).isDir(), qPrintable(chosen));
        QCOMPARE(tolz::get_setting(app, "Directories", "Data Directory", ""), chosen);
    }

    void the_last_runs_choices() {
        const QString app = names::kMZorPlus;
        tolz::delete_setting(app, "Savedata", "");
        savedata::SavedChoices s = savedata::read_saved_choices();
        QVERIFY(!s.choices.time_stamp && !s.choices.channel1 && !s.choices.channel2);
        QCOMPARE(s.message, QString());

        // The message does not alter the stored boxes: "YC1" names channel 1, yet CHN1 is kept as
        // 0.
        savedata::write_saved_choices({{true, false, true}, "YC1"});
        QCOMPARE(tolz::get_setting(app, "Savedata", "TIME", ""), QString("1"));
        QCOMPARE(tolz::get_setting(app, "Savedata", "CHN1", ""), QString("0"));
        QCOMPARE(tolz::get_setting(app, "Savedata", "CHN2", ""), QString("1"));
        QCOMPARE(tolz::get_setting(app, "Savedata", "Message", "x"), QString("YC1"));
        s = savedata::read_saved_choices();
        QVERIFY(s.choices.time_stamp && !s.choices.channel1 && s.choices.channel2);

        // Any non-zero integer ticks a box.
        tolz::save_setting(app, "Savedata", "CHN1", "-1");
        // TIME was "1" from the write above, so the unticked box shows that text which is no
        // number reads as zero.
        tolz::save_setting(app, "Savedata", "TIME", "abc");
        s = savedata::read_saved_choices();
        QVERIFY(s.choices.channel1 && !s.choices.time_stamp);
    }

    void logic_io_words() {
        using namespace logic_io_words;
        // A row word is prefix, channel, row letter and four hex digits. Rows count from 0 at A,
        // so row 9 is J; the counter reset row is K.
        QCOMPARE(row_word("IA", 1, kCounterResetRow, 0x8000), QString("IA1K8000"));
        QCOMPARE(row_word("OE", 3, 9, 0), QString("OE3J0000"));
        QCOMPARE(pattern_word(0, 0x4000), QString("SPA4000"));
        // Patterns also count from A, and the last ones run past Z: 65 + 31 is 96, the backquote.
        QCOMPARE(pattern_word(31, 0x0100), QString("SP`0100"));
        QCOMPARE(system_word(0x0410), QString("SS0410"));
        QVERIFY(has_counter_reset_row("UDCA"));
        QVERIFY(!has_counter_reset_row("CALC"));
        QVERIFY(!has_counter_reset_row("DCSB"));
    }
};

VRK_TEST_CLASS(TestNames)
#include "tst_names.moc"

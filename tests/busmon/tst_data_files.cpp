// The bus monitor's data files without a window or a line: the numbered
// names, the header's exact bytes, the mode and save rate read and written
// back, rows and the button's three meanings, the empty file deleted, a
// rebuild while saving going on in the next file, and the failures.
#include "tests/support/registry.h"

#include "busmon/data_files.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "platform/settings_store.h"
#include "tests/busmon/data_lines.h"
#include "tests/busmon/fake_line.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QDir>
#include <QFileInfo>

using namespace demobuszor_bas;
using bustest::FakeLine;
using bustest::lines_of;
using platform::MsgAnswer;
using vrk::test::file_bytes;

namespace {

// Stores one value for the program whose settings the saver reads, so a test prepares the stored
// options before it starts saving.
void set(const QString& section, const QString& key, const QString& value) {
    tolz::save_setting(names::kMZorPlus, section, key, value);
}
// The fallback "<missing>" keeps a key that was not written apart from one stored as "0", so a
// comparison with "0" also proves that the key was written back.
QString setting(const QString& section, const QString& key) {
    return tolz::get_setting(names::kMZorPlus, section, key, QStringLiteral("<missing>"));
}

// A table for the ID string: A's units lb, kg, N; B's V, mA, Hz.
RecordTable table_of(const QString& ids, bool eff = true) {
    // The keys are ID, command and unit number: i = 1, c = 2 gives "BUN3" and the reply "Hz". Full
    // scale and type queries get FakeLine's defaults, and so would the units of an ID other than A
    // or B.
    FakeLine line;
    const char* units[2][3] = {{"lb", "kg", "N"}, {"V", "mA", "Hz"}};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c)
            line.replies[QString(QChar('A' + i)) + "UN" + QString::number(c + 1)] = units[i][c];
    RecordTable t;
    bustest::rebuild(t, ids, eff, line);
    return t;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending, and init() runs again for
// each row.
class TestDataFiles : public QObject {
    Q_OBJECT

    QString folder_;
    // Counts up through the whole run, so that each test and each data row gets a folder of its
    // own and file numbers start at 0 again.
    int folders_ = 0;
    QString base_name_ = QStringLiteral("Demobus");
    QString own_dir_;

    // A saver with the save options of this test.
    struct Saver : DataSaver {
        // The two callbacks read the test's members when they are called, not when the saver is
        // built. A test may therefore change base_name_ after constructing its Saver. They hold a
        // plain pointer to the test object, which has to outlive the saver.
        explicit Saver(TestDataFiles* t)
            : DataSaver({[t] { return t->own_dir_; }, [t] { return t->base_name_; }}) {}
    };

private slots:
    // Clears what the previous test left behind. Starting to save writes the mode and rate back
    // into the settings, so without the deletions one test's event mode would carry over into the
    // next.
    void init() {
        for (const char* s : {"Settings", "Directories", "buszor-Demo"})
            platform::settings::delete_section(names::kMZorPlus, s);
        folder_ = vrk::test::work_dir() + QStringLiteral("/data%1").arg(++folders_);
        // A failure here makes Qt Test skip the test function, so no test runs without its data
        // folder.
        QVERIFY(QDir().mkpath(folder_));
        set("Directories", "Data Directory", folder_);
        // One test changes the base name to "Line7"; the others count on "Demobus" in the paths
        // they compare.
        base_name_ = QStringLiteral("Demobus");
        own_dir_ = vrk::test::work_dir() + QStringLiteral("/own");
    }

    // The search goes by which files exist, not by a remembered count: with 0 and 1 present the
    // answer is 2, and once 0 is removed it is 0. The files' content plays no part.
    void next_data_file_takes_the_first_free_number() {
        const QString base = folder_ + "/Demobus.";
        QCOMPARE(next_data_file(folder_, "Demobus"), base + "0.csv");
        vrk::test::write_bytes(base + "0.csv", "x");
        vrk::test::write_bytes(base + "1.csv", "x");
        QCOMPARE(next_data_file(folder_, "Demobus"), base + "2.csv");
        QVERIFY(QFile::remove(base + "0.csv"));
        QCOMPARE(next_data_file(folder_, "Demobus"), base + "0.csv"); // a gap is used again
        // A folder ending in a separator gets no second one.
        QCOMPARE(next_data_file(folder_ + "/", "Line7"), folder_ + "/Line7.0.csv");
        // A trailing backslash counts as a separator too and stays in the path as it was given; it
        // is not turned into a slash.
        QCOMPARE(next_data_file(folder_ + "\\", "Line7"), folder_ + "\\Line7.0.csv");
        // The saver: the stored folder and the options' base name; before
        // the main program stored a folder, the bus monitor's own.
        Saver saver(this);
        base_name_ = "Line7";
        QCOMPARE(saver.next_data_file(), folder_ + "/Line7.0.csv");
        // With the section gone there is no stored folder, so the same saver falls back to the
        // callback's folder at its next call. Just the name is compared; the folder is not created
        // here.
        platform::settings::delete_section(names::kMZorPlus, "Directories");
        QCOMPARE(saver.next_data_file(), own_dir_ + "/Line7.0.csv");
    }

    // The date is chosen so that "45", "09" and "17" can each come from one part alone: minutes,
    // seconds and day. The hour is not checked, so both a 12-hour and a 24-hour format pass.
    void the_date_line_shows_the_seconds() {
        const QString t = general_date_text(QDateTime(QDate(2024, 5, 17), QTime(13, 45, 9)));
        QVERIFY2(t.contains("45") && t.contains("09") && t.contains("17"), qPrintable(t));
    }

    // Both titles are 24 characters long; the event title is padded with five spaces before its
    // closing mark to reach that.
    void the_header_lines_exact_data() {
        QTest::addColumn<QString>("event_save");
        QTest::addColumn<QString>("first");
        QTest::newRow("real-time") << "0"
                                   << "# Real-Time Saved Data #";
        QTest::newRow("event") << "1"
                               << "# Event Saved Data     #";
    }
    void the_header_lines_exact() {
        QFETCH(QString, event_save);
        QFETCH(QString, first);
        set("Settings", "Event Save", event_save);
        const RecordTable t = table_of("AB");
        Saver saver(this);
        // The time is taken on both sides of the start, because the second may turn over while the
        // file is being written. The date line has to match one of the two.
        const QString before = general_date_text(QDateTime::currentDateTime());
        QVERIFY(saver.start_saving(false, t, nullptr));
        const QString after = general_date_text(QDateTime::currentDateTime());
        QCOMPARE(saver.save_file_path, folder_ + "/Demobus.0.csv");
        const QStringList lines = lines_of(saver.save_file_path);
        // A file without rows has three lines: title, date and column names. Tests that look at
        // rows skip these with mid(3).
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], first);
        QCOMPARE(lines[0].size(), 24);
        QVERIFY2(lines[1] == "# " + before || lines[1] == "# " + after, qPrintable(lines[1]));
        // Three unit columns per record follow the time, in the order of the ID string, then the
        // efficiency column with its leading blank inside the quotes.
        QCOMPARE(lines[2],
                 QString("\"Time\",\"lb\",\"kg\",\"N\",\"V\",\"mA\",\"Hz\",\" EFF-B/A\""));
        // Every line is on the disk with CR LF already, while the file is open.
        QVERIFY(file_bytes(saver.save_file_path).endsWith("\" EFF-B/A\"\r\n"));
        // A start leaves one row due at once, in either mode.
        QVERIFY(saver.row_due);
        QCOMPARE(saver.realtime_saving, event_save == "0");
    }

    // The columns are the stored mode and rate, then the mode the saver should take from them, the
    // two texts it should store back, and the button's caption.
    void the_mode_and_rate_are_read_and_written_back_data() {
        QTest::addColumn<QString>("event_save");
        QTest::addColumn<QString>("save_rate");
        QTest::addColumn<bool>("event_mode");
        QTest::addColumn<QString>("event_back");
        QTest::addColumn<QString>("rate_back");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1 is event") << "1"
                                    << "0" << true << "1"
                                    << "0"
                                    << "E&vent Sv";
        // Numbers come back in normal form: mode 2 is stored again as "0" and rate "2.50" as
        // "2.5".
        QTest::newRow("2 is not 1") << "2"
                                    << "2.50" << false << "0"
                                    << "2.5"
                                    << "Saving Data";
        QTest::newRow("missing") << ""
                                 << "" << false << "0"
                                 << "0"
                                 << "Saving Data";
        // Text that is no number counts as 0, which means real-time saving at rate 0.
        QTest::newRow("no number") << "yes"
                                   << "fast" << false << "0"
                                   << "0"
                                   << "Saving Data";
        // The mode is compared as a number, not as text: "1.0" selects event saving and is stored
        // back as "1".
        QTest::newRow("1.0") << "1.0"
                             << "0.25" << true << "1"
                             << "0.25"
                             << "E&vent Sv";
    }
    void the_mode_and_rate_are_read_and_written_back() {
        QFETCH(QString, event_save);
        QFETCH(QString, save_rate);
        QFETCH(bool, event_mode);
        QFETCH(QString, event_back);
        QFETCH(QString, rate_back);
        QFETCH(QString, caption);
        // An empty column leaves the key unset, so that the start meets a missing setting and not
        // an empty one.
        if (!event_save.isEmpty()) set("Settings", "Event Save", event_save);
        if (!save_rate.isEmpty()) set("Settings", "Save Rate", save_rate);
        Saver saver(this);
        QVERIFY(saver.start_saving(false, table_of("A"), nullptr));
        QCOMPARE(saver.event_mode, event_mode);
        QCOMPARE(setting("Settings", "Event Save"), event_back);
        QCOMPARE(setting("Settings", "Save Rate"), rate_back);
        QCOMPARE(saver.caption(), caption);
        const QString path = saver.save_file_path;
        // The rate belongs to the real-time text alone, and it is shown in the form that was
        // written back, such as 2.5 for a stored "2.50".
        QCOMPARE(saver.tool_tip(),
                 event_mode ? "Event save data to file " + path
                            : "Save data to file " + path + " at " + rate_back + " Sec/Sample");
    }

    void specify_file_name_changes_the_tool_tip() {
        set("Settings", "Specify File Name", "1");
        set("Settings", "Save Rate", "2.5");
        // The option replaces the path in the tool tip; the rate is still shown. With false as
        // first argument the start asks for no name even so.
        Saver saver(this);
        QVERIFY(saver.start_saving(false, table_of("A"), nullptr));
        QCOMPARE(saver.tool_tip(), QString("Save data to specified file at 2.5 Sec/Sample"));
    }

    // In real-time mode the button toggles: one press starts, the next one stops. No rate is
    // stored here, so it counts as 0 and a row is due in every cycle.
    void the_button_starts_and_stops_real_time_saving() {
        const RecordTable t = table_of("A");
        Saver saver(this);
        QCOMPARE(saver.caption(), QString("Sa&ve Data"));
        saver.button(t, nullptr);
        const QString first = saver.save_file_path;
        const auto start = saver.row_start_ms();
        // QVERIFY leaves the function when the value is absent, so the dereference after it has a
        // value to read.
        QVERIFY(start);
        QCOMPARE(*start, saver.save_start_ms);
        saver.write_row(".012,1,2,3");
        QVERIFY(saver.row_start_ms()); // a row every cycle
        saver.write_row(".020,4,5,6");
        QCOMPARE(saver.rows_written, Long(2));
        saver.button(t, nullptr);
        // The caption after a stop is "Sa&ve", not the "Sa&ve Data" shown before the first start.
        QCOMPARE(saver.caption(), QString("Sa&ve"));
        QVERIFY(!saver.saving());
        QVERIFY(!saver.row_start_ms());
        QCOMPARE(lines_of(first).mid(3), (QStringList{".012,1,2,3", ".020,4,5,6"}));
        // A new start takes the next free number; a stop before any row
        // deletes the file.
        saver.button(t, nullptr);
        // File 0 holds two rows and was kept by the stop, so the second start finds 1 as the first
        // free number.
        QCOMPARE(saver.save_file_path, folder_ + "/Demobus.1.csv");
        QVERIFY(QFileInfo::exists(saver.save_file_path));
        saver.button(t, nullptr);
        QVERIFY(!QFileInfo::exists(folder_ + "/Demobus.1.csv"));
        QVERIFY(QFileInfo::exists(first));
    }

    // A start or a press makes one row due, and writing that row uses it up. Until the next press
    // row_start_ms() returns nothing.
    void event_saving_writes_a_row_per_press() {
        set("Settings", "Event Save", "1");
        const RecordTable t = table_of("A");
        Saver saver(this);
        saver.button(t, nullptr);
        QVERIFY(saver.row_start_ms()); // the first row after the start
        saver.write_row(".001,1,2,3");
        QVERIFY(!saver.row_start_ms());
        // Asked a second time to show that the question itself does not make a row due.
        QVERIFY(!saver.row_start_ms());
        saver.button(t, nullptr); // a press asks for one row, it does not stop
        QVERIFY(saver.saving());
        QVERIFY(saver.row_start_ms());
        saver.write_row("1.500,4,5,6");
        QVERIFY(!saver.row_start_ms());
        QCOMPARE(saver.caption(), QString("E&vent Sv"));
        QCOMPARE(lines_of(saver.save_file_path).mid(3), (QStringList{".001,1,2,3", "1.500,4,5,6"}));
    }

    // A file has one header, so it can hold rows of one column layout. When the layout changes the
    // saver closes the file but stays in the saving state, and opens the next file when a row is
    // asked for.
    void a_rebuild_while_saving_goes_on_in_the_next_file() {
        Saver saver(this);
        QVERIFY(saver.start_saving(false, table_of("AB"), nullptr));
        QVERIFY(saver.row_start_ms());
        saver.write_row("r1");
        // The same columns (a limits dialog closed): the same file.
        saver.records_rebuilt(table_of("AB"));
        QCOMPARE(saver.save_file_path, folder_ + "/Demobus.0.csv");
        // save_file is the number of the open file, and 0 means that none is open. saving() is a
        // separate state: after the reordering below it is still true while save_file is 0.
        QVERIFY(saver.save_file != 0);
        // Reordered: the units alone would not tell, the file ends.
        saver.records_rebuilt(table_of("BA"));
        QCOMPARE(saver.save_file, Integer(0));
        QVERIFY(saver.saving());
        QCOMPARE(
            lines_of(folder_ + "/Demobus.0.csv").mid(2),
            (QStringList{"\"Time\",\"lb\",\"kg\",\"N\",\"V\",\"mA\",\"Hz\",\" EFF-B/A\"", "r1"}));
        // The next row opens the next file, with its own header.
        QVERIFY(saver.row_start_ms());
        // The call to row_start_ms() above opened this file, before any row was written; the
        // rebuild itself just closed the old one.
        QCOMPARE(saver.save_file_path, folder_ + "/Demobus.1.csv");
        QCOMPARE(saver.caption(), QString("Saving Data"));
        QVERIFY(saver.tool_tip().contains(folder_ + "/Demobus.1.csv"));
        saver.write_row("r2");
        const QStringList second = lines_of(folder_ + "/Demobus.1.csv");
        QCOMPARE(second[0], QString("# Real-Time Saved Data #"));
        QCOMPARE(
            second.mid(2),
            (QStringList{"\"Time\",\"V\",\"mA\",\"Hz\",\"lb\",\"kg\",\"N\",\" EFF-A/B\"", "r2"}));
        // Efficiencies hidden, before a row was written: that file goes.
        saver.records_rebuilt(table_of("BA", false));
        // File 1 holds r2 and stays. This call opens file 2, which gets no row, so the rebuild to
        // B alone deletes it, as a stop would.
        QVERIFY(saver.row_start_ms());
        QCOMPARE(saver.save_file_path, folder_ + "/Demobus.2.csv");
        saver.records_rebuilt(table_of("B", false));
        QVERIFY(!QFileInfo::exists(folder_ + "/Demobus.2.csv"));
        // A stop before the next file opened leaves nothing open or due.
        saver.stop_saving();
        QVERIFY(!saver.saving());
        QVERIFY(!saver.row_start_ms());
        QVERIFY(!QFileInfo::exists(folder_ + "/Demobus.2.csv"));
        QVERIFY(QFileInfo::exists(folder_ + "/Demobus.1.csv"));
    }

    // After e1 no row is due, so the rebuild closes file 0 and nothing opens file 1 yet. The press
    // makes a row due, and by the time row_start_ms() has answered, file 1 exists with its header.
    void in_event_mode_the_next_file_waits_for_a_press() {
        set("Settings", "Event Save", "1");
        Saver saver(this);
        saver.button(table_of("A"), nullptr);
        QVERIFY(saver.row_start_ms());
        saver.write_row("e1");
        saver.records_rebuilt(table_of("AB"));
        QVERIFY(!saver.row_start_ms());
        QVERIFY(!QFileInfo::exists(folder_ + "/Demobus.1.csv"));
        saver.button(table_of("AB"), nullptr);
        QVERIFY(saver.row_start_ms());
        QCOMPARE(lines_of(folder_ + "/Demobus.1.csv")[0], QString("# Event Saved Data     #"));
    }

    // init() created the data folder but not "missing/deeper" below it, so each attempt to open
    // the file fails.
    void a_file_that_cannot_be_opened_starts_nothing() {
        set("Directories", "Data Directory", folder_ + "/missing/deeper");
        vrk::test::ScriptedPrompter prompter;
        // The first start uses two answers: Yes after the first failure, Cancel after the retry.
        // The second start uses the third, which makes three messages in all.
        prompter.message_answers = {MsgAnswer::Yes, MsgAnswer::Cancel, MsgAnswer::Cancel};
        Saver saver(this);
        // Yes: one more try fails and is asked about again; then Cancel.
        QVERIFY(!saver.start_saving(false, table_of("A"), nullptr));
        QVERIFY(!saver.start_saving(false, table_of("A"), nullptr)); // Cancel
        QCOMPARE(prompter.messages.size(), size_t(3));
        QCOMPARE(prompter.messages[1].text, prompter.messages[0].text);
        QVERIFY(prompter.messages[0].text.endsWith("Retry opening?"));
        QVERIFY(prompter.messages[0].text.contains(folder_ + "/missing/deeper/Demobus.0.csv"));
        QVERIFY(!saver.saving());
        QVERIFY(!saver.row_start_ms());
        // A start that fails leaves no path behind, although the message named the file it had
        // tried.
        QVERIFY(saver.save_file_path.isEmpty());
        VERIFY_PROMPTER_DONE(prompter);
    }

    // With true as first argument the name comes from a file dialog. The first answer stands for a
    // dismissed dialog, and the start then returns false without an error message.
    void asking_for_a_name() {
        vrk::test::ScriptedPrompter prompter;
        prompter.file_answers = {std::nullopt, folder_ + "/mine.csv"};
        Saver saver(this);
        QVERIFY(!saver.start_saving(true, table_of("A"), nullptr));
        QCOMPARE(prompter.files[0].title, QString("Save data file"));
        QCOMPARE(prompter.files[0].initial_dir, folder_);
        // The dialog opens in the data folder with no name filled in; the numbered name is not
        // offered.
        QVERIFY(prompter.files[0].initial_name.isEmpty());
        QVERIFY(prompter.files[0].kind == platform::FileDialogRequest::Kind::Save);
        QVERIFY(saver.start_saving(true, table_of("A"), nullptr));
        // The chosen path is used as it was answered, with no number added.
        QCOMPARE(saver.save_file_path, folder_ + "/mine.csv");
        QCOMPARE(lines_of(folder_ + "/mine.csv").size(), 3);
        VERIFY_PROMPTER_DONE(prompter);
    }

    // Destroying the saver is not the same as stopping it: a stop deletes a file without rows,
    // while here the file stays with its three header lines. The path is copied out first because
    // the saver is gone when it is needed.
    void a_file_open_at_the_end_is_kept() {
        QString path;
        {
            Saver saver(this);
            saver.button(table_of("A"), nullptr);
            path = saver.save_file_path;
        }
        QCOMPARE(lines_of(path).size(), 3);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its moc output has to be included after
// the definition, as the next line does.
VRK_TEST_CLASS(TestDataFiles)
#include "tst_data_files.moc"

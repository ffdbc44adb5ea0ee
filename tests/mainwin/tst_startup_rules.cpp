// The pure rules of start-up and shutdown: the command line, the firmware
// gates compared as text, the directory checks, the program path, the
// caption and the About text.
#include "tests/support/registry.h"

#include "mainwin/startup_rules.h"

#include <optional>

namespace startup = mainwin::startup;
using startup::FirmwareGate;

// Runs the start-up rules on fixed texts and compares the returned file, gate, message or path
// exactly; no device is asked and no directory is touched. The larger groups are tables: a _data
// slot fills typed columns, and its partner fetches them by name and makes one call per row.
// Column types that Qt does not know by itself are declared as metatypes, at global scope and
// ahead of the class that uses them. Firmware versions are compared as text, not as numbers, so
// several rows exist only to pin down the sort order.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(FirmwareGate)

class TestStartupRules : public QObject {
    Q_OBJECT
private slots:
    void command_line_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<QString>>("file");
        // An optional without a value means that no file was given. It is not equal to an optional
        // holding an empty string, so the rows with nothing left after the switches also check
        // that no empty path is returned.
        const std::optional<QString> none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("path") << "/cfg/a.zorp" << std::optional<QString>("/cfg/a.zorp");
        QTest::newRow("two switches") << "-nologo -nocommportscan" << none;
        QTest::newRow("one switch") << "-nologo" << none;
        QTest::newRow("single word -x") << "-x" << none;
        QTest::newRow("switch and blank") << "-nologo " << none;
        QTest::newRow("switch and path")
            << "-nologo /cfg/a.zorp" << std::optional<QString>("/cfg/a.zorp");
        QTest::newRow("any switch is skipped")
            << "-nonewversioncheck -whatever /cfg/a.zorp" << std::optional<QString>("/cfg/a.zorp");
        QTest::newRow("quoted path with blanks")
            << "-nologo \"/my configs/bench 1.zorp\""
            << std::optional<QString>("/my configs/bench 1.zorp");
        // The rest after the switches is one path and is not split at blanks, so quotes are
        // optional even for a name that contains them.
        QTest::newRow("path with blanks, no quotes")
            << "/my configs/bench 1.zorp" << std::optional<QString>("/my configs/bench 1.zorp");
        // Quotes come off in pairs, and more than once: two pairs around the path leave only /a
        // b.zorp. A quote without a partner at the other end stays part of the path, as the row
        // for one quote at the start shows.
        QTest::newRow("doubled quotes")
            << "\"\"/a b.zorp\"\"" << std::optional<QString>("/a b.zorp");
        QTest::newRow("lone quote") << "\"" << none;
        QTest::newRow("switch and lone quote") << "-nologo \"" << none;
        QTest::newRow("empty quotes") << "-nologo \"\"" << none;
        QTest::newRow("one quote only at the start")
            << "\"/a.zorp" << std::optional<QString>("\"/a.zorp");
        // Words must be separated by single blanks: a second blank leaves a
        // rest that begins with a blank, which is taken as it is.
        QTest::newRow("double blank") << "-nologo  /a.zorp" << std::optional<QString>(" /a.zorp");
        // The quotes must come off before the test for a switch; otherwise -nologo would be
        // returned as a file name.
        QTest::newRow("quoted switch") << "\"-nologo\"" << none;
    }
    void command_line() {
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, file);
        QCOMPARE(startup::command_line_file(line), file);
    }

    void first_tick_versions_data() {
        QTest::addColumn<QString>("reply");
        // The number only selects the expected text in the test below; it is not a value that the
        // function returns.
        QTest::addColumn<int>("message"); // 0 none, 18 or 26: the version asked for
        // The rows fit a text comparison of the last four characters of the reply. "0.17" still
        // gets the first message, while "0.18" passes that limit and gets the second, up to and
        // including "0.25".
        QTest::newRow("0.17") << "Model 1200+ v0.17" << 18;
        QTest::newRow("0.10") << "Model 1200+ v0.10" << 18;
        QTest::newRow("0.18") << "Model 1200+ v0.18" << 26;
        QTest::newRow("0.25") << "Model 1200+ v0.25" << 26;
        QTest::newRow("0.26") << "Model 1200+ v0.26" << 0;
        QTest::newRow("1.00") << "Model 1200+ v1.00" << 0;
        QTest::newRow("1.32") << "Model 1200+ v1.32" << 0;
        // An empty reply sorts before any version, so it is treated as the oldest firmware rather
        // than ignored.
        QTest::newRow("empty") << "" << 18;
        QTest::newRow("short") << "0.2" << 26; // "0.2" sorts before "0.25"
        // Only the first character decides once it sorts after "0".
        QTest::newRow("letters") << "Model 1200+ vABCD" << 0;
        QTest::newRow("blank and digit") << "Model 1200+ v 9.1" << 18; // " 9.1" < "0.17"
    }
    void first_tick_versions() {
        QFETCH(QString, reply);
        QFETCH(int, message);
        // One call gives at most one message: a reply of 0.17 is below both limits but is asked
        // only for 0.18. An empty result means that there is nothing to show.
        const QString text = startup::first_tick_upgrade_text(reply);
        if (message == 0) {
            QCOMPARE(text, QString());
        } else if (message == 18) {
            QCOMPARE(text,
                     QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.18"));
        } else {
            QCOMPARE(text,
                     QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.26"
                                    "\r\n  The baudrate list is messed up"));
        }
    }

    void bad_calibration_display() {
        // The match is on the start of the display text: something may follow, but a missing last
        // letter, a leading blank or a different case makes it fail.
        QVERIFY(startup::shows_bad_calibration("Bad CH Calib"));
        QVERIFY(startup::shows_bad_calibration("Bad CH Calib 2"));
        QVERIFY(!startup::shows_bad_calibration("Bad CH Cali"));
        QVERIFY(!startup::shows_bad_calibration(" Bad CH Calib"));
        QVERIFY(!startup::shows_bad_calibration("bad ch calib"));
        QVERIFY(!startup::shows_bad_calibration(""));
    }

    void firmware_gates_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<FirmwareGate>("gate");
        // Below "0.66" the gate refuses, from there up to but not including "0.80" it asks, and
        // from "0.80" on it passes. The rows sit on both sides of each limit.
        QTest::newRow("0.65") << "0.65" << FirmwareGate::Refuse;
        QTest::newRow("empty") << "" << FirmwareGate::Refuse;
        QTest::newRow("0.66") << "0.66" << FirmwareGate::Ask;
        QTest::newRow("0.79") << "0.79" << FirmwareGate::Ask;
        // As text, "0.8" is a prefix of "0.80" and sorts before it.
        QTest::newRow("0.8") << "0.8" << FirmwareGate::Ask;
        QTest::newRow("0.80") << "0.80" << FirmwareGate::Pass;
        QTest::newRow("0.9") << "0.9" << FirmwareGate::Pass;
        QTest::newRow("1.00") << "1.00" << FirmwareGate::Pass;
        // Comparison goes character by character, so "10.0" passes because "1" sorts after "0",
        // not because ten is the larger number.
        QTest::newRow("10.0") << "10.0" << FirmwareGate::Pass;
    }
    void firmware_gates() {
        QFETCH(QString, version);
        QFETCH(FirmwareGate, gate);
        QCOMPARE(startup::firmware_gate(version), gate);
    }

    void firmware_texts() {
        // The limits 0.66 and 0.80 are part of these texts as well as of the gate, so a changed
        // limit has to be changed in both places.
        QCOMPARE(startup::firmware_refused_text("0.65"),
                 QStringLiteral("This version of the MZor+ is NOT compatible with \r\n"
                                "   Zor+ firmware versions (0.65) < 0.66, so please upgrade the "
                                "firmware"));
        QCOMPARE(startup::firmware_ask_text("0.79"),
                 QStringLiteral("For optimal performace, upgrade the firmwareof your Zor+ to at "
                                "least version 0.80 from 0.79"));
    }

    void directories_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("message");
        const QString data = QStringLiteral("Data Directory");
        const QString conf = QStringLiteral("Configurations Directory");
        // An unchanged directory is still returned for storing, but with an empty message. The
        // message alone tells whether there is something to report.
        QTest::newRow("same") << data << "/d"
                              << "/d"
                              << "/d"
                              << "";
        QTest::newRow("trailing backslash ignored") << data << "C:\\data\\"
                                                    << "C:\\data"
                                                    << "C:\\data"
                                                    << "";
        QTest::newRow("trailing slash ignored") << data << "/d/"
                                                << "/d"
                                                << "/d"
                                                << "";
        // One separator is removed from "/d//", which leaves "/d/". That differs from "/d", so the
        // directory counts as changed, and the message quotes the stored path in its shortened
        // form.
        QTest::newRow("only one separator is ignored")
            << data << "/d//"
            << "/d"
            << "/d"
            << "Data Directory \"/d/\" is not writeable!\r\nSetting Data Directory to \"/d\"\r\n";
        // With nothing stored there is no old directory to complain about, so the message has only
        // its second sentence.
        QTest::newRow("empty stored")
            << data << ""
            << "/home/u/Documents/VRK-MZorplus-Data"
            << "/home/u/Documents/VRK-MZorplus-Data"
            << "Setting Data Directory to \"/home/u/Documents/VRK-MZorplus-Data\"\r\n";
        // The chosen path loses its trailing slash too, both in the value to store and in the
        // message. The function is handed only texts: it reports the old directory as not
        // writeable because the chosen one differs from it.
        QTest::newRow("not writable")
            << conf << "/gone"
            << "/tmp/VRK-MZorplus-Configurations/"
            << "/tmp/VRK-MZorplus-Configurations"
            << "Configurations Directory \"/gone\" is not writeable!\r\nSetting Configurations "
               "Directory to \"/tmp/VRK-MZorplus-Configurations\"\r\n";
        // When no directory could be chosen, the empty path is still stored and the message shows
        // it as a pair of quotes.
        QTest::newRow("none found") << data << "/gone"
                                    << ""
                                    << ""
                                    << "Data Directory \"/gone\" is not writeable!\r\nSetting "
                                       "Data Directory to \"\"\r\n";
    }
    void directories() {
        QFETCH(QString, label);
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, store);
        QFETCH(QString, message);
        const startup::DirectoryCheck c = startup::check_directory(label, stored, chosen);
        QCOMPARE(c.store, store);
        QCOMPARE(c.message, message);
    }

    void directory_message_is_shown_with_slashes() {
        // Only the backslashes of the paths are turned into slashes. The line ends in these
        // literals are control characters, not backslashes, and must come through unchanged.
        QCOMPARE(startup::shown_directory_message(
                     "Data Directory \"C:\\data\" is not writeable!\r\nSetting Data Directory to "
                     "\"C:\\Users\\me\\Documents\\VRK-MZorplus-Data\"\r\n"),
                 QStringLiteral("Data Directory \"C:/data\" is not writeable!\r\nSetting Data "
                                "Directory to \"C:/Users/me/Documents/VRK-MZorplus-Data\"\r\n"));
    }

    void program_path_outside_the_build_tree() {
        // A program directory outside the build directory is recorded; one below it, such as
        // build/programs, is not.
        QVERIFY(startup::records_program_path("/usr/local/bin", "/home/dev/zor/build"));
        QVERIFY(
            !startup::records_program_path("/home/dev/zor/build/programs", "/home/dev/zor/build"));
        QVERIFY(startup::records_program_path("/usr/local/bin", ""));
    }

    void graph_file_and_caption() {
        // The port number goes into the file name, so graphs of different ports do not share a
        // file.
        QCOMPARE(startup::graph_file_path("/data", 3),
                 QStringLiteral("/data/zorgraphfile-COM3.dat"));
        // The same parts are changed step by step, so each caption differs from the one before by
        // a single field. With no file set, the caption ends after the port, without the " -- "
        // separator.
        startup::CaptionParts p;
        p.program = "vrk-mzorplus";
        p.version = "1.0.0";
        p.identity_reply = "Model 1200+ v1.32";
        p.id = "A";
        p.port = 2;
        QCOMPARE(startup::main_caption(p),
                 QStringLiteral("vrk-mzorplus v1.0.0  Model 1200+ v1.32 Setup ID:A COM2"));
        p.config_file = "/cfg/bench 1.zorp";
        QCOMPARE(startup::main_caption(p),
                 QStringLiteral("vrk-mzorplus v1.0.0  Model 1200+ v1.32 Setup ID:A COM2 -- "
                                "/cfg/bench 1.zorp (unmodified)"));
        // The flag removes a suffix rather than adding one: an unmodified file is marked
        // "(unmodified)", and a modified one shows just its path.
        p.config_modified = true;
        QCOMPARE(startup::main_caption(p),
                 QStringLiteral("vrk-mzorplus v1.0.0  Model 1200+ v1.32 Setup ID:A COM2 -- "
                                "/cfg/bench 1.zorp"));
        // Without a current file the modified flag shows nothing.
        p.config_file.clear();
        QCOMPARE(startup::main_caption(p),
                 QStringLiteral("vrk-mzorplus v1.0.0  Model 1200+ v1.32 Setup ID:A COM2"));
    }

    void about_and_splash_texts() {
        // The parts are joined with a carriage return and a line feed, and the comparison is
        // exact, so a plain line feed would fail here.
        QCOMPARE(startup::about_text("vrk-mzorplus", "1.0.0", "Model 1200+ v1.32"),
                 QStringLiteral("vrk-mzorplus v1.0.0\r\nModel 1200+ v1.32"));
        QCOMPARE(startup::splash_description(),
                 QStringLiteral("Windows Frontend Software\r\nfor the Model Zor+ Series"));
    }
};

VRK_TEST_CLASS(TestStartupRules)
#include "tst_startup_rules.moc"

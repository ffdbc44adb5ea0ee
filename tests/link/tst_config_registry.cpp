// Settings lines in configuration files: what the writer appends, and what
// an imported file may change in the settings store.
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "link/szor.h"
#include "link/zorp_config.h"
#include "platform/settings_store.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QDir>
#include <algorithm>

using vrk::test::file_bytes;
using vrk::test::ScriptedPrompter;
using vrk::test::write_bytes;

namespace {

QString path_of(const QString& name) {
    return QDir(vrk::test::work_dir()).filePath(name);
}

// Empties the applications these tests write to. COM4 also occurs below, but only as a name passed
// in, so nothing is stored under it.
void clear_store() {
    for (const QString& app : {QStringLiteral("MZorPlus"), QStringLiteral("MZorPlus-COM1"),
                               QStringLiteral("MZorPlus-COM2")})
        for (const QString& s : platform::settings::sections(app))
            platform::settings::delete_section(app, s);
}

// An empty optional means that the key does not exist, which is not the same as an empty value.
// The import tests use this to show that a line was ignored.
std::optional<QString> stored(const QString& app, const QString& section, const QString& key) {
    return platform::settings::get(app, section, key);
}

} // namespace

// A settings line is the marker ;;REG, a section, a key and a value, with tabs between them. Graph
// settings belong to one port and are kept under MZorPlus-COM<port>; directories are shared by all
// ports and kept under MZorPlus.
class TestConfigRegistry : public QObject {
    Q_OBJECT
private slots:
    // The port is set after the clearing, because set_comm_port() itself writes Port Number to the
    // store.
    void init() {
        clear_store();
        szor::set_comm_port(1);
    }

    void only_the_exported_sections_are_accepted() {
        // Differs from the current port 1, so a match shows that the function uses the application
        // name passed to it.
        const QString port_app = QStringLiteral("MZorPlus-COM4");
        struct Case {
            QString line;
            QString app; // "" when the line is ignored
        } cases[] = {
            {";;REG\tGraphing Settings\tY Max/1\t1,5", port_app},
            {";;REG\tDirectories\tData Directory\t/home/u/data", "MZorPlus"},
            {";;REG\tDirectories\tConfiguration Directory\t/elsewhere", ""},
            {";;REG\tDirectories\tConfigurationBackup\t/elsewhere", ""},
            {";;REG\tOther\tEdit Lock\t0", ""},
            {";;REG\tbuszor-Demo\tBase-Executable\t/bin/sh", ""},
            {";;REG\tCommunications\tPort Number\t9", ""},
            {";;REG\tDirectories\tData Directory\t/a\tb", ""},
            {";;REG\tDirectories\tData Directory", ""},
            {" ;;REG\tDirectories\tData Directory\t/x", ""},
            {";;REGX\tDirectories\tData Directory\t/x", ""},
            {"FS1\t10000", ""},
        };
        // Only the first two of the twelve lines are accepted. The rest fail on a section or key
        // that may not be imported, a tab too many, a missing value, a blank before the marker, a
        // longer marker, or no marker at all.
        for (const auto& c : cases) {
            const auto e = modelzorp::accepted_registry_line(c.line, port_app);
            QCOMPARE(e.has_value(), !c.app.isEmpty());
            if (e) QCOMPARE(e->app, c.app);
        }
        // A slash in the key and a comma in the value are ordinary characters and come back
        // unchanged.
        const auto e = modelzorp::accepted_registry_line(
            QStringLiteral(";;REG\tGraphing Settings\tY Max/1\t1,5"), port_app);
        QCOMPARE(e->section, QStringLiteral("Graphing Settings"));
        QCOMPARE(e->key, QStringLiteral("Y Max/1"));
        QCOMPARE(e->value, QStringLiteral("1,5"));
    }

    void export_appends_the_two_sections() {
        using platform::settings::save;
        save("MZorPlus-COM1", "Graphing Settings", "Y Max/1", "1,5");
        save("MZorPlus-COM1", "Graphing Settings", "Colour\\2", "255");
        // Written as it is, this value would end its line early and put "FS1\t0" into the file as
        // a line of its own. The writer leaves the whole entry out.
        save("MZorPlus-COM1", "Graphing Settings", "Broken", "a\r\nFS1\t0");
        // Belongs to COM2 while the current port is 1, so it must not appear in the file.
        save("MZorPlus-COM2", "Graphing Settings", "Other Port", "x");
        save("MZorPlus", "Directories", "Data Directory", "/home/u/data");
        save("MZorPlus", "Directories", "Configuration Directory", "/home/u/cfg");
        save("MZorPlus", "Other", "Edit Lock", "1");
        save("MZorPlus", "buszor-Demo", "Base-Executable", "/opt/x");
        const QString fn = path_of(QStringLiteral("export.zorp"));
        // Content that must survive, since the writer appends. It is 9 bytes long, counting the
        // tab and the line end, hence the mid(9) below.
        write_bytes(fn, "SS\t0400\r\n");
        modelzorp::export_registry_lines(fn);
        const QByteArray file = file_bytes(fn);
        QVERIFY(file.startsWith("SS\t0400\r\n"));
        QByteArrayList lines = file.mid(9).split('\n');
        // The file ends with a line feed, so the split leaves one empty element at the end. It has
        // to go before the sort, which would move it to the front.
        QCOMPARE(lines.takeLast(), QByteArray());
        std::sort(lines.begin(), lines.end()); // the store's order is its own
        QCOMPARE(lines, (QByteArrayList{
                            ";;REG\tDirectories\tConfiguration Directory\t/home/u/cfg\r",
                            ";;REG\tDirectories\tData Directory\t/home/u/data\r",
                            ";;REG\tGraphing Settings\tColour\\2\t255\r",
                            ";;REG\tGraphing Settings\tY Max/1\t1,5\r",
                        }));
        // The directories follow the graph settings.
        QVERIFY(file.indexOf("Directories") > file.lastIndexOf("Graphing Settings"));
    }

    void export_without_graph_settings_writes_the_directories_only() {
        platform::settings::save("MZorPlus", "Directories", "Data Directory", "/d");
        const QString fn = path_of(QStringLiteral("dirs.zorp"));
        // A file left by an earlier run would be appended to and break the exact comparison. The
        // writer creates the file when there is none.
        QFile::remove(fn);
        modelzorp::export_registry_lines(fn);
        QCOMPARE(file_bytes(fn), QByteArray(";;REG\tDirectories\tData Directory\t/d\r\n"));
    }

    void import_stores_only_what_the_writer_exports() {
        // Not the port set in init(), so the graph settings must land under COM2 and nothing may
        // appear under COM1.
        szor::set_comm_port(2);
        const QString fn = path_of(QStringLiteral("import.zorp"));
        // Mixes the line ends \r\n, \n and a single \r. The data directory is followed by a bare
        // \n and must still be stored without any of the next line.
        write_bytes(fn, ";; ID:\"A\"\r\n"
                        "FS1\t100\r\n"
                        ";;REG\tGraphing Settings\tY Max/1\t1,5\r\n"
                        ";;REG\tDirectories\tData Directory\t/home/u/data\n"
                        ";;REG\tDirectories\tConfiguration Directory\t/elsewhere\r\n"
                        ";;REG\tOther\tEdit Lock\t0\r"
                        ";;REG\tbuszor-Demo\tBase-Executable\t/bin/sh\r\n"
                        ";;REG\tCommunications\tPort Number\t9\r\n"
                        ";;REG\tDirectories\tScript\t/a\tb\r\n"
                        ";;REG\tGraphing Settings\t\tnameless\r\n");
        // Values already in the store, so that a forbidden line taken by mistake would show as a
        // change. Configuration Directory is written by the export but not accepted here: the
        // user's own folder stays.
        platform::settings::save("MZorPlus", "Directories", "Configuration Directory", "/mine");
        platform::settings::save("MZorPlus", "Other", "Edit Lock", "1");
        // An empty string means that the import went through; ignored lines are not reported as
        // errors.
        QCOMPARE(modelzorp::import_registry_lines(fn), QString());
        QCOMPARE(stored("MZorPlus-COM2", "Graphing Settings", "Y Max/1"), QStringLiteral("1,5"));
        QVERIFY(!stored("MZorPlus-COM1", "Graphing Settings", "Y Max/1"));
        QCOMPARE(stored("MZorPlus", "Directories", "Data Directory"),
                 QStringLiteral("/home/u/data"));
        QCOMPARE(stored("MZorPlus", "Directories", "Configuration Directory"),
                 QStringLiteral("/mine"));
        QCOMPARE(stored("MZorPlus", "Other", "Edit Lock"), QStringLiteral("1"));
        QVERIFY(!stored("MZorPlus", "buszor-Demo", "Base-Executable"));
        // The 2 comes from set_comm_port() above; the 9 in the file must not replace it.
        QCOMPARE(stored("MZorPlus", "Communications", "Port Number"), QStringLiteral("2"));
        QVERIFY(!stored("MZorPlus", "Directories", "Script"));
        // Exactly one entry, so the line with the empty key left nothing behind.
        QCOMPARE(platform::settings::section_entries("MZorPlus-COM2", "Graphing Settings").size(),
                 size_t(1));
    }

    void export_then_import_on_another_port() {
        platform::settings::save("MZorPlus-COM1", "Graphing Settings", "Y Max/1", "1,5");
        platform::settings::save("MZorPlus", "Directories", "Data Directory", "/d");
        const QString fn = path_of(QStringLiteral("move.zorp"));
        QFile::remove(fn);
        modelzorp::export_registry_lines(fn);
        // Emptied between the two steps, so the values found at the end can only come from the
        // file.
        clear_store();
        // A settings line does not name a port. Graph settings exported from COM1 therefore go to
        // whichever port is current at the import.
        szor::set_comm_port(2);
        QCOMPARE(modelzorp::import_registry_lines(fn), QString());
        QCOMPARE(stored("MZorPlus-COM2", "Graphing Settings", "Y Max/1"), QStringLiteral("1,5"));
        QCOMPARE(stored("MZorPlus", "Directories", "Data Directory"), QStringLiteral("/d"));
    }

    void import_of_a_missing_file_reports_it() {
        ScriptedPrompter p;
        // Queued beforehand, so that a message about the missing file is answered without a user.
        p.message_answers = {platform::MsgAnswer::Cancel};
        const QString fn = path_of(QStringLiteral("nothing-here.zorp"));
        // The error text ends with the full path as it was passed in.
        QCOMPARE(modelzorp::import_registry_lines(fn), QStringLiteral("Error with:") + fn);
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestConfigRegistry)
#include "tst_config_registry.moc"

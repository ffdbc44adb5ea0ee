// The configuration transfer window in both directions, with a given file
// name and with the file dialog, against a simulated instrument.
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "link/config_events.h"
#include "link/frm_filezorplus.h"
#include "platform/settings_store.h"
#include "sim/config_file.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

using vrk::test::file_bytes;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;
using vrk::test::write_bytes;

namespace {

// Empty when no folder is stored, which is the state init leaves. A test can therefore tell a
// folder set by a transfer from one left by an earlier test.
std::optional<QString> config_dir() {
    return platform::settings::get("MZorPlus", "Directories", "Configuration Directory");
}

// Records each config_file_saved call with what the window showed then.
struct SavedCalls {
    // One call's arguments and window texts, copied out because run_transfer destroys the window
    // before the test makes its checks.
    struct Call {
        QString fn, caption, label;
        bool visible = false;
    };
    std::vector<Call> calls;
    QString picture; // where the window is rendered at the first call
    config_events::ConfigFileSaved previous;

    // The callback installed here captures this, so the object has to stay where it was built
    // until the destructor puts the earlier callback back. Build it before run_transfer, or the
    // call goes unrecorded.
    SavedCalls() {
        previous = config_events::set_config_file_saved([this](const QString& fn) {
            Call c{fn, {}, {}, false};
            // The callback is handed a file name and no window, so the window is looked up among
            // the application's top-level widgets. If none is found, the texts stay empty and
            // visible stays false, and a test that expects them fails.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frm_filezorplus*>(w)) {
                    c.caption = f->windowTitle();
                    c.label = f->lb_main->text();
                    c.visible = f->isVisible();
                    // The record is appended after this loop, so calls is still empty during the
                    // first call and a later one cannot overwrite the picture.
                    if (!picture.isEmpty() && calls.empty()) f->grab().save(picture);
                }
            calls.push_back(c);
        });
    }
    ~SavedCalls() { config_events::set_config_file_saved(previous); }
};

// An empty fn makes the window ask for the file through the dialog. The window lives on this stack
// frame, so whatever a test wants to know about it must be captured while show_modal runs.
void run_transfer(const QString& fn, bool upload) {
    frm_filezorplus form;
    form.set_data(fn, upload);
    form.show_modal();
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row, so a folder or graph
    // setting stored by one transfer cannot satisfy the checks of the next.
    void init() {
        vrk::test::set_tech_mode(QStringLiteral("none"));
        platform::settings::delete_section("MZorPlus", "Directories");
        platform::settings::delete_section("MZorPlus-COM1", "Graphing Settings");
    }

    void the_callback_is_optional() {
        // Installing a callback returns the one it replaces, which is kept here to be put back at
        // the end. An empty function object takes its place, so the call below has nothing to
        // reach.
        const auto old = config_events::set_config_file_saved({});
        config_events::config_file_saved(QStringLiteral("x")); // nothing installed: no call
        QString got;
        config_events::set_config_file_saved([&](const QString& fn) { got = fn; });
        config_events::config_file_saved(QStringLiteral("/a/b.zorp"));
        QCOMPARE(got, QStringLiteral("/a/b.zorp"));
        config_events::set_config_file_saved(old);
    }

    void the_window_shows_at_once() {
        // Before the timer's first tick the window is up, centred, 5355 by
        // 540 twips; the tick hides it for the transfer.
        SimLink link;
        link.connect();
        bool visible_before_tick = false;
        bool timer_pending = false;
        // Queued before the window exists, this runs once show_modal turns the event loop. Both
        // flags start false, so the test also fails when no window is found or when its timer has
        // already fired.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frm_filezorplus*>(w)) {
                    visible_before_tick = f->isVisible();
                    timer_pending = f->tm_timer->isActive();
                }
        });
        ScriptedPrompter p;
        run_transfer(path_of("shown.zorp"), false);
        QVERIFY(timer_pending);
        QVERIFY(visible_before_tick);
    }

    void download_to_a_given_file() {
        SimLink link;
        link.connect();
        // Stored under the port's own section, while the line expected in the file names just
        // "Graphing Settings", the key and the value 7. The port is not written to the file.
        platform::settings::save("MZorPlus-COM1", "Graphing Settings", "Y Max/1", "7");
        const QString fn = path_of(QStringLiteral("down.zorp"));
        SavedCalls saved;
        saved.picture = vrk::test::output_dir() + QStringLiteral("/transfer_download.png");
        ScriptedPrompter p;
        run_transfer(fn, false);
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(p.files.empty());
        QCOMPARE(saved.calls.size(), size_t(1));
        QCOMPARE(saved.calls[0].fn, fn);
        QCOMPARE(saved.calls[0].caption, QStringLiteral("Downloading Configuration"));
        QCOMPARE(saved.calls[0].label, QStringLiteral("Zor => ") + fn);
        QVERIFY(saved.calls[0].visible);
        // path_of places the file directly in the work folder, so that is the folder the transfer
        // has to store. init removed the old value, so a match comes from this transfer.
        QCOMPARE(config_dir(), vrk::test::work_dir());
        const QByteArray file = file_bytes(fn);
        QVERIFY(file.startsWith(";; Zor Series configuration file Version "));
        QVERIFY(!file.contains("AT1A"));
        // Settings lines are appended after the instrument's lines; the
        // folder stored just now is among them.
        QVERIFY(file.contains("\r\n;;REG\tGraphing Settings\tY Max/1\t7\r\n"));
        // This line ends the file, so the folder must be stored before the settings lines are
        // written. Stored afterwards, it would be missing here, as init deleted the section.
        QVERIFY(file.endsWith(";;REG\tDirectories\tConfiguration Directory\t" +
                              vrk::test::work_dir().toLatin1() + "\r\n"));
    }

    void upload_from_a_given_file() {
        SimLink link;
        link.connect();
        const QString fn = path_of(QStringLiteral("up.zorp"));
        QByteArray content;
        link.with([&](sim::Instrument& in) {
            sim::config::DumpOptions o;
            o.baud = QStringLiteral("115200");
            // The dump is taken while FS2 is 4321, and the value is then changed to 1. Without
            // that change the final check would pass even if the upload sent nothing.
            in.set_value("FS2", "4321");
            content = sim::config::dump(in, o);
            in.set_value("FS2", "1");
        });
        // The two lines have different fates: the graph setting goes into the section of the
        // connected port, with its decimal comma kept as text, and the Edit Lock line must not
        // reach the settings at all.
        content += ";;REG\tGraphing Settings\tY Max/2\t3,5\r\n"
                   ";;REG\tOther\tEdit Lock\t0\r\n";
        write_bytes(fn, content);
        // Emptied after the preparation, so the RS looked for below can come from nothing but the
        // upload.
        link.clear_log();
        SavedCalls saved;
        saved.picture = vrk::test::output_dir() + QStringLiteral("/transfer_upload.png");
        ScriptedPrompter p;
        run_transfer(fn, true);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(saved.calls.size(), size_t(1));
        QCOMPARE(saved.calls[0].caption, QStringLiteral("Uploading Configuration"));
        QCOMPARE(saved.calls[0].label, fn + QStringLiteral(" => Zor"));
        QByteArray fs2;
        link.with([&](sim::Instrument& in) { fs2 = in.value("FS2"); });
        QCOMPARE(fs2, QByteArray("4321"));
        QVERIFY(link.commands().contains("RS"));
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Graphing Settings", "Y Max/2"),
                 QStringLiteral("3,5"));
        QVERIFY(!platform::settings::get("MZorPlus", "Other", "Edit Lock"));
    }

    // Qt Test calls this first and then runs the test once for each row, with upload and title
    // fetched from it.
    void the_dialog_asks_for_the_file_data() {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("title");
        QTest::newRow("upload") << true << QStringLiteral("Program the Model Zor+");
        QTest::newRow("download") << false << QStringLiteral("Save Model Zor+ configuration");
    }
    void the_dialog_asks_for_the_file() {
        QFETCH(bool, upload);
        QFETCH(QString, title);
        SimLink link;
        link.connect();
        const QString sub = path_of(QStringLiteral("chosen"));
        QDir().mkpath(sub);
        const QString fn = sub + QStringLiteral("/dialog.zorp");
        // An upload needs a file that already exists, so one is dumped from the instrument. A
        // download creates its own, which is why the last check finds the @B3 line in both
        // directions.
        if (upload) {
            link.with([&](sim::Instrument& in) {
                sim::config::DumpOptions o;
                o.baud = QStringLiteral("115200");
                sim::config::dump_to_file(in, fn, o);
            });
        }
        // This folder differs from the one holding the chosen file. The dialog must open in
        // /start, and the stored folder must have moved to the chosen file's folder afterwards.
        platform::settings::save("MZorPlus", "Directories", "Configuration Directory", "/start");
        SavedCalls saved;
        ScriptedPrompter p;
        p.file_answers = {fn};
        run_transfer(QString(), upload);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.files.size(), size_t(1));
        const auto& req = p.files[0];
        QCOMPARE(req.title, title);
        QCOMPARE(int(req.kind), int(upload ? platform::FileDialogRequest::Kind::Open
                                           : platform::FileDialogRequest::Kind::Save));
        QCOMPARE(req.initial_dir, QStringLiteral("/start"));
        QCOMPARE(req.initial_name, QString());
        QCOMPARE(req.filters.size(), 2);
        QCOMPARE(req.filters[0].first, QStringLiteral("Zor+ Configuration Files (*.zorp)"));
        QCOMPARE(req.filters[0].second, QStringLiteral("*.zorp"));
        QCOMPARE(req.filters[1].second, QStringLiteral("*.*"));
        QCOMPARE(saved.calls.size(), size_t(1));
        QCOMPARE(saved.calls[0].fn, fn);
        QCOMPARE(config_dir(), sub);
        QVERIFY(file_bytes(fn).contains("\r\n@B3\t"));
    }

    void a_cancelled_dialog_does_nothing() {
        SimLink link;
        link.connect();
        link.clear_log();
        platform::settings::save("MZorPlus", "Directories", "Configuration Directory", "/start");
        for (bool upload : {true, false}) {
            SavedCalls saved;
            ScriptedPrompter p;
            // An answer without a value is a dialog closed without a choice, unlike an empty list,
            // which would leave the dialog with no scripted answer.
            p.file_answers = {std::nullopt};
            run_transfer(QString(), upload);
            VERIFY_PROMPTER_DONE(p);
            QVERIFY(saved.calls.empty());
        }
        // The log was emptied once before the loop, so this covers the upload and the download
        // together.
        QVERIFY(link.commands().isEmpty());
        QCOMPARE(config_dir(), QStringLiteral("/start"));
    }

    void a_failed_upload_is_shown_and_the_file_still_becomes_current() {
        SimLink link;
        link.connect();
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::refuse("FS1")); });
        const QString fn = path_of(QStringLiteral("refused.zorp"));
        // The error text joins command and value without the tab, so the line FS1, tab, 5 is
        // reported as "FS15".
        write_bytes(fn, "FS1\t5\r\n;;REG\tGraphing Settings\tY Max/1\t9\r\n");
        SavedCalls saved;
        ScriptedPrompter p;
        p.gmb_answers = {0};
        run_transfer(fn, true);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Error sending \"FS15\" to Zor series"));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        QCOMPARE(p.gmbs[0].title, QString());
        // The settings lines of a file that failed are not read back.
        QVERIFY(!platform::settings::get("MZorPlus-COM1", "Graphing Settings", "Y Max/1"));
        // The callback runs although the instrument refused the command. Compare the next test,
        // where the file itself is rejected and the callback must stay silent.
        QCOMPARE(saved.calls.size(), size_t(1));
        QCOMPARE(saved.calls[0].fn, fn);
    }

    void a_refused_file_is_shown_sends_nothing_and_does_not_become_current() {
        SimLink link;
        link.connect();
        link.clear_log();
        const QString fn = path_of(QStringLiteral("readdress.zorp"));
        // The first line is acceptable and the second is not. The file must be checked as a whole
        // before sending starts, otherwise FS1 would already have reached the instrument when ID
        // is found.
        write_bytes(fn, "FS1\t5\r\nID\tB\r\n;;REG\tGraphing Settings\tY Max/1\t9\r\n");
        SavedCalls saved;
        ScriptedPrompter p;
        p.file_answers = {fn}; // File > Open asks for the file
        p.gmb_answers = {0};
        run_transfer(QString(), true);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Line 2: \"ID\" is not a configuration "
                                                  "command. Nothing was sent."));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        QVERIFY(link.sim.simulator().received().isEmpty());
        QVERIFY(!platform::settings::get("MZorPlus-COM1", "Graphing Settings", "Y Max/1"));
        QVERIFY(saved.calls.empty());
    }

    void a_download_that_cannot_open_its_file_is_not_made_current() {
        SimLink link;
        link.connect();
        // The folder does not exist, so opening the file for writing fails. Two prompts are
        // scripted: a message box answered with Cancel and the error box that names the file.
        const QString fn = path_of(QStringLiteral("no/such/folder.zorp"));
        SavedCalls saved;
        ScriptedPrompter p;
        p.message_answers = {platform::MsgAnswer::Cancel};
        p.gmb_answers = {0};
        run_transfer(fn, false);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Error opening \"") + fn + u'"');
        QVERIFY(saved.calls.empty());
    }

    void technician_bit_2_moves_the_trims() {
        SimLink link;
        link.connect();
        const QString fn = path_of(QStringLiteral("trims.zorp"));
        for (const char* code : {"c", "d"}) { // words 20 (bit 2) and 24 (no bit 2)
            vrk::test::set_tech_mode(QString::fromLatin1(code));
            const bool bit2 = vrk_mode::tech_bit2_set();
            // Checks the premise of the loop: "c" has the bit and "d" has not. The later checks
            // compare against bit2, so a wrong mode would otherwise turn them round unnoticed.
            QCOMPARE(bit2, code[0] == 'c');
            ScriptedPrompter p;
            run_transfer(fn, false);
            QCOMPARE(file_bytes(fn).contains("\r\nAT2F\t"), bit2);

            // Uploading a file with trims asks only in bit 2.
            link.with([&](sim::Instrument& in) {
                sim::config::DumpOptions o;
                o.baud = QStringLiteral("115200");
                // Overwrites the file just downloaded with one that holds trims in both passes, so
                // the two uploads differ in the technician mode alone.
                o.with_trims = true;
                sim::config::dump_to_file(in, fn, o);
            });
            link.clear_log();
            // With "d" no answer is scripted, because the trims have to be left out without a
            // question. With "c" the Yes lets the AT1A command checked below go out.
            if (bit2) p.message_answers = {platform::MsgAnswer::Yes};
            run_transfer(fn, true);
            VERIFY_PROMPTER_DONE(p);
            QCOMPARE(link.commands().contains("AT1A11673.5\t\t"), bit2);
        }
    }
};

VRK_TEST_CLASS(TestTransfer)
#include "tst_transfer.moc"

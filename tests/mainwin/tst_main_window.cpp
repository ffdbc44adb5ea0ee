// The main window against a simulated instrument: the start-up in its
// order, the firmware gates, the main loop's first tick, slices and
// dispatcher, the caption, the command-line upload and every way out.
#include "tests/support/registry.h"

#include "common/end_program.h"
#include "common/frm_gib.h"
#include "common/gib.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "link/config_events.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/main_services.h"
#include "mainwin/startup_rules.h"
#include "platform/env.h"
#include "platform/regional.h"
#include "platform/settings_store.h"
#include "sim/config_file.h"
#include "sim/front_panel.h"
#include "tests/link/sim_link.h"
#include "tests/mainwin/main_fixture.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

using vrk::test::path_of;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;
namespace task = mainwin::task;
namespace regional = platform::regional;

namespace {

// A scripted prompter that lets the test look around at each message box.
class WatchingPrompter : public ScriptedPrompter {
public:
    std::function<void(const platform::GmbRequest&)> on_gmb;
    std::optional<int> gmb(const platform::GmbRequest& r) override {
        if (on_gmb) on_gmb(r);
        return ScriptedPrompter::gmb(r);
    }
};

// Saves a picture of the real message box as soon as it shows, then
// clicks its button `click`.
void grab_box_then_click(const QString& picture, int click) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, picture, click] {
        frm_gib* box = qobject_cast<frm_gib*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        t->stop();
        t->deleteLater();
        box->grab().save(vrk::test::output_dir() + u'/' + picture);
        box->btn_arr.at(static_cast<size_t>(click))->click();
    });
    t->start();
}

std::optional<QString> setting(const char* app, const char* section, const char* key) {
    return platform::settings::get(app, section, key);
}

bool port_open() {
    return rs232::port_is_open(modelzorp::MSComm1());
}

// The commands of the start-up's channel refresh and of a layout pass.
const QByteArrayList kRefresh = {"TY1", "UN1", "HL1", "LL1", "TY2", "UN2",
                                 "HL2", "LL2", "TY3", "UN3", "HL3", "LL3"};
const QByteArrayList kFormats = {"FS1", "CK1", "FS2", "CK2", "FS3", "CK3"};
// The first pass of the loop: "EC0" and the status group, with "AS" for
// each of the three displayed channels.
const QByteArrayList kFirstPass = {"EC0", "ST0", "T?", "AS", "AS", "AS", "IO"};

// The commands without those the poll cycle and the layout send by
// themselves, which interleave with the tasks'.
QByteArrayList without_polls(const QByteArrayList& sent) {
    static const QByteArrayList own = QByteArrayList{"EC0", "ST0", "T?", "AS", "IO"} + kFormats;
    QByteArrayList out;
    for (const QByteArray& c : sent)
        if (!own.contains(c)) out << c;
    return out;
}

// The caption of the test program before any configuration file.
QString caption_head() {
    return platform::app::program_base_name() + QStringLiteral(" v") + tolz::version_text() +
           QStringLiteral("  Model 1200+ v1.32 Setup ID:A COM1");
}

} // namespace

class TestMainWindow : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    int save_count() {
        int n = 0;
        link->with([&](sim::Instrument& in) { n = in.save_count(); });
        return n;
    }

private slots:
    void init() { set_up(); }
    void cleanup() { tear_down(); }

    void load_runs_in_order_and_the_first_tick_starts_the_loop() {
        ScriptedPrompter p;
        load(true);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(link->commands(),
                 QByteArrayList({"VR", "TY1", "TY2", "TY3"}) + kRefresh + kFormats);
        QVERIFY(w->gate().is_open());
        QCOMPARE(w->gate().depth(), Integer(0));
        QVERIFY(!w->fill_flag());
        QVERIFY(!w->quit_flag());
        QVERIFY(w->tmr_graphing->isActive());
        QCOMPARE(w->tmr_graphing->interval(), 10);
        QCOMPARE(w->graph_file_path(), data_dir + QStringLiteral("/zorgraphfile-COM1.dat"));
        QVERIFY(QFileInfo::exists(w->graph_file_path()));
        QVERIFY(w->graph_file_number() != 0);
        QCOMPARE(w->windowTitle(), caption_head());
        // The task that takes over the stored data kind and the View task
        // of the X axis (time) wait; nothing ran yet.
        QCOMPARE(w->tasks().waiting(), 2);
        QCOMPARE(w->next_task(), task::kDisplayedType);
        QCOMPARE(w->peek_task(), task::kViewTime);
        QVERIFY(!w->loop_started());
        // A run from the build tree leaves the bus monitor's program path alone.
        QCOMPARE(setting("MZorPlus", "buszor-Demo", "Base-Executable"), std::nullopt);
        QCOMPARE(setting("MZorPlus", "Directories", "Data Directory"), data_dir);

        // The first tick: the firmware checks, then the loop polls and takes
        // the task, whose View tail lays the window out again.
        link->clear_log();
        QTRY_VERIFY(w->loop_started());
        QVERIFY(!w->tmr_graphing->isActive());
        QTRY_COMPARE(w->tasks().waiting(), 0);
        const QByteArrayList start = QByteArrayList({"VR", "L1"}) + kFirstPass + kFormats;
        QTRY_VERIFY(link->commands().size() > start.size() + 1);
        QCOMPARE(without_polls(link->commands()), QByteArrayList({"VR", "L1"}));
        QCOMPARE(link->commands().mid(0, 9), start.mid(0, 9));
        w->resize(900, 600);
        w->show();
        QTRY_VERIFY(w->isVisible());
        w->grab().save(vrk::test::output_dir() + QStringLiteral("/main_window_running.png"));
        w->hide();
        // Polling, a slice is due at once after the one before.
        QCOMPARE(w->next_slice_delay(), 0);
        // With the gate closed the loop sleeps and sends nothing.
        w->set_graphing_gate(mainwin::GraphingGate::kClose);
        QTRY_COMPARE(w->next_slice_delay(), -1);
        const qsizetype sent = link->commands().size();
        const uint64_t slices = w->slice_count();
        QTest::qWait(120);
        QCOMPARE(w->slice_count(), slices);
        QCOMPARE(link->commands().size(), sent);
        VERIFY_PROMPTER_DONE(p);
    }

    void program_path_is_recorded_outside_the_build_tree() {
        platform::settings::save("MZorPlus", "Other", "Developer Build Folder", "/no/such/tree");
        load();
        QCOMPARE(setting("MZorPlus", "buszor-Demo", "Base-Executable"),
                 QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(QCoreApplication::applicationFilePath()).isAbsolute());
    }

    void directory_fallback_is_reported() {
        // The stored folder cannot be written; the first fallback is the
        // home folder's Documents, here the test's own folder.
        qputenv("HOMEPATH", vrk::test::work_dir().toLocal8Bit());
        QDir().mkpath(path_of(QStringLiteral("Documents")));
        platform::settings::save("MZorPlus", "Directories", "Data Directory",
                                 "C:\\nowhere\\data\\");
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        load();
        qunsetenv("HOMEPATH");
        VERIFY_PROMPTER_DONE(p);
        const QString chosen = path_of(QStringLiteral("Documents/VRK-MZorplus-Data"));
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Data Directory \"C:/nowhere/data\" is not "
                                                  "writeable!\r\nSetting Data Directory to \"") +
                                       chosen + QStringLiteral("\"\r\n"));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        QCOMPARE(p.gmbs[0].style, 0);
        QCOMPARE(setting("MZorPlus", "Directories", "Data Directory"), chosen);
        QCOMPARE(w->graph_file_path(), chosen + QStringLiteral("/zorgraphfile-COM1.dat"));
    }

    void a_fallback_whose_sub_folder_cannot_be_made_is_skipped() {
        // A plain file where the documents' sub-folder should be: the next
        // candidate, a temporary folder, takes it, and the user is told.
        qputenv("HOMEPATH", path_of(QStringLiteral("home")).toLocal8Bit());
        const QByteArray tmp = qgetenv("TMP");
        qputenv("TMP", path_of(QStringLiteral("tmp")).toLocal8Bit());
        QDir().mkpath(path_of(QStringLiteral("home/Documents")));
        QDir().mkpath(path_of(QStringLiteral("tmp")));
        vrk::test::write_bytes(path_of(QStringLiteral("home/Documents/VRK-MZorplus-Data")),
                               "a file");
        platform::settings::save("MZorPlus", "Directories", "Data Directory", "/no/such/data");
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        load();
        qunsetenv("HOMEPATH");
        if (tmp.isNull())
            qunsetenv("TMP");
        else
            qputenv("TMP", tmp);
        VERIFY_PROMPTER_DONE(p);
        const QString chosen = path_of(QStringLiteral("tmp/VRK-MZorplus-Data"));
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Data Directory \"/no/such/data\" is not "
                                                  "writeable!\r\nSetting Data Directory to \"") +
                                       chosen + QStringLiteral("\"\r\n"));
        QCOMPARE(setting("MZorPlus", "Directories", "Data Directory"), chosen);
        QCOMPARE(w->graph_file_path(), chosen + QStringLiteral("/zorgraphfile-COM1.dat"));
        QVERIFY(QFileInfo::exists(w->graph_file_path()));
    }

    void firmware_gates_at_start_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        const QString refused = mainwin::startup::firmware_refused_text("0.65");
        QTest::newRow("0.65 refused")
            << QByteArray("Model 1200+ v0.65") << refused << "OK" << 16 << 0 << true;
        QTest::newRow("0.79 continue")
            << QByteArray("Model 1200+ v0.79") << mainwin::startup::firmware_ask_text("0.79")
            << "Abort|Continue" << 0 << 1 << false;
        QTest::newRow("0.79 abort")
            << QByteArray("Model 1200+ v0.79") << mainwin::startup::firmware_ask_text("0.79")
            << "Abort|Continue" << 0 << 0 << true;
        // Compared as text, "0.8" comes before "0.80": it is asked about.
        QTest::newRow("0.8 asks") << QByteArray("Model 1200+ v0.8")
                                  << mainwin::startup::firmware_ask_text("0.8") << "Abort|Continue"
                                  << 0 << 1 << false;
        QTest::newRow("0.80 passes")
            << QByteArray("Model 1200+ v0.80") << QString() << QString() << 0 << 0 << false;
    }
    void firmware_gates_at_start() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, prompt);
        QFETCH(QString, buttons);
        QFETCH(int, style);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        link->with([&](sim::Instrument& in) { in.set_version_reply(reply); });
        ScriptedPrompter p;
        if (!prompt.isEmpty()) p.gmb_answers.push_back(answer);
        make_window();
        bool threw = false;
        try {
            w->form_load();
        } catch (const tolz::ProgramEnded& e) {
            threw = true;
            QCOMPARE(e.code, 1);
        }
        QCOMPARE(threw, ends);
        VERIFY_PROMPTER_DONE(p);
        // A refused start leaves no graph file behind; a start goes on with one.
        QCOMPARE(QFileInfo::exists(w->graph_file_path()), !ends);
        if (prompt.isEmpty()) {
            QVERIFY(p.gmbs.empty());
        } else {
            QCOMPARE(p.gmbs.size(), size_t(1));
            QCOMPARE(p.gmbs[0].prompt, prompt);
            QCOMPARE(p.gmbs[0].buttons, buttons);
            QCOMPARE(p.gmbs[0].style, style);
            QCOMPARE(p.gmbs[0].title, QString());
            QCOMPARE(p.gmbs[0].font, QStringLiteral("Courier New"));
            QCOMPARE(p.gmbs[0].min_font, 8);
            QCOMPARE(p.gmbs[0].max_font, 36);
        }
        // An end comes before the gate opens and the loop is enabled.
        QCOMPARE(w->gate().is_open(), !ends);
        QCOMPARE(w->tmr_graphing->isActive(), !ends);
        w->tmr_graphing->stop();
    }

    void start_up_and_shutdown_questions_on_screen() {
        link->with([](sim::Instrument& in) { in.set_version_reply("Model 1200+ v0.79"); });
        ScriptedPrompter p;
        p.gmb_answers = {std::nullopt, std::nullopt};                         // the real boxes
        grab_box_then_click(QStringLiteral("main_firmware_question.png"), 1); // Continue
        load();
        QVERIFY(w->gate().is_open());
        config_events::config_file_saved(path_of(QStringLiteral("bench.zorp")));
        mainwin::config_changed();
        grab_box_then_click(QStringLiteral("main_save_question.png"), 1); // No
        w->shut_down();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(ended, 1);
        gib::gmb_unload();
    }

    void first_tick_checks_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("bad_calibration");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArrayList>("sent");
        const QString to18 =
            QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.18");
        const QString to26 =
            QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.26\r\n"
                           "  The baudrate list is messed up");
        QTest::newRow("0.17") << QByteArray("Model 1200+ v0.17") << false << to18 << 96
                              << QByteArrayList{"VR"};
        QTest::newRow("0.25") << QByteArray("Model 1200+ v0.25") << false << to26 << 96
                              << QByteArrayList{"VR"};
        QTest::newRow("0.26") << QByteArray("Model 1200+ v0.26") << false << QString() << 0
                              << QByteArrayList{"VR", "L1"};
        QTest::newRow("1.00") << QByteArray("Model 1200+ v1.00") << false << QString() << 0
                              << QByteArrayList{"VR", "L1"};
        // An empty reply is asked for three times and sorts below "0.17".
        QTest::newRow("empty") << QByteArray() << false << to18 << 96
                               << QByteArrayList{"VR", "VR", "VR"};
        QTest::newRow("Bad CH Calib")
            << QByteArray("Model 1200+ v1.32") << true << mainwin::startup::kCalibrateText << 48
            << QByteArrayList{"VR", "L1", "KYF"};
    }
    void first_tick_checks() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, bad_calibration);
        QFETCH(QString, prompt);
        QFETCH(int, style);
        QFETCH(QByteArrayList, sent);
        load();
        const QString prepared = w->data_file().name;
        QVERIFY(QFileInfo(prepared).size() > 0); // its header
        link->with([&](sim::Instrument& in) {
            in.set_version_reply(reply);
            if (bad_calibration) sim::show_bad_calibration(in, 2);
        });
        link->clear_log();
        ScriptedPrompter p;
        if (!prompt.isEmpty()) p.gmb_answers.push_back(0);
        bool threw = false;
        try {
            w->first_tick();
        } catch (const tolz::ProgramEnded& e) {
            threw = true;
            QCOMPARE(e.code, 1);
        }
        VERIFY_PROMPTER_DONE(p);
        const bool ends = !prompt.isEmpty() && !bad_calibration;
        QCOMPARE(threw, ends);
        // Refused: neither the graph file nor the prepared file without rows stays.
        QCOMPARE(QFileInfo::exists(w->graph_file_path()), !ends);
        QCOMPARE(QFileInfo::exists(prepared), !ends);
        // Past the checks the loop polls.
        QCOMPARE(link->commands().mid(0, sent.size()), sent);
        if (ends)
            QCOMPARE(link->commands().size(), sent.size());
        else
            QCOMPARE(link->commands().value(sent.size()), QByteArray("EC0"));
        if (prompt.isEmpty()) {
            QVERIFY(p.gmbs.empty());
        } else {
            QCOMPARE(p.gmbs.size(), size_t(1));
            QCOMPARE(p.gmbs[0].prompt, prompt);
            QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
            QCOMPARE(p.gmbs[0].style, style);
        }
        // Past the checks the loop runs and takes the waiting tasks.
        QCOMPARE(w->loop_started(), !ends);
        QCOMPARE(w->tasks().waiting(), ends ? 2 : 0);
        if (bad_calibration) {
            QByteArray line;
            link->with([&](sim::Instrument& in) { line = in.value("L1"); });
            QCOMPARE(line, sim::resting_display_line(1));
        }
    }

    void dispatcher_sends_the_key_tasks() {
        load();
        w->first_tick();
        link->clear_log();
        w->cmb_displayed_type->setCurrentIndex(3);
        QCOMPARE(w->tasks().waiting(), 1); // the choice
        for (Long code : {1, 2, 3, 4, 5, 6, 7, 9, 42, 103})
            w->post_task(code);
        ScriptedPrompter p;
        w->run_slice();
        // Eleven passes took eleven tasks, and the slice waited on the
        // instrument: the next one is due at once.
        QCOMPARE(w->tasks().waiting(), 0);
        QCOMPARE(w->next_slice_delay(), 0);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(without_polls(link->commands()),
                 QByteArrayList({"KYD", "KYE", "KYF", "ASA", "ASB", "ASC", "T1"}));
        // Task 9 with no recording running has nothing to pause: no row.
        QCOMPARE(w->data_file().rows, Long(0));
        QVERIFY(!w->saving_active());
        QCOMPARE(w->view().x_axis_channel, Integer(2));
        QCOMPARE(w->view().displayed_type, Integer(3));
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Data Type"), QStringLiteral("3"));

        // Time on the X axis again; a plot flag and the grid mark change.
        for (Long code : {100, 106, 113})
            w->post_task(code);
        w->run_slice();
        QCOMPARE(w->view().x_axis_channel, Integer(-1));
        QVERIFY(!w->view().channels[1].plot);
        QVERIFY(w->view().show_grid);
    }

    void about_box() {
        load();
        w->first_tick();
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        w->post_task(task::kViewAbout);
        w->run_slice();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, platform::app::program_base_name() + QStringLiteral(" v") +
                                       tolz::version_text() +
                                       QStringLiteral("\r\nModel 1200+ v1.32"));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        QCOMPARE(p.gmbs[0].style, 0);
    }

    void slices_take_one_task_a_pass_and_stop_while_the_gate_is_closed() {
        load();
        w->first_tick();
        for (int i = 0; i < 25; ++i)
            w->post_task(42);
        const uint64_t passes = w->pass_count();
        w->run_slice();
        QCOMPARE(w->pass_count(), passes + 11);
        QCOMPARE(w->tasks().waiting(), 14);

        // A closed gate: a slice runs no pass and schedules nothing.
        w->set_graphing_gate(mainwin::GraphingGate::kClose);
        w->run_slice();
        QCOMPARE(w->pass_count(), passes + 11);
        QTRY_COMPARE(w->next_slice_delay(), -1);
        QTest::qWait(40);
        QCOMPARE(w->pass_count(), passes + 11);
        QCOMPARE(w->tasks().waiting(), 14);

        // Opening it brings the loop back, which works off the rest.
        w->set_graphing_gate(mainwin::GraphingGate::kOpen);
        QCOMPARE(w->next_slice_delay(), 0);
        QTRY_COMPARE(w->tasks().waiting(), 0);
        QVERIFY(w->pass_count() >= passes + 25);

        // The relayout task closes and restores the gate inside a pass:
        // the slice goes on and nothing else is scheduled meanwhile.
        w->post_task(task::kRelayout);
        w->post_task(42);
        w->run_slice();
        QCOMPARE(w->tasks().waiting(), 0);
        QVERIFY(w->gate().is_open());
        QCOMPARE(w->gate().depth(), Integer(0));
    }

    void resize_queues_one_relayout() {
        load();
        w->show();
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        drain_tasks();
        w->resize(900, 700);
        w->resize(1000, 750);
        QTRY_COMPARE(w->peek_task(), task::kRelayout);
        QCoreApplication::processEvents();
        QCOMPARE(w->tasks().waiting(), 1);
        w->hide();
    }

    void caption_follows_the_configuration_record() {
        load();
        const QString fn = path_of(QStringLiteral("bench 1.zorp"));
        // The transfer window's callback and the dialogs' services reach
        // the window without including it.
        config_events::config_file_saved(fn);
        QCOMPARE(w->current_config_file(), fn);
        QVERIFY(!w->config_modified());
        w->update_caption();
        QCOMPARE(w->windowTitle(),
                 caption_head() + QStringLiteral(" -- ") + fn + QStringLiteral(" (unmodified)"));
        mainwin::config_changed();
        QVERIFY(w->config_modified());
        w->update_caption();
        QCOMPARE(w->windowTitle(), caption_head() + QStringLiteral(" -- ") + fn);
        config_events::config_file_saved(fn);
        w->update_caption();
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" (unmodified)")));

        QVERIFY(!w->tunnel_flag());
        mainwin::set_tunnel_flag();
        QVERIFY(w->tunnel_flag());
        w->clear_tunnel_flag();

        w.reset();
        QCOMPARE(mainwin::main_services(), nullptr);
        config_events::config_file_saved(fn); // nothing installed: no call
    }

    void command_line_uploads_a_quoted_path() {
        const QString dir = path_of(QStringLiteral("my configs"));
        QDir().mkpath(dir);
        const QString fn = dir + QStringLiteral("/bench 1.zorp");
        link->with([&](sim::Instrument& in) {
            sim::config::DumpOptions o;
            o.baud = QStringLiteral("115200");
            in.set_value("FS2", "4321");
            QVERIFY(sim::config::dump_to_file(in, fn, o));
            in.set_value("FS2", "1");
        });
        platform::app::set_command_line(QStringLiteral("-nologo \"") + fn + u'"');
        ScriptedPrompter p;
        load();
        VERIFY_PROMPTER_DONE(p);
        QByteArray fs2;
        link->with([&](sim::Instrument& in) { fs2 = in.value("FS2"); });
        QCOMPARE(fs2, QByteArray("4321"));
        QVERIFY(link->commands().contains("RS"));
        QCOMPARE(w->current_config_file(), fn);
        QVERIFY(!w->config_modified());
        QCOMPARE(w->windowTitle(),
                 caption_head() + QStringLiteral(" -- ") + fn + QStringLiteral(" (unmodified)"));
    }

    void command_line_file_that_fails_still_becomes_current() {
        const QString fn = path_of(QStringLiteral("missing.zorp"));
        platform::app::set_command_line(QStringLiteral("-nologo -nocommportscan ") + fn);
        ScriptedPrompter p;
        p.message_answers.push_back(platform::MsgAnswer::Cancel); // do not retry the open
        p.gmb_answers.push_back(0);
        load();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Error opening \"") + fn + u'"');
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        QCOMPARE(w->current_config_file(), fn);
        QVERIFY(!w->config_modified());
    }

    void command_line_file_that_is_refused_sends_nothing_and_is_not_current() {
        const QString fn = path_of(QStringLiteral("readdress.zorp"));
        vrk::test::write_bytes(fn, "FS1\t5\r\nID\tB\r\n");
        platform::app::set_command_line(QStringLiteral("-nologo ") + fn);
        ScriptedPrompter p;
        p.gmb_answers.push_back(std::nullopt); // the real box
        grab_box_then_click(QStringLiteral("main_refused_file.png"), 0);
        load();
        VERIFY_PROMPTER_DONE(p);
        gib::gmb_unload();
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Line 2: \"ID\" is not a configuration "
                                                  "command. Nothing was sent."));
        // The start-up's own frames only: no line of the file, no restart, no save.
        QCOMPARE(link->commands(),
                 QByteArrayList({"VR", "TY1", "TY2", "TY3"}) + kRefresh + kFormats);
        QCOMPARE(w->current_config_file(), QString());
        QCOMPARE(w->windowTitle(), caption_head());
    }

    void shutdown_runs_its_steps_in_order() {
        regional::set_locale_info(regional::LOCALE_SDECIMAL, QStringLiteral(","));
        load();
        QCOMPARE(regional::get_locale_info(regional::LOCALE_SDECIMAL), QStringLiteral("."));
        const QString cfg = path_of(QStringLiteral("bench.zorp"));
        config_events::config_file_saved(cfg);
        mainwin::config_changed();
        const QString data = data_dir + QStringLiteral("/MZorPlus.0.csv");
        w->data_file() = {data, tolz::open_file(data, tolz::kOutput), 0};
        const QString graph = w->graph_file_path();
        link->clear_log();

        WatchingPrompter p;
        p.gmb_answers.push_back(1); // No
        int saves = -1;
        bool open_then = false;
        QByteArrayList sent_then;
        p.on_gmb = [&](const platform::GmbRequest&) {
            saves = save_count();
            open_then = port_open();
            sent_then = link->commands();
        };
        w->shut_down();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Would you like to save the configuration?"));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("Yes|No"));
        QCOMPARE(p.gmbs[0].style, 0);
        // The non-volatile save came before the question, the port was open.
        QCOMPARE(saves, 1);
        QVERIFY(open_then);
        QVERIFY(sent_then.size() >= 2);
        QCOMPARE(sent_then.first(), QByteArray("@@"));
        for (qsizetype i = 1; i < sent_then.size(); ++i)
            QCOMPARE(sent_then[i], QByteArray("@@?"));
        QCOMPARE(link->commands(), sent_then); // nothing after it
        // Then the files, the port, the window state and the number format.
        QVERIFY(!QFileInfo::exists(data));
        QCOMPARE(w->data_file().number, Integer(0));
        QVERIFY(!QFileInfo::exists(graph));
        QCOMPARE(w->graph_file_number(), Integer(0));
        QVERIFY(!port_open());
        QCOMPARE(setting("MZorPlus-COM1", "Settings", "WindowState"), QStringLiteral("0"));
        QCOMPARE(regional::get_locale_info(regional::LOCALE_SDECIMAL), QStringLiteral(","));
        QCOMPARE(ended, 1);
        QVERIFY(w->quit_flag());
        QVERIFY(!w->gate().is_open());

        // A second shutdown task does nothing at all.
        w->dispatch_task(task::kShutdown);
        QCOMPARE(ended, 1);
        QCOMPARE(save_count(), 1);
    }

    void shutdown_asks_only_about_a_changed_file() {
        load();
        w->showMaximized();
        QTRY_VERIFY(w->windowState() & Qt::WindowMaximized);
        config_events::config_file_saved(path_of(QStringLiteral("bench.zorp")));
        const QString data = data_dir + QStringLiteral("/MZorPlus.1.csv");
        w->data_file() = {data, tolz::open_file(data, tolz::kOutput), 1};
        ScriptedPrompter p;
        w->shut_down();
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(p.gmbs.empty());
        // A data file with a row stays.
        QVERIFY(QFileInfo::exists(data));
        QCOMPARE(setting("MZorPlus-COM1", "Settings", "WindowState"), QStringLiteral("2"));
        QCOMPARE(ended, 1);
    }

    void shutdown_yes_saves_through_the_transfer_window() {
        load();
        config_events::config_file_saved(path_of(QStringLiteral("old.zorp")));
        mainwin::config_changed();
        const QString fn = path_of(QStringLiteral("conf/saved at exit.zorp"));
        ScriptedPrompter p;
        p.gmb_answers.push_back(0); // Yes
        p.file_answers.push_back(fn);
        w->shut_down();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.files.size(), size_t(1));
        QCOMPARE(p.files[0].kind, platform::FileDialogRequest::Kind::Save);
        QVERIFY(vrk::test::file_bytes(fn).startsWith(";; Zor Series configuration file Version "));
        QCOMPARE(w->current_config_file(), fn);
        QVERIFY(!port_open());
        QCOMPARE(ended, 1);
    }

    void closing_twice_closes_the_window_and_shuts_down_once() {
        regional::set_locale_info(regional::LOCALE_SDECIMAL, QStringLiteral(","));
        load();
        w->show();
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        drain_tasks();
        // The first request queues the shutdown and keeps the window.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(w->peek_task(), task::kShutdown);
        QCOMPARE(regional::get_locale_info(regional::LOCALE_SDECIMAL), QStringLiteral("."));
        // The second, while that task is next, lets the window go at once.
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QCOMPARE(regional::get_locale_info(regional::LOCALE_SDECIMAL), QStringLiteral(","));
        QCOMPARE(w->tasks().waiting(), 1);
        QCOMPARE(ended, 0);
        // The waiting task ends the program, once.
        ScriptedPrompter p;
        w->first_tick();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(ended, 1);
        QCOMPARE(save_count(), 1);
        QVERIFY(!port_open());
        QVERIFY(!w->isVisible());
    }

    void closing_during_a_pass_waits_for_the_pass() {
        load();
        w->show();
        QTRY_VERIFY(w->isVisible());
        w->first_tick();
        drain_tasks();
        link->clear_log();
        // The close request comes while the key's reply is on its way.
        link->with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::late("KYD", 60)); });
        QTimer::singleShot(20, w.get(), [this] { w->close(); });
        w->post_task(task::kKeyTare);
        ScriptedPrompter p;
        w->run_slice();
        VERIFY_PROMPTER_DONE(p);
        // The key's exchange ended before the shutdown began, which then ran
        // in the next pass of the same slice.
        const QByteArrayList sent = link->commands();
        QVERIFY(sent.contains("KYD"));
        QVERIFY(sent.indexOf("@@") > sent.lastIndexOf("KYD"));
        QCOMPARE(sent.count("@@"), qsizetype(1));
        QCOMPARE(ended, 1);
        QCOMPARE(save_count(), 1);
    }

    void closing_while_a_box_is_open() {
        load();
        w->show();
        QTRY_VERIFY(w->isVisible());
        w->first_tick();
        drain_tasks();
        config_events::config_file_saved(path_of(QStringLiteral("bench.zorp")));
        mainwin::config_changed();
        WatchingPrompter p;
        p.gmb_answers = {0, 1}; // About: OK; the save question: No
        // A close request while the About box is up queues the shutdown; one
        // while the shutdown's own question is up changes nothing.
        int closes_kept = 0;
        p.on_gmb = [&](const platform::GmbRequest&) {
            if (!w->close()) ++closes_kept;
        };
        w->post_task(task::kViewAbout);
        w->run_slice();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QCOMPARE(p.gmbs[1].prompt, mainwin::startup::kSaveQuestion);
        QCOMPARE(closes_kept, 2);
        QCOMPARE(w->tasks().waiting(), 0);
        QCOMPARE(ended, 1);
        QCOMPARE(save_count(), 1);
    }
};

VRK_TEST_CLASS(TestMainWindow)
#include "tst_main_window.moc"

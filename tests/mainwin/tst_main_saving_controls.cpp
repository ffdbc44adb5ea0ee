// The main window's saving controls under a user's hand, with the main loop
// running against an instrument that is slow to answer: the pause box shown
// exactly while real-time saving runs and ticked exactly while it is
// paused, a preparation (a File task, the Data Files task) that ends the
// recording, the Save button that keeps its red through the colour gestures
// and stays white in IM2 mode, and the sweep that keeps its start time on a
// redraw.
#include "tests/mainwin/main_fixture.h"

#include "common/tolz_time.h"
#include "mainwin/control_colors.h"
#include "mainwin/main_menus.h"
#include "sim/simulator.h"
#include "tests/support/real_input.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

using vrk::test::ScriptedPrompter;

namespace {

constexpr Long kRed = 0x0000FF;
constexpr Long kWhite = 0xFFFFFF;

// A click as the window system delivers it, waited for until handled.
void click(QWidget* target, Qt::KeyboardModifiers mods = {}, QPoint at = {}) {
    QVERIFY(vrk::test::click(target, at, 10000, mods));
}

int rows_in(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    int rows = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith("# ")) ++rows;
    return rows;
}

} // namespace

class TestMainSavingControls : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    // Loaded, shown and polling, the instrument then answering after 20 ms.
    void running() {
        load();
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->first_tick();
        link->with_sim([](sim::Simulator& s) { s.set_response_delay_ms(20); });
    }
    // Until the loop has run a few more passes.
    void let_polls_run() {
        const uint64_t now = w->pass_count();
        QTRY_VERIFY(w->pass_count() >= now + 3);
    }
    Long save_colour() const { return mainwin::paint::back_color(w->btn_save).value_or(-1); }
    Long window_colour() const { return w->window_back_color(); }
    bool pause_shown() const { return !w->cb_halt_saving->isHidden(); }
    bool pause_ticked() const { return w->cb_halt_saving->isChecked(); }

private slots:
    void init() { set_up_saving(); }
    void cleanup() { tear_down(); }

    // Save, Pause, a File task while paused, then Save again: the second
    // recording starts with the box unticked, and a click on it pauses.
    void pause_box_follows_the_recording() {
        running();
        QVERIFY(!pause_shown());
        click(w->btn_save);
        QTRY_VERIFY(pause_shown());
        QVERIFY(!pause_ticked());
        QCOMPARE(save_colour(), kRed);
        const QString first = w->data_file().name;
        QTRY_VERIFY(w->data_file().rows >= 2);

        click(w->cb_halt_saving);
        QTRY_VERIFY(!w->saving_active());
        QVERIFY(pause_ticked());
        QVERIFY(pause_shown());
        let_polls_run();
        const Long paused_rows = w->data_file().rows;
        let_polls_run();
        QCOMPARE(w->data_file().rows, paused_rows);
        // Resumed into the same file.
        click(w->cb_halt_saving);
        QTRY_VERIFY(w->saving_active());
        QVERIFY(!pause_ticked());
        QTRY_VERIFY(w->data_file().rows > paused_rows);
        QCOMPARE(w->data_file().name, first);

        // Paused, a File task ("Hide Windows") is allowed; its preparation
        // ends the recording: the prepared Save button and no pause box.
        click(w->cb_halt_saving);
        QTRY_VERIFY(pause_ticked());
        QTRY_VERIFY(!w->saving_active());
        const Long kept = w->data_file().rows;
        w->mn_file[mainwin::menus::file::kHideWindows]->trigger();
        QTRY_VERIFY(w->data_file().name != first);
        QVERIFY(!pause_shown());
        QVERIFY(!pause_ticked());
        QCOMPARE(save_colour(), window_colour());
        QCOMPARE(w->btn_save->toolTip(), QStringLiteral("Save data to file ") +
                                             w->data_file().name +
                                             QStringLiteral(" at 0 Sec/Sample"));
        QCOMPARE(rows_in(first), int(kept));
        let_polls_run();
        QCOMPARE(w->data_file().rows, Long(0));

        // Save starts the next recording, the box unticked, rows coming; a
        // click on the box pauses it.
        click(w->btn_save);
        QTRY_VERIFY(pause_shown());
        QVERIFY(!pause_ticked());
        QCOMPARE(save_colour(), kRed);
        QTRY_VERIFY(w->data_file().rows >= 2);
        click(w->cb_halt_saving);
        QTRY_VERIFY(!w->saving_active());
        QVERIFY(pause_ticked());
    }

    // A pause click that reaches the loop after Stop pauses nothing: the
    // prepared file gets no rows while Save offers to start.
    void a_late_pause_after_stop_saves_nothing() {
        running();
        click(w->btn_save);
        QTRY_VERIFY(pause_shown());
        w->set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
        click(w->cb_halt_saving); // pause
        click(w->btn_save);       // stop
        click(w->cb_halt_saving); // shown until the loop takes the stop
        QCOMPARE(w->tasks().waiting(), 3);
        w->set_graphing_gate(mainwin::GraphingGate::kRestore);
        QTRY_COMPARE(w->tasks().waiting(), 0);
        QVERIFY(!pause_shown());
        QVERIFY(!pause_ticked());
        QVERIFY(!w->saving_active());
        let_polls_run();
        QCOMPARE(w->data_file().rows, Long(0));
        QCOMPARE(save_colour(), window_colour());
    }

    // "Data Files" while rows are being written: the recording ends, its
    // file keeps its rows, and nothing goes into the next one.
    void data_files_ends_the_recording() {
        running();
        click(w->btn_save);
        QTRY_VERIFY(w->data_file().rows >= 2);
        const QString first = w->data_file().name;
        ScriptedPrompter p;
        p.file_answers.push_back(std::nullopt); // the viewer's file dialog: Cancel
        w->menu_view[mainwin::task::kViewDataFiles - mainwin::task::kViewFirst]->trigger();
        QTRY_VERIFY(w->data_file().name != first && w->data_file().number != 0);
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(!w->saving_active());
        QVERIFY(!pause_shown());
        QCOMPARE(save_colour(), window_colour());
        const int kept = rows_in(first);
        QVERIFY(kept >= 2);
        let_polls_run();
        QCOMPARE(w->data_file().rows, Long(0));
        QCOMPARE(rows_in(first), kept);
    }

    // The colour gestures and a channel refresh repaint the window's
    // controls, but Save keeps red while saving runs (paused or not), the
    // window's colour when it does not, and white in IM2 mode.
    void save_keeps_its_colour_through_the_colour_gestures() {
        running();
        click(w->btn_save);
        QTRY_VERIFY(pause_shown());
        const Long graph = mainwin::paint::back_color(w->pic).value_or(-1);
        click(w->pic, Qt::ControlModifier, QPoint(20, 20));
        QTRY_VERIFY(mainwin::paint::back_color(w->pic).value_or(-1) != graph);
        QCOMPARE(save_colour(), kRed);
        click(w->lb_data[1], Qt::ControlModifier, QPoint(5, 5));
        QTRY_VERIFY(w->view().channels[1].channel_colour != 13);
        QCOMPARE(save_colour(), kRed);
        // Paused, an Edit task refreshes the channels, and the recording goes on.
        click(w->cb_halt_saving);
        QTRY_VERIFY(!w->saving_active());
        w->mn_edit[mainwin::menus::edit::kShowLimits]->trigger();
        QTRY_VERIFY(w->view().show_limits);
        QTRY_COMPARE(w->tasks().waiting(), 0);
        QCOMPARE(save_colour(), kRed);
        QVERIFY(pause_shown());
        QVERIFY(pause_ticked());
        // Stopped: the window's colour again, also after a gesture.
        click(w->btn_save);
        QTRY_VERIFY(!pause_shown());
        click(w->pic, Qt::ControlModifier, QPoint(20, 20));
        QTRY_COMPARE(w->tasks().waiting(), 0);
        QCOMPARE(save_colour(), window_colour());
    }

    void save_stays_white_in_im2_mode() {
        platform::settings::save("MZorPlus-COM1", "Settings", "Logic I/O Save", "True");
        // A technician's window is not white.
        vrk::test::set_tech_mode(QStringLiteral("b"));
        running();
        QVERIFY(w->im2_mode());
        QVERIFY(window_colour() != kWhite);
        QCOMPARE(save_colour(), kWhite);
        // IM2 is 1: rows go into one file, which is not prepared again.
        link->with([](sim::Instrument& in) { in.set_value("IO", "0080"); });
        QTRY_VERIFY(w->data_file().rows >= 2);
        click(w->pic, Qt::ControlModifier, QPoint(20, 20));
        click(w->lb_data[0], Qt::AltModifier, QPoint(5, 5));
        QTRY_VERIFY(w->view().channels[0].text_colour != 0);
        QCOMPARE(save_colour(), kWhite);
        click(w->btn_save);
        let_polls_run();
        QCOMPARE(save_colour(), kWhite);
        QVERIFY(!pause_shown());
    }

    // A resize, a View task and new seconds per screen redraw the sweep
    // they keep: its start stays, its end is the start plus the seconds.
    void the_sweep_keeps_its_start_time() {
        platform::settings::save("MZorPlus-COM1", "Graphing Settings", "Seconds Per Screen",
                                 "1000");
        running();
        QTRY_VERIFY(w->points_plotted() > 0);
        const QString begin = w->lb_graph_time_beg->text();
        const QDateTime start = QDateTime::fromString(begin, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        QVERIFY2(start.isValid(), qPrintable(begin));
        const auto end_after = [&](int seconds) {
            return tolz::date_time_stamp(start.addSecs(seconds), QStringLiteral("T"));
        };
        QCOMPARE(w->lb_graph_time_end->text(), end_after(1000));
        // Once the clock has moved on, a stamp of now would differ.
        QTRY_VERIFY_WITH_TIMEOUT(
            tolz::date_time_stamp(QDateTime::currentDateTime(), QStringLiteral("T")) != begin,
            2000);

        w->resize(1100, 760);
        QTRY_VERIFY(w->tasks().waiting() == 0 && !w->replay_pending());
        QCOMPARE(w->lb_graph_time_beg->text(), begin);
        QCOMPARE(w->lb_graph_time_end->text(), end_after(1000));

        w->menu_view[mainwin::task::kViewGrid - mainwin::task::kViewFirst]->trigger();
        QTRY_VERIFY(w->view().show_grid);
        QCOMPARE(w->lb_graph_time_beg->text(), begin);

        w->txt_time->setText(QStringLiteral("2000"));
        QCOMPARE(w->lb_graph_time_beg->text(), begin);
        QCOMPARE(w->lb_graph_time_end->text(), end_after(2000));

        // A new sweep starts now.
        click(w->btn_clrscrn);
        QTRY_VERIFY(w->lb_graph_time_beg->text() != begin);
        QVERIFY(w->lb_graph_time_beg->text() > begin);
    }
};

VRK_TEST_CLASS(TestMainSavingControls)
#include "tst_main_saving_controls.moc"

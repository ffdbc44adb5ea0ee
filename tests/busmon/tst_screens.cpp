// Pictures of the bus monitor's window for a person to look at: three
// instruments polled for a while with graphed channels, lamps and boxes,
// while saving, at two window sizes. They land in the test output folder.
#include "tests/support/registry.h"

#include "busmon/bus_parts.h"
#include "busmon/sweep_graph.h"
#include "common/tolz_time.h"
#include "tests/busmon/bus_fixture.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

using bustest::Bus;
using bustest::start_window;

class TestScreens : public QObject {
    Q_OBJECT

    static void poll_for(frm_demobuszor& w, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QVERIFY(bustest::pass(w));
    }

private slots:
    void three_instruments_at_two_sizes() {
        platform::settings::delete_section(names::kMZorPlus, QStringLiteral("buszor-Demo"));
        Bus bus("ABC");
        vrk::test::ScriptedPrompter prompter;
        bus.with('A', [](sim::Instrument& in) {
            in.set_value("ST0", "0C,02,41");
            in.set_value("IO", "F00F");
        });
        bus.with('B', [](sim::Instrument& in) {
            in.set_channel_type(2, "NONE");
            for (const char* fs : {"FS1", "FS3"})
                in.set_value(fs, "8000");
            in.set_value("ST0", "04,00,00");
            in.set_value("IO", "0840");
        });
        bus.with('C', [](sim::Instrument& in) {
            in.set_value("ST0", "00,00,01");
            for (const char* fs : {"FS1", "FS2", "FS3"})
                in.set_value(fs, "12000");
        });
        const char* graphed[][2] = {
            {"A-CHANNEL-1", "12,0,10000,True,1"}, {"A-CHANNEL-2", "10,0,10000,True,1"},
            {"B-CHANNEL-3", "14,0,10000,True,1"}, {"C-CHANNEL-1", "11,0,10000,True,1"},
            {"C-CHANNEL-3", "1,0,10000,True,1"},  {"EFF-CHANNEL-C/A", "13,50,150,True,1"}};
        for (const auto& g : graphed)
            tolz::save_setting(names::kMZorPlus, "buszor-Demo", g[0], g[1]);
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "3");
        tolz::save_setting(names::kMZorPlus, "Directories", "Data Directory",
                           vrk::test::work_dir());
        // As the program has it, with its dialogs and data files installed;
        // saving runs while the pictures are taken.
        BusParts parts;
        auto w = start_window("ABC", &parts);
        w->btn_function[6]->click();
        w->resize(1280, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->arrange_controls();
        poll_for(*w, 2200);
        bustest::save_picture(*w, "busmon-1280x800.png");

        w->resize(1000, 560);
        QTRY_VERIFY(w->width() == 1000);
        QTest::qWait(50);
        poll_for(*w, 1500);
        bustest::save_picture(*w, "busmon-1000x560.png");
        VERIFY_PROMPTER_DONE(prompter);
    }
};

VRK_TEST_CLASS(TestScreens)
#include "tst_screens.moc"

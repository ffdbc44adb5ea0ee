// The view settings on the window against a simulated instrument: the
// defaults a fresh store gets back, values of any kind read back safely,
// channel settings per instrument ID, the View tasks' stored axis and
// marks, an empty slot, and the technician colours.
#include "tests/mainwin/main_fixture.h"

#include "common/vrk_mode.h"
#include "link/szor.h"
#include "mainwin/control_colors.h"
#include "mainwin/lamp.h"
#include "mainwin/view_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace task = mainwin::task;
namespace live = mainwin::live;

namespace {

// Reads the store itself, not the window's copy, so the checks see what was written back. A key
// that was never written comes back as no value and matches no expected text.
std::optional<QString> graphing(const char* key) {
    return platform::settings::get("MZorPlus-COM1", "Graphing Settings", key);
}
// Writes into the section of port COM1. Start-up reads these keys, so a test calls this before
// load().
void store_graphing(const char* key, const char* value) {
    platform::settings::save("MZorPlus-COM1", "Graphing Settings", key, value);
}

} // namespace

// Each test prepares the store or the instrument first, then builds the window and compares three
// places: the view state, the controls and the stored text.
class TestMainView : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    // The View menu's 25 members, as the menus will make them.
    void make_view_menu() {
        // The new actions belong to the window and go away with it. The tests address them by
        // position: for channel 2, item 2 is the X axis, 6 the plot and 10 the data display; 0 is
        // time and 13 the grid.
        w->menu_view.clear();
        for (int i = 0; i < mainwin::view::kViewMembers; ++i)
            w->menu_view.push_back(new QAction(w.get()));
    }
    // Works off the whole queue until next_task() gives 0, so tasks that were already waiting, or
    // that a handler posts meanwhile, run as well.
    void run_task(Long code) {
        w->post_task(code);
        while (Long c = w->next_task())
            w->dispatch_task(c);
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, so every test gets its
    // own set-up.
    void init() { set_up(); }
    void cleanup() { tear_down(); }

    void a_fresh_store_gets_the_defaults() {
        load();
        // In a channel's text the first field is the colour, the fourth the upper limit, the fifth
        // the plot flag and the sixth the display flag.
        const QList<std::pair<const char*, const char*>> stored = {
            {"Graphing Backcolor", "15"},
            {"A-CHANNEL1", "11,0,-10000,10000,1,1"},
            {"A-CHANNEL2", "13,0,-10000,10000,1,1"},
            {"A-CHANNEL3", "10,0,-10000,10000,1,1"},
            {"Graphing Style", "1"},
            {"Data Type", "0"},
            {"Seconds Per Screen", "10"},
            {"Single Screen", "0"},
            {"Label", "[Put Comments Here]"},
            {"Show Grid", "False"},
            {"Show Limits", "False"},
            {"X-Y Plot", "0"},
        };
        for (const auto& [key, value] : stored)
            QCOMPARE(graphing(key), QString::fromLatin1(value));
        QCOMPARE(platform::settings::get("MZorPlus", "Other", "Visible Windows"),
                 QStringLiteral("False"));
        const mainwin::ViewState& v = w->view();
        QVERIFY(v.time_axis());
        QCOMPARE(v.seconds_per_screen, 10.0);
        QCOMPARE(v.displayed_type, Integer(0));
        QCOMPARE(v.dots, Integer(1));
        QVERIFY(w->cb_style->isChecked());
        QCOMPARE(w->txt_label->text(), QStringLiteral("[Put Comments Here]"));
        QCOMPARE(w->cmb_displayed_type->currentText(), QStringLiteral("Current Data is Displayed"));
        // Cyan, magenta and green value labels with black text on a white window.
        const Long colours[3] = {0xFFFF00, 0xFF00FF, 0x00FF00};
        for (size_t i = 0; i < 3; ++i) {
            // These numbers hold blue in the high byte and red in the low one: 0xFFFF00 is full
            // blue and green without red, so cyan, where an RGB reading would give yellow.
            QCOMPARE(mainwin::paint::back_color(w->lb_data[i]), std::optional<Long>(colours[i]));
            // Channel i owns two limit boxes, i and i + 3; for the third channel these are 2 and
            // 5.
            QCOMPARE(mainwin::paint::back_color(w->txt_graph_limits[i + 3]),
                     std::optional<Long>(colours[i]));
            QVERIFY(v.channels[i].present && v.channels[i].plot && v.channels[i].display);
            QCOMPARE(w->lb_data_unit[i]->text(), QStringLiteral("lb"));
        }
        QCOMPARE(w->window_back_color(), live::kWhite);
        QCOMPARE(mainwin::paint::back_color(w->pic), std::optional<Long>(live::kWhite));
        QCOMPARE(w->lb_y_axis->text(), QStringLiteral("CH1:lb\r\nCH2:lb\r\nCH3:lb\r\n"));
        QVERIFY(w->lb_y_axis->font().bold());
        // isVisibleTo() tells whether the control would show along with its window, so the check
        // works while the window itself is hidden.
        QVERIFY(!w->cb_no_erase->isVisibleTo(w.get()));
    }

    // Bad values end in one of three ways: the default replaces them, they are moved to the
    // nearest limit, or only the bad field of a channel's text is repaired.
    void stored_values_of_any_kind_read_back_safely() {
        store_graphing("Graphing Backcolor", "purple");
        store_graphing("Seconds Per Screen", "0.01");
        store_graphing("Data Type", "9");
        store_graphing("X-Y Plot", "abc");
        store_graphing("Graphing Style", "1e9");
        store_graphing("A-CHANNEL2", "20,x,-5,5,1");
        store_graphing("A-CHANNEL3", "20,x,-5,5,1,0");
        load();
        const mainwin::ViewState& v = w->view();
        QCOMPARE(v.graph_colour, Integer(15));
        // The repaired value also replaces the bad text in the store.
        QCOMPARE(graphing("Graphing Backcolor"), QStringLiteral("15"));
        // 0.01 is a valid number but too small, so it is raised to 0.1 and does not fall back to
        // the default 10. Likewise data type 9 becomes 5, not 0.
        QCOMPARE(v.seconds_per_screen, 0.1);
        QCOMPARE(v.displayed_type, Integer(5));
        QVERIFY(v.time_axis());
        QCOMPARE(v.dots, Integer(1));
        // Only five fields: the whole text is dropped for the channel's defaults, including the
        // usable -5 and 5.
        QCOMPARE(graphing("A-CHANNEL2"), QStringLiteral("13,0,-10000,10000,1,1"));
        // Six fields, so each is treated by itself: colour 20 is limited to 15 (the default would
        // be 10), "x" becomes 0, and the limits and flags stay. The final 0 hides the channel's
        // row.
        QCOMPARE(graphing("A-CHANNEL3"), QStringLiteral("15,0,-5,5,1,0"));
        QVERIFY(!w->lb_data[2]->isVisibleTo(w.get()));
    }

    // The letter before "-CHANNEL" in the key is the instrument ID, so two instruments on one port
    // keep separate channel settings.
    void channel_settings_per_instrument_id() {
        store_graphing("A-CHANNEL1", "4,15,-5,5,1,0");
        store_graphing("B-CHANNEL1", "9,0,-7,7,0,1");
        load();
        QCOMPARE(w->view().channels[0].channel_colour, Integer(4));
        QVERIFY(!w->view().channels[0].display);
        // Another ID on the same port: its own channels, the port's other keys.
        szor::set_comm_id(QStringLiteral("B"));
        w->load_graph_settings();
        QCOMPARE(w->view().channels[0].channel_colour, Integer(9));
        QCOMPARE(w->view().channels[0].upper, 7.f);
        QVERIFY(!w->view().channels[0].plot);
        // Nothing was stored for B's second channel, so loading wrote its defaults, while A's text
        // below is left as it was.
        QCOMPARE(graphing("B-CHANNEL2"), QStringLiteral("13,0,-10000,10000,1,1"));
        QCOMPARE(graphing("A-CHANNEL1"), QStringLiteral("4,15,-5,5,1,0"));
        // The ID is set through szor and not through the window, so it is put back here.
        szor::set_comm_id(QStringLiteral("A"));
    }

    void view_tasks_store_the_axis_and_set_the_marks() {
        load();
        make_view_menu();
        // Start-up leaves tasks waiting, among them one for the X axis. They are drained first so
        // that run_task() handles just the task under test.
        drain_tasks();
        run_task(task::kViewXChannel1 + 1); // "X Axis - CHN 2"
        // The store holds the channel's number counted from 1, and 0 stands for time.
        QCOMPARE(graphing("X-Y Plot"), QStringLiteral("2"));
        // The single screen box and the time field are usable only with time on the X axis; both
        // come back after kViewTime below.
        QVERIFY(!w->cb_single_screen->isEnabled());
        QVERIFY(!w->txt_time->isEnabled());
        QVERIFY(w->menu_view[2]->isChecked());
        QVERIFY(!w->menu_view[0]->isChecked());
        QVERIFY(!w->menu_view[6]->isEnabled()); // the X channel's plot item
        QCOMPARE(w->lb_x_axis->text(), QStringLiteral("CH2:lb"));
        QVERIFY(w->lb_x_axis->font().bold());
        QCOMPARE(w->lb_y_axis->text(), QStringLiteral("CH1:lb\r\nCH3:lb\r\n"));
        // Channel 3 no longer plotted: channel 1 is the last one besides X.
        run_task(task::kViewPlot1 + 2);
        QVERIFY(!w->menu_view[7]->isChecked());
        // Unchecking channel 1 now would leave no curve against X, so its item is locked. Channel
        // 3's plot item stays enabled so it can be turned on again, but as an unplotted channel it
        // cannot be chosen for X.
        QVERIFY(!w->menu_view[5]->isEnabled());
        QVERIFY(w->menu_view[7]->isEnabled());
        QVERIFY(!w->menu_view[3]->isEnabled());
        QCOMPARE(graphing("A-CHANNEL3"), QStringLiteral("10,0,-10000,10000,0,1"));
        run_task(task::kViewTime);
        QCOMPARE(graphing("X-Y Plot"), QStringLiteral("0"));
        QVERIFY(w->cb_single_screen->isEnabled());
        QVERIFY(w->txt_time->isEnabled());
        QVERIFY(w->menu_view[0]->isChecked());
        // Channel 2 kept its plot flag while it served as X. With time back it counts as a curve
        // again, so channel 1 is no longer the last one and its item is unlocked.
        QVERIFY(w->menu_view[5]->isEnabled());
        QVERIFY(!w->lb_x_axis->font().bold());
        // Display Data CHN2 hides its row and stores it.
        run_task(task::kViewDisplay1 + 1);
        QVERIFY(!w->lb_data[1]->isVisibleTo(w.get()));
        QVERIFY(!w->menu_view[10]->isChecked());
        // Only the sixth field changes; the plot flag before it stays 1, as hiding the row does
        // not stop the curve.
        QCOMPARE(graphing("A-CHANNEL2"), QStringLiteral("13,0,-10000,10000,1,0"));
        run_task(task::kViewGrid);
        QCOMPARE(graphing("Show Grid"), QStringLiteral("True"));
        QVERIFY(w->menu_view[13]->isChecked());
    }

    void an_empty_slot_is_left_out() {
        link->with([](sim::Instrument& in) { in.set_channel_type(3, "NONE"); });
        make_window();
        // The menu is made between make_window() and form_load(), so that start-up itself hides
        // the items of the empty slot.
        w->menu_view.clear();
        for (int i = 0; i < mainwin::view::kViewMembers; ++i)
            w->menu_view.push_back(new QAction(w.get()));
        w->form_load();
        // With the timer stopped, the first tick cannot start the loop and add its commands to the
        // log counted below.
        w->tmr_graphing->stop();
        QCOMPARE(link->commands().count("FS3"), qsizetype(0));
        QCOMPARE(link->commands().count("UN3"), qsizetype(0));
        QCOMPARE(link->commands().count("FS2"), qsizetype(1));
        const mainwin::ChannelView& c = w->view().channels[2];
        QVERIFY(!c.present && !c.plot && !c.display);
        QVERIFY(!w->lb_data[2]->isVisibleTo(w.get()));
        QVERIFY(!w->sh_stat[8]->isVisibleTo(w.get()));
        QVERIFY(!w->txt_graph_limits[2]->isVisibleTo(w.get()));
        QVERIFY(!w->txt_graph_limits[5]->isVisibleTo(w.get()));
        QVERIFY(!w->menu_view[3]->isVisible());
        QVERIFY(!w->menu_view[7]->isVisible());
        QVERIFY(w->menu_view[6]->isVisible());
        QCOMPARE(w->lb_show_limits->text(),
                 QStringLiteral("1H:10000\r\n1L:-10000\r\n2H:10000\r\n2L:-10000\r\n"));
        QCOMPARE(w->lb_y_axis->text(), QStringLiteral("CH1:lb\r\nCH2:lb\r\n"));
        // The live display reads the other two.
        w->poll_cycle();
        QVERIFY(w->lb_data[0]->text().toDouble() > 0);
    }

    void technician_colours() {
        // The mode has to be set before load(), because start-up applies the colours.
        vrk::test::set_tech_mode(QStringLiteral("b")); // every technician bit
        load();
        Long colour = 0;
        // The expected colour comes from vrk_mode, so the test checks that the window uses it and
        // does not fix a particular value.
        QVERIFY(vrk_mode::tech_mode_color(colour));
        QCOMPARE(w->window_back_color(), colour);
        QCOMPARE(w->view().normal_back_colour, colour);
        QCOMPARE(mainwin::paint::back_color(w->btn_key[0]), std::optional<Long>(colour));
        QCOMPARE(mainwin::paint::back_color(w->cb_test), std::optional<Long>(colour));
        QVERIFY(w->cb_no_erase->isVisibleTo(w.get()));
        QCOMPARE(mainwin::paint::back_color(w->cb_no_erase),
                 std::optional<Long>(vrk_mode::tech_highlight_color()));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output is included below, after the
// full class definition.
VRK_TEST_CLASS(TestMainView)
#include "tst_main_view.moc"

// The bus monitor's window against simulated instruments on one line:
// start-up, the rebuild's traffic, the pending commands and their wire
// texts, the close rules, the poll cycle's values, lamps, boxes, efficiency
// and rows, a bad reply, an instrument that falls silent and comes back,
// reordering, and the layout.
#include "tests/support/registry.h"

#include "busmon/bus_label.h"
#include "busmon/bus_parts.h"
#include "busmon/sweep_graph.h"
#include "common/layout.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/input_hold.h"
#include "platform/serial_port.h"
#include "platform/twips.h"
#include "tests/busmon/bus_fixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

using bustest::Bus;
using bustest::pass;
using bustest::RecordingServices;
using bustest::ShiftClock;
using bustest::start_window;
using demobuszor_bas::ChannelRecord;
using platform::MsgAnswer;
using platform::twips::rgb;

namespace {

// Answers are button positions counted from 0 in "Abort|Retry|Skip", the text the start-up test
// checks. A change in the order of those buttons changes what these two numbers mean.
constexpr int kSkip = 2; // the failure prompt's "Skip"
constexpr int kRetry = 1;

// Reads the colour back from the palette's Window role, so it sees only fills that the window sets
// there. The conversion gives the same Long form as rgb(), which makes the two comparable.
Long fill_of(const QWidget* w) {
    return platform::twips::bgr_from_color(w->palette().color(QPalette::Window));
}

// Finds a control by object name at any depth and needs the type to match too. It returns null
// after a warning, and most callers use the result directly, so a renamed control shows up as this
// warning just before the crash.
template <class W> W* child(const QWidget& w, const QString& name) {
    W* c = w.findChild<W*>(name);
    if (!c) qWarning("no control %s", qPrintable(name));
    return c;
}

QString label_text(const QWidget& w, const QString& name) {
    auto* l = child<QLabel>(w, name);
    return l ? l->text() : QStringLiteral("<none>");
}

// The rows of a data file: its lines after the three header lines.
QStringList rows_of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // The text ends with a line break, which leaves an empty last piece after the split. Four
    // written lines give five pieces; dropping the last and skipping the three header lines leaves
    // one row.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines.mid(3);
}

// Saving into a data file of the test's own, through the program's parts.
struct SavingParts {
    BusParts parts;
    // The folder and the setting that names it must exist before the saver starts. Clearing
    // "Settings" keeps what an earlier test stored there out of this one.
    explicit SavingParts(const QString& folder) {
        QDir().mkpath(folder);
        tolz::save_setting(names::kMZorPlus, QStringLiteral("Directories"),
                           QStringLiteral("Data Directory"), folder);
        platform::settings::delete_section(names::kMZorPlus, QStringLiteral("Settings"));
    }
    // A failing check returns from the test in the middle of saving. Ending it in the destructor
    // covers that path as well as the normal one.
    ~SavingParts() { parts.saver.stop_saving(); }
};

} // namespace

// The tests drive the window by calling loop_pass themselves: a click, menu entry or drop posts a
// code, and the next pass carries it out after its poll cycle. Answers for the scripted prompter
// must be queued before the call that will ask for them, because prompts are answered inside that
// call. The bus is declared before the window, so the window is destroyed while its line still
// exists.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and data row. start_window depends on this section, which holds the ID
    // string, the channel settings and the seconds per screen, so leftovers would change the next
    // test's start.
    void init() {
        platform::settings::delete_section(names::kMZorPlus, QStringLiteral("buszor-Demo"));
    }

    void a_rebuild_asks_each_channel_with_the_id_prefix() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("AB");
        const QStringList f = bus.frames();
        // Start-up first asks each instrument for VR, and the rebuild's questions begin after the
        // last of those. Comparing the rest of the log in full also shows that nothing else is
        // sent.
        const int from = int(f.lastIndexOf("BVR")) + 1;
        QStringList expected;
        for (const char* id : {"A", "B"})
            for (int c = 1; c <= 3; ++c)
                for (const char* cmd : {"UN", "FS", "TY", "UN"})
                    expected << QString(id) + cmd + QString::number(c);
        QCOMPARE(f.mid(from), expected);
        QCOMPARE(w->id_string(), QString("AB"));
        // Two instruments with three channels each and one efficiency between them: 2 * 3 + 1 = 7.
        QCOMPARE(int(w->record_table().records.size()), 7);
        QCOMPARE(w->tmr_data->interval(), 40);
        QCOMPARE(label_text(*w, "lb_eff_units_0"), QString("B/A"));
        QCOMPARE(label_text(*w, "lb_unit_1"), QString("lb"));
        // The window is not shown in this test, so isVisible would be false for any control.
        // isVisibleTo tells whether the control would appear if the window did, which is what
        // hiding by the number of instruments decides.
        QVERIFY(child<QLabel>(*w, "lb_title_6")->isVisibleTo(w.get()));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void start_up_keeps_only_the_instruments_that_answer() {
        Bus bus("B");
        vrk::test::ScriptedPrompter prompter;
        // A and C: three tries each, every one ended by Skip at its prompt.
        for (int i = 0; i < 6; ++i)
            prompter.gmb_answers.push_back(kSkip);
        auto w = start_window("ABC");
        QCOMPARE(w->id_string(), QString("B"));
        for (const auto& g : prompter.gmbs)
            QCOMPARE(g.buttons, QString("Abort|Retry|Skip"));
        // The first VR frame comes before the check of the stored IDs and is left out. Each of the
        // three tries sends the frame three times, hence nine for A and for C, and a single one
        // for B, which answers at once.
        QCOMPARE(bus.frames_of({"VR"}).mid(1),
                 (QStringList{"AVR", "AVR", "AVR", "AVR", "AVR", "AVR", "AVR", "AVR", "AVR", "BVR",
                              "CVR", "CVR", "CVR", "CVR", "CVR", "CVR", "CVR", "CVR", "CVR"}));
        QCOMPARE(int(w->record_table().records.size()), 3);
        // The shortened string is stored, so the next start asks only B and does not wait for the
        // other two again.
        QCOMPARE(tolz::get_setting(names::kMZorPlus, "buszor-Demo", "ID String", "?"),
                 QString("B"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_stored_character_that_is_no_letter_is_dropped() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("A1*B");
        QCOMPARE(w->id_string(), QString("AB"));
        // The dropped characters must not reach the line either: there is one question for A, one
        // for B and none in between.
        QCOMPARE(bus.frames_of({"VR"}).mid(1), (QStringList{"AVR", "BVR"}));
        VERIFY_PROMPTER_DONE(prompter);
    }

    // The first column is the button's index, which also makes its code: 1000 plus the index, so
    // 1008 for "+ CAL". Indices 5 and 6 are absent because those buttons need the dialogs and data
    // files, which this window does without.
    void commands_go_to_every_instrument_in_order_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("command");
        QTest::newRow("Test") << 0 << "T1";
        QTest::newRow("Exit Test") << 1 << "T0";
        QTest::newRow("Tare") << 2 << "KYD";
        QTest::newRow("Hold") << 3 << "KYE";
        QTest::newRow("Reset") << 4 << "KYF";
        QTest::newRow("No CAL") << 7 << "ASA";
        QTest::newRow("+ CAL") << 8 << "ASB";
        QTest::newRow("- CAL") << 9 << "ASC";
    }
    void commands_go_to_every_instrument_in_order() {
        QFETCH(int, button);
        QFETCH(QString, command);
        Bus bus("ABC");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("CAB");
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // click() does nothing on a disabled button, and the CAL buttons can be off at this
        // moment.
        w->btn_function[size_t(button)]->setEnabled(true);
        w->btn_function[size_t(button)]->click();
        // The click has only posted the code; sending from the click handler would put the command
        // into the middle of a running exchange. The log is cleared next, so what follows is the
        // traffic of one pass.
        QCOMPARE(w->pending_code, Long(1000 + button));
        bus.clear_log();
        QVERIFY(w->loop_pass());
        // The cycle first, then the command to every instrument in the ID string's order.
        const QStringList f = bus.frames();
        QCOMPARE(f.mid(f.size() - 3), (QStringList{"C" + command, "A" + command, "B" + command}));
        // The last three frames show the order, this count shows that no instrument got the
        // command twice.
        QCOMPARE(bus.frames_of({command}).size(), 3);
        QCOMPARE(w->pending_code, Long(0));
        QVERIFY(w->polling_enabled);
        QVERIFY(w->tmr_data->isActive());
        // Without the limits dialogs and data files, their buttons stay off;
        // the CAL buttons wait for the next refresh.
        const bool enabled[10] = {true, true, true, true, true, false, false, true, false, false};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(w->btn_function[size_t(i)]->isEnabled(), enabled[i]);
        // The focus goes back to the button, unless it is still disabled.
        if (button < 8)
            QCOMPARE(w->focusWidget(), w->btn_function[size_t(button)]);
        else
            QVERIFY(w->focusWidget() != w->btn_function[size_t(button)]);
        VERIFY_PROMPTER_DONE(prompter);
    }

    // Items 3 and 5 of the menu are switches whose check mark follows the window's state and not
    // the click. The mark therefore must stay unchanged between trigger and loop_pass, although Qt
    // would flip a checkable item by itself.
    void menu_codes_toggle_points_and_efficiency() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("AB");
        QVERIFY(!w->mn_file[0]->isEnabled()); // no ID dialog installed
        QVERIFY(!w->mn_file[1]->isEnabled());
        QVERIFY(!w->mn_file[3]->isChecked());
        QVERIFY(w->mn_file[5]->isChecked());
        w->mn_file[3]->trigger();
        QVERIFY(!w->mn_file[3]->isChecked()); // the check follows when the loop has run it
        QVERIFY(w->loop_pass());
        QVERIFY(w->points_mode);
        QVERIFY(w->mn_file[3]->isChecked());
        w->mn_file[5]->trigger();
        QVERIFY(w->loop_pass());
        QVERIFY(!w->show_eff);
        QVERIFY(!w->mn_file[5]->isChecked());
        // Switching efficiency off rebuilds the table: the seventh record is gone, leaving the 2 *
        // 3 channels, and its labels are hidden with it.
        QCOMPARE(int(w->record_table().records.size()), 6);
        QVERIFY(!child<QLabel>(*w, "lb_title_6")->isVisibleTo(w.get()));
        QVERIFY(!child<QLabel>(*w, "lb_eff_0")->isVisibleTo(w.get()));
        // Exit from the menu ends the loop.
        w->mn_file[7]->trigger();
        // A pass returns false once the exit code is pending. The caller must then stop calling
        // it, which is how the loop ends.
        QVERIFY(!w->loop_pass());
        VERIFY_PROMPTER_DONE(prompter);
    }

    // Code 1 is the exit. A first close is refused and posts it, so that the loop can finish its
    // exchange with the instrument; it replaces a pending command, and a later post does not
    // displace it. A second close goes through at once, which lets the user out even when the loop
    // no longer runs.
    void closing_asks_the_loop_to_end() {
        Bus bus("A");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("A");
        w->show();
        w->post_code(1002);
        QVERIFY(!w->close()); // the first request is cancelled and replaces the pending code
        QCOMPARE(w->pending_code, Long(1));
        w->post_code(1000); // an exit stays posted
        QCOMPARE(w->pending_code, Long(1));
        QVERIFY(w->close()); // the second closes at once
        // The loop itself: it runs until a close request, then closes the port and the window.
        auto w2 = start_window("A");
        w2->show();
        QSignalSpy ended(w2.get(), &frm_demobuszor::program_ended);
        int passes_seen = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Compares for equality on purpose of the count: the timer goes on ticking, and a
            // second close would shut the window directly instead of leaving that to the loop.
            if (++passes_seen == 5) w2->close();
        });
        probe.start(10);
        bus.clear_log();
        // This call does not return until the loop has ended. The probe's ticks reach it only
        // because the loop lets events through between exchanges; without that the test would hang
        // here.
        w2->tmr_data_Timer();
        QVERIFY(w2->loop_finished());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!w2->isVisible());
        QVERIFY(!modelzorp::MSComm1().port_open());
        // Several DC0 frames show that the loop went on polling until the request came, and did
        // not stop after its first pass.
        QVERIFY(bus.frames_of({"DC0"}).size() >= 3);
        VERIFY_PROMPTER_DONE(prompter);
    }

    // The loop runs inside the timer's handler and stays there until the program ends. Started
    // inside a click's handler, it would keep that click from finishing, so such a tick must
    // return without starting it.
    void a_first_tick_inside_a_click_leaves_the_loop_to_a_later_tick() {
        Bus bus("A");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("A");
        w->show();
        QSignalSpy ended(w.get(), &frm_demobuszor::program_ended);
        int passes_seen = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (++passes_seen == 5) w->close();
        });
        probe.start(10);
        {
            // As while a click's handler waits on the instrument.
            const platform::input_hold::Delivery click;
            w->tmr_data_Timer();
            QVERIFY(!w->loop_finished());
        }
        w->tmr_data->start();
        // The wait delivers the timer's tick outside the click. The loop then runs within that
        // tick until the probe's fifth tick closes the window, and program_ended ends the wait;
        // ten seconds is only the limit for a failure.
        QVERIFY(ended.wait(10000));
        QVERIFY(w->loop_finished());
        VERIFY_PROMPTER_DONE(prompter);
    }

    // The pass clears the code it has carried out. If the command itself led to a close request,
    // that new code must be left alone, or the user's request to close would be lost.
    void an_exit_posted_during_a_command_survives_it() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        RecordingServices services;
        auto w = start_window("AB", &services);
        services.on_edit_one = [&](frm_demobuszor& win) { win.close(); };
        child<BusLabel>(*w, "lb_data_4")->clicked(4);
        // A click on a value label posts 3000 plus the record's index. The dialog is opened by the
        // pass, not by the click.
        QCOMPARE(w->pending_code, Long(3004));
        QVERIFY(w->loop_pass());
        QCOMPARE(services.calls, QStringList{"edit_one_limit 4"});
        QCOMPARE(w->pending_code, Long(1));
        QVERIFY(!w->loop_pass());
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_cycle_shows_values_lamps_and_boxes() {
        Bus bus("AB");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        bus.with('A', [](sim::Instrument& in) {
            // The status reply has one hex word per channel and the IO reply one word for the
            // instrument. 0C and 41 both block calibration, which is why the two CAL buttons are
            // off after the first pass.
            in.set_value("ST0", "0C,00,41");
            in.set_value("IO", "F003");
        });
        bus.with('B', [](sim::Instrument& in) { in.set_channel_type(2, "NONE"); });
        auto w = start_window("AB");
        // Replaces the text of one DC0 reply from A, so the displayed values are known. After that
        // one use the simulated instrument answers with its own values again.
        bus.add_fault(sim::Fault::garble("DC0", "1234.56,-0.07,9999.99").only_id('A').count(1));
        // Starts at the beginning of a slot: the next pass is a refresh, and the one after it
        // still falls into the same slot. Begun near a slot's end, the second pass could turn into
        // a refresh by chance.
        clock.to_slot_start(100);
        bus.clear_log();
        QVERIFY(w->loop_pass());
        QCOMPARE(bus.frames(), (QStringList{"ADC0", "AIO", "AST0", "BDC0", "BIO", "BST0"}));
        // A's values, rounded down to the display step (1/65536 for a full
        // scale of 10000) and formatted with one decimal.
        QCOMPARE(label_text(*w, "lb_data_0"), QString("1234.6"));
        QCOMPARE(label_text(*w, "lb_data_1"), QString("-0.1"));
        QCOMPARE(label_text(*w, "lb_data_2"), QString("10000.0"));
        const auto& recs = w->record_table().records;
        // The record keeps the value as received, as a Single. Rounding to the step and to one
        // decimal touches the label only, so efficiencies are computed from the full value.
        QCOMPARE(recs[0].previous_value, 1234.56f);
        for (int r = 0; r < 6; ++r)
            QCOMPARE(recs[size_t(r)].has_value(), r != 4);
        QVERIFY(!recs[4].has_value()); // the empty slot's "?"
        QCOMPARE(label_text(*w, "lb_data_4"), QString("?"));
        // B's channel 2 is record 3 + 1 = 4. Its first lamp is number 12, as there are nine lamps
        // per instrument and three per channel: 9 + 3 * 1 + 0.
        QVERIFY(!child<QLabel>(*w, "lb_data_4")->isVisibleTo(w.get()));
        QVERIFY(!child<QFrame>(*w, "sh_status_12")->isVisibleTo(w.get()));
        const Long white = rgb(255, 255, 255), red = rgb(255, 0, 0);
        QCOMPARE(fill_of(child<QFrame>(*w, "sh_status_0")), red); // 0C: lamp 0 red
        QCOMPARE(fill_of(child<QFrame>(*w, "sh_status_1")), white);
        QCOMPARE(fill_of(child<QFrame>(*w, "sh_status_8")), red); // 41: lamp 2 red
        // Box b shows bit b, the lowest bit first. F003 lights boxes 0, 1 and 12 to 15. Each
        // instrument has sixteen boxes, so box 16 is already B's first and stays white.
        for (int b = 0; b < 16; ++b)
            QCOMPARE(fill_of(child<QFrame>(*w, QString("pic_io_%1").arg(b))),
                     (0xF003 >> b) & 1 ? red : white);
        QCOMPARE(fill_of(child<QFrame>(*w, "pic_io_16")), white);
        QVERIFY(!w->btn_function[8]->isEnabled());
        QVERIFY(!w->btn_function[9]->isEnabled());
        // B's missing channel 2 leaves its efficiency to the channel-3 values.
        QCOMPARE(
            label_text(*w, "lb_eff_0"),
            tolz::format_pattern(100.0f * recs[5].previous_value / recs[2].previous_value, "0.00"));

        // Status 80 alone blocks nothing: the CAL buttons come back at the next refresh.
        bus.with('A', [](sim::Instrument& in) { in.set_value("ST0", "80,00,00"); });
        bus.clear_log();
        QVERIFY(w->loop_pass()); // the same slot: values only
        QCOMPARE(bus.frames(), (QStringList{"ADC0", "BDC0"}));
        // The status has changed at the instrument, but it is asked for only in refresh cycles.
        // Until then the buttons keep the state of the last known status.
        QVERIFY(!w->btn_function[8]->isEnabled());
        clock.jump(100);
        QVERIFY(w->loop_pass());
        QVERIFY(w->btn_function[8]->isEnabled());
        QVERIFY(w->btn_function[9]->isEnabled());
        QCOMPARE(fill_of(child<QFrame>(*w, "sh_status_0")), white);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void the_rate_label_and_refreshes_follow_the_clock() {
        Bus bus("A");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("A");
        // A 200 ms slot also begins a 100 ms slot, so this pass gives a rate and refreshes. It
        // also resets the cycle count, from which the rate further down is worked out.
        clock.to_slot_start(200);
        QVERIFY(w->loop_pass()); // a new rate slot and a refresh
        bus.clear_log();
        QVERIFY(w->loop_pass());
        QVERIFY(w->loop_pass());
        QCOMPARE(bus.frames(), (QStringList{"ADC0", "ADC0"}));
        const QString before = w->lb_hz->text();
        // 100 ms after the start of a 200 ms slot a new refresh slot begins while the rate slot
        // goes on, so the boxes and lamps are asked for and the rate label stays.
        clock.jump(100); // a refresh, in the same rate slot
        bus.clear_log();
        QVERIFY(w->loop_pass());
        QCOMPARE(bus.frames(), (QStringList{"ADC0", "AIO", "AST0"}));
        QCOMPARE(w->lb_hz->text(), before);
        clock.jump(100); // four cycles in a little over 200 ms
        QVERIFY(w->loop_pass());
        const QString hz = w->lb_hz->text();
        QVERIFY2(hz.endsWith(" Hz"), qPrintable(hz));
        // Cuts off the three characters of " Hz". The rate cannot exceed 4000 / 200 = 20, and the
        // lower limit of 10 allows the passes to take up to 200 ms on their own.
        const double rate = hz.chopped(3).toDouble();
        QVERIFY2(rate > 10 && rate <= 20, qPrintable(hz)); // 4000 / (200 + the passes' own time)
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_bad_reply_is_reported_and_the_next_instrument_goes_on() {
        Bus bus("ABC");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        RecordingServices services;
        auto w = start_window("ABC", &services);
        // No count is given, so B's replies stay bad for the rest of the test. Two entries instead
        // of three are refused as a whole; the 1.5 is not taken as channel 1.
        bus.add_fault(sim::Fault::garble("DC0", "1.5,2.5").only_id('B'));
        prompter.message_answers.push_back(MsgAnswer::Ok);
        clock.to_slot_start(100);
        // The first field of a row is the time since this moment. The single pass takes less than
        // a second, so the field is three decimals after a bare point.
        services.row_start = tolz::ms_clock();
        bus.clear_log();
        QVERIFY(w->loop_pass());
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text,
                 QString("ERROR:Got \"1.5,2.5\" from a Zor\r\nbtn_function(0).Enabled=True\r\n"
                         "lv_graphing_data_flag=True"));
        QCOMPARE(prompter.messages[0].buttons, platform::MsgButtons::Ok);
        QCOMPARE(bus.frames_of({"DC0"}), (QStringList{"ADC0", "BDC0", "CDC0"}));
        const auto& recs = w->record_table().records;
        QVERIFY(recs[0].has_value());
        QVERIFY(!recs[3].has_value() && !recs[5].has_value());
        QVERIFY(recs[6].has_value() && recs[8].has_value());
        // C comes after B on the line and still has its values, so the error ended B's turn and
        // not the cycle.
        QVERIFY(!label_text(*w, "lb_data_6").isEmpty());
        QCOMPARE(label_text(*w, "lb_data_3"), QString());
        // The row: seconds, A's values as received, three empty fields for B
        // so that C's stay in their columns, the three efficiencies.
        QCOMPARE(services.rows.size(), 1);
        const QStringList fields = services.rows[0].split(',');
        // Time, nine channel values and three efficiencies make 13 fields, whether or not an
        // instrument answered well. Channel c of instrument i, both from 0, is field 1 + 3 * i +
        // c, so C's first is field 7.
        QCOMPARE(fields.size(), 1 + 9 + 3);
        QVERIFY2(QRegularExpression("^\\.\\d{3}$").match(fields[0]).hasMatch(),
                 qPrintable(fields[0]));
        // The row has the value as text and the record has it as a Single. The text must be
        // narrowed first, since most decimals differ between double and Single.
        QCOMPARE(Single(fields[1].toDouble()), recs[0].previous_value);
        QCOMPARE(fields.mid(4, 3), (QStringList{"", "", ""}));
        QCOMPARE(Single(fields[7].toDouble()), recs[6].previous_value);
        // B has no channel 3 value yet: B/A and C/B are empty, C/A is a ratio.
        QCOMPARE(fields[10], QString());
        QCOMPARE(fields[11], QString());
        QCOMPARE(fields[12], tolz::format_pattern(
                                 100.0f * recs[8].previous_value / recs[2].previous_value, "0.00"));
        QCOMPARE(label_text(*w, "lb_eff_0"), QString());
        QVERIFY(!recs[9].has_value());
        VERIFY_PROMPTER_DONE(prompter);
    }

    // A control byte, DEL or a byte past ASCII in an entry makes the whole
    // reply bad, as a wrong count does: the box, and empty fields for that
    // instrument and for the efficiency it takes part in.
    void hostile_entries_are_bad_replies_data() {
        QTest::addColumn<QByteArray>("reply");
        // The length is given because the constructor would otherwise stop at the NUL and leave
        // "1.5,", which would be refused for its count and not for the byte.
        QTest::newRow("NUL") << QByteArray("1.5,\0,3.5", 9);
        QTest::newRow("ESC") << QByteArray("1.5,2.5,\x1b[2J3.5");
        QTest::newRow("0x7F") << QByteArray("1.5,2.5\x7f,3.5");
        QTest::newRow("micro sign") << QByteArray("1.5\xb5,2.5,3.5");
        QTest::newRow("CR inside") << QByteArray("1.5,2\r.5,3.5");
    }
    void hostile_entries_are_bad_replies() {
        QFETCH(QByteArray, reply);
        Bus bus("AB");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        // Each data row gets its own folder through its tag, so the file read at the end holds the
        // rows of this run only.
        SavingParts saving(vrk::test::work_dir() + QStringLiteral("/hostile_") +
                           QTest::currentDataTag());
        auto w = start_window("AB", &saving.parts);
        // Saving starts before the first pass, and each pass writes one row: a good one, the bad
        // one and a good one again.
        QVERIFY(saving.parts.saver.start_saving(false, w->record_table(), nullptr));
        const QString path = saving.parts.saver.save_file_path;
        clock.to_slot_start(100);
        QVERIFY(pass(*w));
        const auto& recs = w->record_table().records;
        // Copied by value: recs refers to the live table, which the next passes change in place.
        const std::array<Single, 3> b_before{recs[3].previous_value, recs[4].previous_value,
                                             recs[5].previous_value};
        QVERIFY(recs[6].has_value());
        bus.add_fault(sim::Fault::garble("DC0", reply).only_id('B').count(1));
        prompter.message_answers.push_back(MsgAnswer::Ok);
        clock.jump(100);
        QVERIFY(pass(*w));
        QCOMPARE(prompter.messages.size(), size_t(1));
        QVERIFY(prompter.messages[0].text.startsWith(QStringLiteral("ERROR:Got \"")));
        for (size_t c = 0; c < 3; ++c)
            QCOMPARE(recs[3 + c].previous_value, b_before[c]);
        QCOMPARE(label_text(*w, "lb_eff_0"), QString());
        QVERIFY(!recs[6].has_value());
        clock.jump(100);
        QVERIFY(pass(*w)); // B answers well again

        // The file is read while saving still goes on, so this also needs each finished row to
        // have reached the file already.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // On failure the bytes are printed percent-encoded, which makes a stray control byte
        // visible in the message instead of acting on the terminal.
        QVERIFY2(vrk::test::only_text_lines(bytes),
                 bytes.toPercentEncoding(" ,.#:()/-\"\r\n").constData());
        const QStringList rows = rows_of(path);
        QCOMPARE(rows.size(), qsizetype(3));
        // Seconds, A's three, B's three, B/A: B's and the ratio empty.
        const QStringList bad = rows[1].split(u',');
        QCOMPARE(bad.size(), qsizetype(8));
        // Field 0 is the time, 1 to 3 are A's, 4 to 6 are B's and 7 is the ratio. The empty fields
        // are still written, so the row keeps its eight columns.
        QCOMPARE(bad.mid(4), (QStringList{"", "", "", ""}));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!bad[i].isEmpty());
        for (const int r : {0, 2}) {
            const QStringList good = rows[r].split(u',');
            QCOMPARE(good.size(), qsizetype(8));
            QVERIFY2(!good[7].isEmpty(), qPrintable(rows[r]));
        }
        VERIFY_PROMPTER_DONE(prompter);
    }

    // An efficiency is computed only from values of this cycle: after a bad
    // reply or an entry that is no number on either side, its field is empty
    // and it is not plotted.
    void an_efficiency_only_from_this_cycles_values() {
        Bus bus("AB");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        RecordingServices services;
        auto w = start_window("AB", &services);
        services.row_start = tolz::ms_clock();
        const auto& recs = w->record_table().records;
        // Runs one cycle with given DC0 replies; a null pointer leaves that instrument its own
        // reply. Each fault serves one reply, so nothing carries over into the next cycle, and the
        // jump puts each cycle into a new refresh slot.
        const auto cycle = [&](const char* a_reply, const char* b_reply) {
            if (a_reply) bus.add_fault(sim::Fault::garble("DC0", a_reply).only_id('A').count(1));
            if (b_reply) bus.add_fault(sim::Fault::garble("DC0", b_reply).only_id('B').count(1));
            clock.jump(100);
            return pass(*w);
        };
        // Channel 3 is the one that counts: 100 * 10 / 40 = 25. The last cycle reaches the same
        // figure from other replies, 100 * 20 / 80.
        QVERIFY(cycle("1,2,40", "1,2,10"));
        QCOMPARE(label_text(*w, "lb_eff_0"), QString("25.00"));
        QCOMPARE(recs[6].previous_value, 25.0f);
        // B's channel 3 is no number: B/A is empty, not 25.00 again.
        QVERIFY(cycle("1,2,40", "1,2,?"));
        QCOMPARE(label_text(*w, "lb_eff_0"), QString());
        QVERIFY(!recs[6].has_value());
        // The record still holds 10 from the cycle before. Having a value is therefore not enough
        // for the ratio; the value must also have come in this cycle.
        QCOMPARE(recs[5].previous_value, 10.0f); // B's own last good value stays
        // A's reply is bad (the denominator's side): empty again.
        prompter.message_answers.push_back(MsgAnswer::Ok);
        // "1,2" lacks the third entry, so A's whole reply is refused and its box is answered with
        // the Ok queued above. B's good 20 has nothing to be divided by.
        QVERIFY(cycle("1,2", "1,2,20"));
        QCOMPARE(label_text(*w, "lb_eff_0"), QString());
        // Both sides of this cycle: a ratio again.
        QVERIFY(cycle("1,2,80", "1,2,20"));
        QCOMPARE(label_text(*w, "lb_eff_0"), QString("25.00"));
        // Bad cycles write a row too. Field 7 onward is the efficiency, after the time and the six
        // channel values, and the four rows repeat what the label showed.
        QCOMPARE(services.rows.size(), qsizetype(4));
        QStringList effs;
        for (const QString& r : services.rows)
            effs << r.section(u',', 7);
        QCOMPARE(effs, (QStringList{"25.00", "", "", "25.00"}));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void an_instrument_falls_silent_and_comes_back() {
        Bus bus("AB");
        ShiftClock clock;
        bustest::HookedPrompter prompter;
        auto w = start_window("AB");
        clock.to_slot_start(100);
        QVERIFY(w->loop_pass());
        // A copy taken before the silence, to compare with the record afterwards.
        const Single b1 = w->record_table().records[3].previous_value;
        // kNoValue lies above any real reading, so being smaller means that a value has arrived.
        QVERIFY(b1 < demobuszor_bas::kNoValue);

        // The silence lasts until it is removed by the number returned here, which the prompter's
        // hook does further down.
        const int silent = bus.add_fault(sim::Fault::silence({}, -1).only_id('B'));
        for (int i = 0; i < 3; ++i)
            prompter.gmb_answers.push_back(kSkip);
        prompter.message_answers.push_back(MsgAnswer::Ok);
        bus.clear_log();
        QVERIFY(w->loop_pass()); // the same refresh slot: only "DC0"
        QCOMPARE(prompter.messages.size(), size_t(1));
        QVERIFY(prompter.messages[0].text.startsWith("ERROR:Got \"\" from a Zor\r\n"));
        // Three tries of three exchanges each, and the port reset between them.
        QCOMPARE(bus.frames_of({"DC0"}), QStringList({"ADC0"}) + QStringList(9, "BDC0"));
        // Silence ends as an empty reply, which is a bad reply like any other: it is reported once
        // and the last value stays in the record.
        QCOMPARE(w->record_table().records[3].previous_value, b1);

        // At the next prompt the instrument is back and the user retries.
        prompter.before_gmb = [&](const platform::GmbRequest&) { bus.remove_fault(silent); };
        prompter.gmb_answers.push_back(kRetry);
        clock.jump(100);
        QVERIFY(w->loop_pass());
        QCOMPARE(prompter.messages.size(), size_t(1)); // no further error
        QVERIFY(w->record_table().records[3].previous_value != b1);
        const double shown = label_text(*w, "lb_data_3").toDouble();
        // The label is rounded down to the step and shown with one decimal, so it can differ from
        // the record's value by a little over 0.05.
        QVERIFY(std::abs(shown - w->record_table().records[3].previous_value) <= 0.1);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void dropping_a_name_reorders_the_instruments() {
        Bus bus("ABC");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("ABC");
        // The first argument is the place dropped on, the second the place dragged from. The drop
        // only posts the move, since a new order in the middle of a cycle would credit replies to
        // the wrong records.
        w->lb_name_DragDrop(0, 2);                // C dropped on A
        QCOMPARE(w->id_string(), QString("ABC")); // nothing changes under a cycle
        bus.clear_log();
        QVERIFY(w->loop_pass());
        QCOMPARE(w->id_string(), QString("CAB"));
        // The new order rebuilds the table, and the questions go out in that order. UN1 appears
        // twice per instrument because the rebuild asks for each unit twice.
        QCOMPARE(bus.frames_of({"UN1"}),
                 (QStringList{"CUN1", "CUN1", "AUN1", "AUN1", "BUN1", "BUN1"}));
        QCOMPARE(label_text(*w, "lb_name_0"), QString("C"));
        QCOMPARE(label_text(*w, "lb_name_2"), QString("B"));
        // The efficiencies go by place in the string and not by letter: the second over the first
        // is now A over C.
        QCOMPARE(label_text(*w, "lb_eff_units_0"), QString("A/C"));
        QCOMPARE(tolz::get_setting(names::kMZorPlus, "buszor-Demo", "ID String", "?"),
                 QString("CAB"));
        // A drop on the own place must change nothing; the string stays as the first drop left it.
        w->lb_name_DragDrop(1, 1); // on itself
        QVERIFY(w->loop_pass());
        QCOMPARE(w->id_string(), QString("CAB"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void fewer_instruments_hide_their_controls() {
        Bus bus("ABC");
        vrk::test::ScriptedPrompter prompter;
        RecordingServices services;
        auto w = start_window("ABC", &services);
        QVERIFY(w->mn_file[1]->isEnabled());
        services.ids_to_choose << "C";
        w->mn_file[1]->trigger();
        QVERIFY(w->loop_pass());
        QCOMPARE(services.calls, QStringList{"choose_id delete"});
        QVERIFY(w->delete_id());
        QCOMPARE(w->id_string(), QString("AB"));
        auto shown = [&](const QString& name) {
            return child<QWidget>(*w, name)->isVisibleTo(w.get());
        };
        // The highest number shown follows from the controls per instrument: with two left that is
        // name 1, value 5, lamp 17 and box 31. One efficiency remains, number 0. The checks sit on
        // both sides of each limit, and on the last control where there are many.
        QVERIFY(shown("lb_name_1") && !shown("lb_name_2"));
        QVERIFY(shown("lb_data_5") && !shown("lb_data_6") && !shown("lb_unit_8"));
        QVERIFY(shown("sh_status_17") && !shown("sh_status_18") && !shown("sh_status_26"));
        QVERIFY(shown("pic_io_31") && !shown("pic_io_32") && !shown("pic_io_47"));
        QVERIFY(shown("lb_eff_0") && !shown("lb_eff_1") && !shown("lb_eff_units_2"));
        QCOMPARE(int(w->record_table().records.size()), 7);
        // Adding brings them back.
        services.ids_to_choose << "C";
        w->mn_file[0]->trigger();
        QVERIFY(w->loop_pass());
        // The added letter goes to the end of the string, and the controls hidden before are shown
        // again.
        QCOMPARE(w->id_string(), QString("ABC"));
        QVERIFY(shown("lb_name_2") && shown("pic_io_47") && shown("lb_eff_2"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void with_no_instrument_the_loop_still_takes_codes() {
        Bus bus("A");
        vrk::test::ScriptedPrompter prompter;
        RecordingServices services;
        // Two answers for two dialogs: nothing chosen in the one that start-up opens by itself
        // when no instrument is left, and A for the one opened from the menu at the end.
        services.ids_to_choose << ""
                               << "A";
        prompter.gmb_answers = {kSkip, kSkip, kSkip};
        auto w = start_window("Q", &services); // nobody answers to Q
        QCOMPARE(services.calls, QStringList{"choose_id add"});
        QCOMPARE(w->id_string(), QString());
        QCOMPARE(w->record_table().records.size(), size_t(0));
        bus.clear_log();
        QElapsedTimer t;
        t.start();
        QVERIFY(w->loop_pass()); // waits for a code, not for ever
        // Without instruments a pass has no exchange to spend time on. It waits about 100 ms for a
        // code, which keeps the loop from spinning, and returns even if none comes. The limit of
        // 90 leaves room for the timer's tolerance.
        QVERIFY(t.elapsed() >= 90 && t.elapsed() < 1000);
        QVERIFY(bus.frames().isEmpty());
        // A code ends the wait at once.
        QTimer::singleShot(20, w.get(), [&] { w->mn_file[3]->trigger(); });
        t.restart();
        QVERIFY(w->loop_pass());
        QVERIFY2(t.elapsed() < 90, qPrintable(QString::number(t.elapsed())));
        QVERIFY(w->points_mode);
        // "Add ID" works with no instrument polled.
        w->mn_file[0]->trigger();
        QVERIFY(w->loop_pass());
        QCOMPARE(w->id_string(), QString("A"));
        QCOMPARE(w->record_table().records.size(), size_t(3));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_cant_parse_message_and_the_program_goes_on() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        // Queued before the window starts, because the message appears during start-up, when the
        // first rebuild reads the settings.
        prompter.message_answers.push_back(MsgAnswer::Ok);
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "EFF-CHANNEL-B/A", "1,0,10");
        auto w = start_window("AB");
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text, QString("Cant parse:1,0,10"));
        // The default replaces the text that could not be read, so the next start has nothing to
        // report.
        QCOMPARE(tolz::get_setting(names::kMZorPlus, "buszor-Demo", "EFF-CHANNEL-B/A", "?"),
                 QString("0,0,0,True,1"));
        QVERIFY(w->loop_pass());
        VERIFY_PROMPTER_DONE(prompter);
    }

    void the_layout_follows_the_rows_and_the_window() {
        Bus bus("ABC");
        vrk::test::ScriptedPrompter prompter;
        auto w = start_window("A");
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Positions are in twips, 15 to a pixel at 96 dpi. A row is 255 high with 60 below it, 315
        // in all.
        const double gap = 60, row = 255 + gap;
        const double top1 = layout::top(w->pic), height1 = layout::height(w->pic);
        // A margin of 60, the title row with its gap, and one row per instrument: 60 + 255 + 60 +
        // 315 = 690 for a single one.
        QCOMPARE(top1, 60 + 255 + gap + 1 * row);
        QCOMPARE(layout::left(w->pic), 60 + 1275 + gap);
        QCOMPARE(layout::top(child<QWidget>(*w, "lb_data_0")), 60 + 255 + gap);
        QCOMPARE(layout::left(child<QWidget>(*w, "lb_data_1")), 1770 + 2335.0);
        w->set_id_string("ABC");
        w->rebuild_records();
        // Two more instruments push the graph down by two rows, 630 twips, and its height shrinks
        // by as much because the window keeps its size. The 15 allowed is one pixel of rounding.
        QCOMPARE(layout::top(w->pic), top1 + 2 * row);
        QVERIFY(std::abs(layout::height(w->pic) - (height1 - 2 * row)) <= 15);
        QCOMPARE(layout::top(child<QWidget>(*w, "lb_name_2")), 60 + 255 + gap + 2 * row);
        // A window too short for the buttons grows to hold them.
        w->resize(1000, 150);
        // Ten buttons of 375 with gaps of 60 below a margin of 60 need 4410 twips, nearly twice
        // the 150 pixels asked for. The rate label sits right below them, at 4410.
        QTRY_VERIFY(layout::height(w->client) >= 60 + 10 * (375 + 60) - 15);
        QCOMPARE(layout::top(w->lb_hz), 60 + 10 * (375 + 60.0));
        VERIFY_PROMPTER_DONE(prompter);
    }

    // The sweep works with fractions of the width, where rounding could make one pixel further
    // land in the same column or skip one. Odd and even widths are tried at each millisecond of a
    // 3 second screen, 0 and the right edge included.
    void one_pixel_on_is_always_the_next_column() {
        SweepGraph g;
        for (int w : {903, 640, 1183}) {
            g.resize(w, 50);
            const double lead = g.pixel_width();
            for (int ms = 0; ms <= 3000; ++ms) {
                const double x = ms / 3000.0;
                QVERIFY2(g.column_of(x + lead) == g.column_of(x) + 1,
                         qPrintable(QString("%1 px, %2 ms").arg(w).arg(ms)));
            }
        }
    }

    void the_sweep_restarts_on_a_new_layout_and_wraps() {
        Bus bus("A");
        ShiftClock clock;
        vrk::test::ScriptedPrompter prompter;
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "A-CHANNEL-1", "10,0,10000,True,1");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "0.05");
        // 0.05 seconds would be 50 ms; the time per screen is not allowed below 100 ms. A text
        // that is no number gives 10 seconds.
        QCOMPARE(start_window("A")->ms_per_screen, 100.0f);
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "2.5");
        QCOMPARE(start_window("A")->ms_per_screen, 2500.0f);
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "ten");
        QCOMPARE(start_window("A")->ms_per_screen, 10000.0f);
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "10");
        auto w = start_window("A");
        w->resize(900, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->arrange_controls();
        QVERIFY(w->loop_pass());
        QVERIFY(w->loop_pass());
        // 3 of 10 seconds is 0.3 of the width. The previous pass left the starting point near the
        // left edge, so the line drawn now is long enough to count its pixels.
        clock.jump(3000);
        QVERIFY(w->loop_pass()); // a line in channel 1's colour, green, a third of the way
        const QImage drawn = w->pic->image();
        QVERIFY(drawn.width() > 100);
        int green = 0, red = 0;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                // Each comparison adds 1 when the pixel has exactly that colour. Only the cursor
                // is red, so the total must equal one full column.
                green += drawn.pixel(x, y) == qRgb(0, 255, 0);
                red += drawn.pixel(x, y) == qRgb(255, 0, 0);
            }
        QVERIFY(green > 5);
        QCOMPARE(red, drawn.height()); // one cursor column
        // Laying out again clears the picture and starts the sweep anew. The pixels sampled at
        // half height, in each seventh column, must be black, old line and cursor included.
        w->arrange_controls();
        const QImage cleared = w->pic->image();
        for (int x = 0; x < cleared.width(); x += 7)
            QCOMPARE(cleared.pixel(x, cleared.height() / 2), qRgb(0, 0, 0));
        // Past the right edge the sweep goes on from the left.
        QVERIFY(w->loop_pass());
        // From the fresh start the sweep goes to 0.9 of the width and then past 1.0, with the
        // passes' own time added to the jumps. What is left over after the edge is small, so the
        // cursor must be in the first quarter.
        clock.jump(9000);
        QVERIFY(w->loop_pass());
        clock.jump(1000);
        QVERIFY(w->loop_pass());
        const QImage wrapped = w->pic->image();
        int cursor = -1;
        // Looks for the cursor in the top row and keeps the last red column; -1 remains if there
        // is none, which the next check refuses.
        for (int x = 0; x < wrapped.width(); ++x)
            if (wrapped.pixel(x, 0) == qRgb(255, 0, 0)) cursor = x;
        QVERIFY2(cursor > 0 && cursor < wrapped.width() / 4, qPrintable(QString::number(cursor)));
        VERIFY_PROMPTER_DONE(prompter);
    }
};

VRK_TEST_CLASS(TestWindow)
#include "tst_window.moc"

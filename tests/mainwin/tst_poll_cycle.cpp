// The poll cycle against a simulated instrument: the status group's
// commands and timing, value labels, lamps and logic I/O indicators, the
// displayed kinds of data, test mode, the shunt keys only above firmware
// 0.80, garbled replies that end a pass and nothing more, the no-reply
// sequence with its caption, "?" labels, "FM", blinking and recovery, and
// the entry boxes beside the graph.
#include "tests/mainwin/main_fixture.h"

#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "mainwin/control_colors.h"
#include "mainwin/lamp.h"
#include "platform/clock.h"
#include "sim/main_poll.h"
#include "sim/simulator.h"
#include "tests/support/scripted_prompter.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using vrk::test::ScriptedPrompter;
namespace live = mainwin::live;

namespace {

std::optional<QString> setting(const char* app, const char* section, const char* key) {
    return platform::settings::get(app, section, key);
}

// The millisecond clock, which a test can move forward at once.
struct JumpClock {
    QElapsedTimer since;
    uint32_t start = 0;
    uint32_t offset = 0;
    JumpClock() {
        start = platform::clock::tick_count();
        since.start();
        platform::clock::set_tick_source(
            [this] { return start + static_cast<uint32_t>(since.elapsed()) + offset; });
        tolz::reset_ms_clock();
    }
    ~JumpClock() {
        platform::clock::set_tick_source({});
        tolz::reset_ms_clock();
    }
};

std::array<std::optional<Long>, 3> lamps_of(frm_mzorplus& w, int channel) {
    std::array<std::optional<Long>, 3> c;
    for (size_t k = 0; k < 3; ++k)
        c[k] = w.sh_stat[size_t(3 * (channel - 1)) + k]->fill_color();
    return c;
}

} // namespace

class TestPollCycle : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    std::unique_ptr<JumpClock> clock;

    // Loaded, with the firmware reply given, its first tick not run.
    void load_instrument(const QByteArray& version = "Model 1200+ v1.32") {
        link->with([&](sim::Instrument& in) { in.set_version_reply(version); });
        load();
        link->clear_log();
    }
    // A pass in which the status group is due.
    void status_pass() {
        clock->offset += 300;
        w->poll_cycle();
    }
    QByteArrayList sent() { return link->commands(); }

private slots:
    void init() {
        set_up();
        clock = std::make_unique<JumpClock>();
    }
    void cleanup() {
        tear_down();
        clock.reset();
    }

    void first_pass_runs_the_status_group_then_every_250_ms() {
        clock.reset(); // the real clock
        load_instrument();
        const double before = tolz::ms_clock();
        w->first_tick();
        QVERIFY(w->last_status_time() >= before);
        // The first pass: "EC0", then the group with "AS" once per displayed channel.
        QCOMPARE(sent().mid(2, 7), QByteArrayList({"EC0", "ST0", "T?", "AS", "AS", "AS", "IO"}));
        QTest::qWait(900);
        w->set_graphing_gate(mainwin::GraphingGate::kClose);
        QTRY_COMPARE(w->next_slice_delay(), -1);
        // Groups come more than 250 ms apart, and the passes in between ask
        // for "EC0" only. A group's pass starts with its "EC0", so the time
        // between the passes is that between their "EC0" frames (give or
        // take the simulator thread's wake-up).
        QList<double> groups;
        double last_ec0 = 0;
        int between = 0, most_between = 0;
        for (const sim::LogEntry& e : link->sim.simulator().log()) {
            if (e.dir != sim::LogEntry::Dir::Received) continue;
            if (e.bytes == "AST0\n") {
                groups << last_ec0;
                most_between = std::max(most_between, between - 1);
                between = 0;
            } else if (e.bytes == "AEC0\n") {
                last_ec0 = e.ms;
                ++between;
            }
        }
        QVERIFY2(groups.size() >= 3 && groups.size() <= 4,
                 qPrintable(QString::number(groups.size())));
        for (qsizetype i = 1; i < groups.size(); ++i) {
            const double gap = groups[i] - groups[i - 1];
            QVERIFY2(gap > 245 && gap < 330, qPrintable(QString::number(gap)));
        }
        QVERIFY(most_between > 20);
        QCOMPARE(sent().count("ST0"), sent().count("IO"));
        QCOMPARE(sent().count("ST0") * 3, sent().count("AS"));
        // The readout counts the points between two groups.
        QVERIFY(w->lb_points_plotted->text().startsWith(QStringLiteral("Points plotted:")));
        QVERIFY(w->lb_points_plotted->text().endsWith(QStringLiteral("Hz")));
        QVERIFY(w->points_plotted() > 20);
    }

    void labels_lamps_and_logic_io() {
        link->with([](sim::Instrument& in) {
            in.set_value("ST0", "0F,45,80");
            in.set_value("IO", "0081");
            sim::set_tick_count(in, 125000, sim::now_ms());
        });
        load_instrument();
        w->poll_cycle();
        // Channel 1 is "DCSB" at full scale 10000: one decimal.
        const QString v1 = w->lb_data[0]->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d$")).match(v1).hasMatch(),
                 qPrintable(v1));
        QCOMPARE(w->lb_data[2]->text(), QStringLiteral("Overload"));
        using L = std::array<std::optional<Long>, 3>;
        QCOMPARE(lamps_of(*w, 1), (L{live::kRed, live::kGreen, live::kYellow}));
        QCOMPARE(lamps_of(*w, 2), (L{live::kYellow, live::kWhite, live::kRed}));
        QCOMPARE(lamps_of(*w, 3), (L{live::kWhite, live::kWhite, live::kWhite}));
        QCOMPARE(w->pic_io[0]->fill_color(), std::optional<Long>(live::kRed));
        QCOMPARE(w->pic_io[7]->fill_color(), std::optional<Long>(live::kRed));
        QCOMPARE(w->pic_io[1]->fill_color(), std::nullopt);
        // The seconds since power-up, on the X-axis label too.
        QVERIFY(w->tick_counter() >= 125000 && w->tick_counter() < 125000 + 7812);
        QVERIFY(w->seconds_text().startsWith(QStringLiteral("16.")));
        QCOMPARE(w->lb_x_axis->text(), w->seconds_text());

        // A steady display writes nothing.
        const int changes = w->sh_stat[0]->changes();
        for (int i = 0; i < 3; ++i)
            status_pass();
        QCOMPARE(w->sh_stat[0]->changes(), changes);

        // Max displayed: the value even with the overload bit, read with "DX0".
        w->view().displayed_type = 1;
        link->clear_log();
        status_pass();
        QCOMPARE(sent().mid(0, 3), QByteArrayList({"EC0", "ST0", "DX0"}));
        QVERIFY(w->lb_data[2]->text() != QStringLiteral("Overload"));
        QVERIFY(w->lb_data[2]->text().toDouble() > 6000);
        QCOMPARE(lamps_of(*w, 3), (L{live::kWhite, live::kWhite, live::kWhite}));

        // A hidden channel's label and lamps are left as they are.
        w->view().channels[0].display = false;
        link->with([](sim::Instrument& in) { in.set_value("ST0", "00,45,80"); });
        status_pass();
        QCOMPARE(lamps_of(*w, 1), (L{live::kRed, live::kGreen, live::kYellow}));
    }

    void live_status_from_the_instruments_limits() {
        // Channel 2 reads about 4000 at full scale 10000: a latched high
        // limit of 1000 turns lamp 1 red, and it stays so when the limit
        // moves away, until Reset.
        link->with([](sim::Instrument& in) {
            in.set_value("HL2", "1000");
            in.set_value("LC2", "02");
        });
        load_instrument();
        w->poll_cycle();
        using L = std::array<std::optional<Long>, 3>;
        const L off = {live::kWhite, live::kWhite, live::kWhite};
        QCOMPARE(lamps_of(*w, 2), (L{live::kRed, live::kWhite, live::kWhite}));
        QCOMPARE(lamps_of(*w, 1), off);
        link->with([](sim::Instrument& in) { in.set_value("HL2", "9000"); });
        status_pass();
        QCOMPARE(lamps_of(*w, 2), (L{live::kRed, live::kWhite, live::kWhite}));
        w->dispatch_task(mainwin::task::kKeyReset);
        status_pass();
        QCOMPARE(lamps_of(*w, 2), off);
        // Not latched, the limit lights lamp 1 yellow; a low limit lamp 3.
        link->with([](sim::Instrument& in) {
            in.set_value("HL2", "1000");
            in.set_value("LC2", "00");
            in.set_value("LL3", "9000");
        });
        status_pass();
        QCOMPARE(lamps_of(*w, 2), (L{live::kYellow, live::kWhite, live::kWhite}));
        QCOMPARE(lamps_of(*w, 3), (L{live::kWhite, live::kWhite, live::kYellow}));
        // The Hold key lights every channel's green lamp.
        w->dispatch_task(mainwin::task::kKeyHold);
        status_pass();
        QCOMPARE(lamps_of(*w, 1), (L{live::kWhite, live::kGreen, live::kWhite}));
    }

    void test_mode_and_the_shunt_keys() {
        link->with([](sim::Instrument& in) {
            in.set_value("T?", "1");
            in.set_value("AS", "B");
        });
        load_instrument();
        w->poll_cycle();
        QVERIFY(w->test_mode());
        QVERIFY(w->cb_test->isChecked());
        for (int k = 3; k < 6; ++k)
            QVERIFY(!w->btn_key[size_t(k)]->isEnabled());
        QVERIFY(w->btn_key[0]->isEnabled());
        QCOMPARE(mainwin::paint::back_color(w->btn_key[4]), std::optional<Long>(live::kGreen));
        QCOMPARE(mainwin::paint::back_color(w->btn_key[3]), std::optional<Long>(live::kWhite));
        QCOMPARE(mainwin::paint::back_color(w->btn_key[5]), std::optional<Long>(live::kWhite));
        link->with([](sim::Instrument& in) {
            in.set_value("T?", "0");
            in.set_value("AS", "C");
        });
        // Two channels displayed: "AS" twice.
        w->view().channels[1].display = false;
        link->clear_log();
        status_pass();
        QCOMPARE(sent().count("AS"), qsizetype(2));
        QVERIFY(!w->cb_test->isChecked());
        QVERIFY(w->btn_key[5]->isEnabled());
        QCOMPARE(mainwin::paint::back_color(w->btn_key[5]), std::optional<Long>(live::kGreen));
        QCOMPARE(mainwin::paint::back_color(w->btn_key[4]), std::optional<Long>(live::kWhite));
    }

    void shunt_state_only_above_firmware_0_80_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("asked");
        QTest::newRow("0.80") << QByteArray("Model 1200+ v0.80") << 0;
        QTest::newRow("0.81") << QByteArray("Model 1200+ v0.81") << 3;
        QTest::newRow("1.00") << QByteArray("Model 1200+ v1.00") << 3;
    }
    void shunt_state_only_above_firmware_0_80() {
        QFETCH(QByteArray, version);
        QFETCH(int, asked);
        load_instrument(version);
        w->poll_cycle();
        QCOMPARE(sent().count("AS"), qsizetype(asked));
        QCOMPARE(sent().count("ST0"), qsizetype(1));
    }

    void garbled_replies_end_the_pass_only() {
        QStringList traces;
        const tolz::TraceSink before =
            tolz::set_trace_sink([&](const QString& t, bool) { traces << t; });
        load_instrument();
        w->poll_cycle();
        const double group = w->last_status_time();
        // A tick counter that is no hex: nothing is shown, the trace says why.
        link->with_sim(
            [](sim::Simulator& s) { s.add_fault(sim::Fault::garble("EC0", "1E8x8,1,2,3")); });
        const QString seconds = w->seconds_text();
        status_pass();
        QCOMPARE(w->seconds_text(), seconds);
        QCOMPARE(w->last_status_time(), group);
        QVERIFY(traces.filter(QStringLiteral("POLL EC0 \"1E8x8,1,2,3\" not read")).size() == 1);
        // A status field that is no hex: the group is tried again next pass.
        link->with([](sim::Instrument& in) { in.set_value("ST0", "0F,4G,80"); });
        link->clear_log();
        status_pass();
        QCOMPARE(w->last_status_time(), group);
        QVERIFY(traces.filter(QStringLiteral("POLL ST0 \"0F,4G,80\" not read")).size() == 1);
        link->with([](sim::Instrument& in) { in.set_value("ST0", "00,00,00"); });
        w->poll_cycle();
        QCOMPARE(sent().count("ST0"), qsizetype(2));
        QVERIFY(w->last_status_time() > group);
        QVERIFY(!w->no_reply());
        tolz::set_trace_sink(before);
    }

    void no_reply_blinks_and_recovers() {
        load_instrument();
        w->poll_cycle();
        const QString caption = w->windowTitle();
        const Long normal = w->window_back_color();
        QCOMPARE(normal, live::kWhite);
        // An empty line for "EC0", three times a pass, is an empty reply.
        link->with_sim(
            [](sim::Simulator& s) { s.add_fault(sim::Fault::garble("EC0", "").count(9)); });
        link->with([](sim::Instrument& in) { in.set_value("FM", "0"); });
        link->clear_log();
        w->poll_cycle();
        QCOMPARE(sent(), QByteArrayList({"EC0", "EC0", "EC0", "FM"}));
        QVERIFY(w->no_reply());
        QCOMPARE(w->windowTitle(), live::no_reply_caption());
        for (QLabel* l : w->lb_data)
            QCOMPARE(l->text(), QStringLiteral("?"));
        QCOMPARE(w->window_back_color(), normal);
        // Each further pass without a reply blinks red, asking "EC0" only.
        link->clear_log();
        w->poll_cycle();
        QCOMPARE(w->window_back_color(), live::kRed);
        w->poll_cycle();
        QCOMPARE(w->window_back_color(), normal);
        QCOMPARE(sent(), QByteArrayList(6, "EC0"));
        // The next reply renews the caption and the colour.
        w->poll_cycle();
        QVERIFY(!w->no_reply());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->window_back_color(), normal);
        status_pass();
        QVERIFY(w->lb_data[0]->text() != QStringLiteral("?"));

        // A non-zero "FM" turns the window black at the first empty reply,
        // and the blinking goes on from there.
        link->with_sim(
            [](sim::Simulator& s) { s.add_fault(sim::Fault::garble("EC0", "").count(6)); });
        link->with([](sim::Instrument& in) { in.set_value("FM", "3"); });
        w->poll_cycle();
        QCOMPARE(w->window_back_color(), live::kBlack);
        w->poll_cycle();
        QCOMPARE(w->window_back_color(), live::kRed);
        w->poll_cycle();
        QCOMPARE(w->window_back_color(), normal);
    }

    void a_silent_instrument_goes_through_the_failure_prompt() {
        load_instrument();
        w->poll_cycle();
        // Silent for nine frames: three exchanges of "EC0", each given up
        // with Skip after its third try.
        link->with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::silence({}, 9)); });
        ScriptedPrompter p;
        p.gmb_answers = {2, 2, 2};
        clock.reset(); // the link's waits need the real clock
        w->poll_cycle();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(3));
        QVERIFY(p.gmbs[0].prompt.contains(QStringLiteral("Sent    :\"AEC0\"")));
        QVERIFY(w->no_reply());
        QCOMPARE(w->windowTitle(), live::no_reply_caption());
        QCOMPARE(sent().count("FM"), qsizetype(1));
        w->poll_cycle();
        QVERIFY(!w->no_reply());
        QVERIFY(w->windowTitle() != live::no_reply_caption());
    }

    void seconds_per_screen_box() {
        load_instrument();
        w->txt_time->setText(QStringLiteral("0.5"));
        QCOMPARE(mainwin::paint::back_color(w->txt_time), std::optional<Long>(live::kRed));
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Seconds Per Screen"),
                 QStringLiteral("10"));
        w->txt_time->setText(QStringLiteral("abc"));
        QCOMPARE(mainwin::paint::back_color(w->txt_time), std::optional<Long>(live::kRed));
        w->txt_time->setText(QStringLiteral("1"));
        QCOMPARE(w->view().seconds_per_screen, 1.0);
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Seconds Per Screen"),
                 QStringLiteral("1"));
        QCOMPARE(mainwin::paint::back_color(w->txt_time),
                 std::optional<Long>(mainwin::paint::system_window_color()));
        w->txt_time->setText(QStringLiteral("2.5"));
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Seconds Per Screen"),
                 QStringLiteral("2.5"));
    }

    void limit_and_comment_boxes() {
        load_instrument();
        drain_tasks();
        // Member 4 is the lower limit of channel 2; its change queues task 1004.
        w->txt_graph_limits[4]->setText(QStringLiteral("-50"));
        QCOMPARE(w->next_task(), mainwin::task::kGraphLimitFirst + 4);
        w->dispatch_task(mainwin::task::kGraphLimitFirst + 4);
        QCOMPARE(w->view().channels[1].lower, -50.f);
        QCOMPARE(w->view().channels[1].span, 10050.f);
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "A-CHANNEL2"),
                 QStringLiteral("13,0,-50,10000,1,1"));
        QCOMPARE(mainwin::paint::back_color(w->txt_graph_limits[4]),
                 mainwin::paint::back_color(w->lb_data[1]));
        // Text that is no number turns the box red and changes nothing.
        w->txt_graph_limits[0]->setText(QStringLiteral("lots"));
        w->dispatch_task(w->next_task());
        QCOMPARE(mainwin::paint::back_color(w->txt_graph_limits[0]),
                 std::optional<Long>(live::kRed));
        QCOMPARE(w->view().channels[0].upper, 10000.f);
        w->txt_label->setText(QStringLiteral("Bench 4, load cell B"));
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Label"),
                 QStringLiteral("Bench 4, load cell B"));
    }
};

VRK_TEST_CLASS(TestPollCycle)
#include "tst_poll_cycle.moc"

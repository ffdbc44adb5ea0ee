// The pure rules of the real-time graph: the vertical position and its
// clamp, the graph file's decimation and lines, the limit commands, the
// order of the restart checks (with tick counters near 2^32, where single
// precision would fail), the colour steps and the mouse readout.
#include "tests/support/registry.h"

#include "mainwin/graph_rules.h"

#include <QTest>
#include <cmath>

namespace graph = mainwin::graph;
using graph::Restart;

// QVariant can hold a Restart only once the type is declared here, which addColumn<Restart> and
// QFETCH(Restart, ...) below rely on. The macro specialises a Qt template, so it stays at global
// scope and ahead of the class that uses it.
Q_DECLARE_METATYPE(graph::Restart)

class TestGraphRules : public QObject {
    Q_OBJECT

private slots:
    // The position is a fraction of the screen measured downwards from the upper limit, (upper -
    // value) / span. With limits of 10000 and -10000, a value of 30000 gives (10000 - 30000) /
    // 20000 = -1. The clamp holds results within -10 to 11: 500000 works out at -24.5 and becomes
    // -10, -500000 at 25.5 and becomes 11.
    void vertical_position_data() {
        QTest::addColumn<float>("upper");
        QTest::addColumn<float>("lower");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("y");
        QTest::newRow("middle") << 10000.f << -10000.f << 0.f << 0.5f;
        QTest::newRow("upper limit on top") << 10000.f << -10000.f << 10000.f << 0.f;
        QTest::newRow("lower limit at the bottom") << 10000.f << -10000.f << -10000.f << 1.f;
        QTest::newRow("above the top") << 10000.f << -10000.f << 30000.f << -1.f;
        QTest::newRow("clamped high") << 10000.f << -10000.f << 500000.f << -10.f;
        QTest::newRow("clamped low") << 10000.f << -10000.f << -500000.f << 11.f;
        // Equal limits would divide by 0, so the expected position is the top, 0, whatever the
        // value.
        QTest::newRow("span 0") << 5.f << 5.f << 3.f << 0.f;
        // Inverted limits make the span negative and the same formula still holds: (-100 - 50) /
        // -200 = 0.75.
        QTest::newRow("inverted limits") << -100.f << 100.f << 50.f << 0.75f;
    }
    void vertical_position() {
        QFETCH(float, upper);
        QFETCH(float, lower);
        QFETCH(float, value);
        QFETCH(float, y);
        // The third argument is the span, not the lower limit, and it keeps its sign.
        QCOMPARE(graph::value_y(upper, value, upper - lower), y);
    }

    // One row in every seconds / 100 is kept, rounded to the nearest whole number and at least 1.
    // So 10 gives 0.1, which is raised to 1, and 149 gives 1. Ties go to the even neighbour: 1.5
    // and 2.5 both become 2, while 3.5 becomes 4. Text without a number keeps every row.
    void graph_file_decimation_data() {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("every");
        QTest::newRow("10") << "10" << 1;
        QTest::newRow("99.9") << "99.9" << 1;
        QTest::newRow("100") << "100" << 1;
        QTest::newRow("149") << "149" << 1;
        QTest::newRow("150 halves to even") << "150" << 2;
        QTest::newRow("250 halves to even") << "250" << 2;
        QTest::newRow("350 halves to even") << "350" << 4;
        QTest::newRow("1e6") << "1000000" << 10000;
        QTest::newRow("no number") << "abc" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void graph_file_decimation() {
        QFETCH(QString, seconds);
        QFETCH(int, every);
        QCOMPARE(int(graph::graph_row_every(seconds)), every);
        int kept = 0;
        // A run of 20 times the step must keep exactly 20 rows. With the checks on rows 0 and 1
        // below, this pins both the rate and the phase: the first row is kept, and the second only
        // when the step is 1.
        for (Long p = 0; p < 20 * every; ++p)
            kept += graph::keeps_graph_row(seconds, p) ? 1 : 0;
        QCOMPARE(kept, 20);
        QVERIFY(graph::keeps_graph_row(seconds, 0));
        QCOMPARE(graph::keeps_graph_row(seconds, 1), every == 1);
    }

    void graph_file_lines() {
        // The counter is 2^32 + 17, so a 32-bit counter anywhere on the way would write 17. The
        // values are texts and pass through unchanged, even one that is a word.
        const graph::GraphRow row{int64_t(4294967296LL + 17), {"1.50", "-2", "Overload"}};
        const QString line = graph::graph_row_text(row);
        QCOMPARE(line, QStringLiteral("4294967313,1.50,-2,Overload"));
        const auto back = graph::parse_graph_row(line);
        QVERIFY(back);
        QCOMPARE(back->ticks, row.ticks);
        QCOMPARE(back->values, row.values);
        // Empty fields stay fields; anything but four fields and a decimal
        // counter is no row.
        QVERIFY(graph::parse_graph_row(QStringLiteral("5,,,")));
        // In turn: no text, too few fields, too many, a letter as counter, an exponent form and a
        // leading space. The last two are refused although many number parsers would accept them.
        for (const char* bad : {"", "5,1,2", "5,1,2,3,4", "x,1,2,3", "1E5,1,2,3", " 5,1,2,3"})
            QVERIFY2(!graph::parse_graph_row(QString::fromLatin1(bad)), bad);
    }

    // Each row halves the old span, multiplies it by the factor and lays it around a centre chosen
    // by the mode: 0 keeps the old centre, 1 takes the shown value, 2 takes zero. For limits 10
    // and 0 with factor 0.25 the centre is 5 and the half span 1.25, so the result is 6.25 and
    // 3.75.
    void limit_commands_data() {
        QTest::addColumn<float>("upper");
        QTest::addColumn<float>("lower");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("shown"); // NaN: the label shows no number
        QTest::addColumn<double>("full_scale");
        QTest::addColumn<float>("new_upper");
        QTest::addColumn<float>("new_lower");
        const double none = std::nan("");
        QTest::newRow("zoom in") << 100.f << -100.f << 0.25 << 0 << none << 0.0 << 25.f << -25.f;
        QTest::newRow("zoom out") << 100.f << -100.f << 4.0 << 0 << none << 0.0 << 400.f << -400.f;
        QTest::newRow("zoom in off centre")
            << 10.f << 0.f << 0.25 << 0 << none << 0.0 << 6.25f << 3.75f;
        // The half span stays 5 and moves to the shown 7, giving 12 and 2. In the next row there
        // is no shown number, so the old centre 5 stays.
        QTest::newRow("centre on shown value")
            << 10.f << 0.f << 1.0 << 1 << 7.0 << 0.0 << 12.f << 2.f;
        QTest::newRow("centre on data without a number")
            << 10.f << 0.f << 1.0 << 1 << none << 0.0 << 10.f << 0.f;
        QTest::newRow("centre on 0") << 10.f << 0.f << 1.0 << 2 << 7.0 << 0.0 << 5.f << -5.f;
        // Factor 0 removes the old half span of 1, so the full scale of 5000 alone sets the
        // distance from the centre 0.
        QTest::newRow("full scale")
            << 3.f << 1.f << 0.0 << 2 << none << 5000.0 << 5000.f << -5000.f;
        // The centre 0.123456789 plus and minus 0.5 gives 0.623456789 and -0.376543211, which are
        // rounded to six digits.
        QTest::newRow("six significant digits")
            << 1.f << 0.f << 1.0 << 1 << 0.123456789 << 0.0 << 0.623457f << -0.376543f;
        // The upper limit works out at 2e-13 and is raised to the smallest magnitude, 1e-12, while
        // the lower limit of exactly 0 is left alone.
        QTest::newRow("tiny limit held")
            << 2e-13f << 0.f << 1.0 << 0 << none << 0.0 << 1e-12f << 0.f;
        // The centre is -5e12 and the new half span 2e13, so the raw limits 1.5e13 and -2.5e13 are
        // both cut to a magnitude of 1e12.
        QTest::newRow("huge negative held")
            << 0.f << -1e13f << 4.0 << 0 << none << 0.0 << 1e12f << -1e12f;
    }
    void limit_commands() {
        QFETCH(float, upper);
        QFETCH(float, lower);
        QFETCH(double, factor);
        QFETCH(int, mode);
        QFETCH(double, shown);
        QFETCH(double, full_scale);
        QFETCH(float, new_upper);
        QFETCH(float, new_lower);
        // The table marks a missing number with NaN, but graph_limits takes an empty optional, so
        // NaN is translated before the call.
        const std::optional<double> s = std::isnan(shown) ? std::nullopt : std::optional(shown);
        const graph::Limits l =
            graph::graph_limits(upper, lower, factor, Integer(mode), s, full_scale);
        QCOMPARE(l.upper, new_upper);
        QCOMPARE(l.lower, new_lower);
    }

    // The magnitude is held between 1e-12 and 1e12 and the sign is kept. Zero has no sign to keep
    // and stays zero rather than rising to 1e-12.
    void limit_clamp() {
        QCOMPARE(graph::clamp_limit(1e-13), 1e-12);
        QCOMPARE(graph::clamp_limit(-5e13), -1e12);
        QCOMPARE(graph::clamp_limit(-1e-20), -1e-12);
        QCOMPARE(graph::clamp_limit(2e12), 1e12);
        QCOMPARE(graph::clamp_limit(0), 0.0);
        QCOMPARE(graph::clamp_limit(42.5), 42.5);
    }

    // The rows fix the order of the checks by letting several conditions hold at once: clear
    // request, then no time axis, then a counter below the start, then not yet started, and last a
    // full sweep.
    void restart_order_data() {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("time_axis");
        QTest::addColumn<bool>("started");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<bool>("single");
        QTest::addColumn<Restart>("expected");
        // 10 s a screen: a sweep ends 78125 ticks after its start.
        QTest::newRow("clear first, even in X-Y")
            << true << false << true << qint64(0) << qint64(5) << false << Restart::ClearRequest;
        QTest::newRow("clear before a full sweep")
            << true << true << true << qint64(100) << qint64(900000) << true
            << Restart::ClearRequest;
        QTest::newRow("X-Y never restarts")
            << false << false << true << qint64(900000) << qint64(5) << false << Restart::None;
        QTest::newRow("counter went back") << false << true << true << qint64(900000) << qint64(5)
                                           << false << Restart::CounterBack;
        // The sweep has not started either, so this row shows that the counter check comes before
        // the first start.
        QTest::newRow("counter back before first start")
            << false << true << false << qint64(0) << qint64(-1) << false << Restart::CounterBack;
        // A start of 0 is a valid start. Only the started flag tells it from a sweep that has not
        // begun.
        QTest::newRow("started on a counter of 0")
            << false << true << true << qint64(0) << qint64(5) << false << Restart::None;
        // 125000 is already past the end at 78125, yet the first start wins over the full sweep.
        QTest::newRow("first start") << false << true << false << qint64(0) << qint64(125000)
                                     << false << Restart::FirstStart;
        // The end is 100 + 78125 = 78225, and a counter equal to it still belongs to the sweep.
        // The next row is one tick later and ends it.
        QTest::newRow("within the sweep")
            << false << true << true << qint64(100) << qint64(78225) << false << Restart::None;
        QTest::newRow("sweep full")
            << false << true << true << qint64(100) << qint64(78226) << false << Restart::SweepFull;
        QTest::newRow("single screen full") << false << true << true << qint64(100) << qint64(78226)
                                            << true << Restart::SingleScreenEnd;
        // Near 2^32 a single-precision start (4294967296) would lie after
        // the counter and restart on every sample.
        QTest::newRow("near 2^32") << false << true << true << qint64(4294967000LL)
                                   << qint64(4294967001LL) << false << Restart::None;
        // The counter is 3296 ticks after the start, far below 78125. Cut to 32 bits it would read
        // 3000 and look like a counter that went back.
        QTest::newRow("across 2^32") << false << true << true << qint64(4294967000LL)
                                     << qint64(4294967296LL + 3000) << false << Restart::None;
        QTest::newRow("full across 2^32")
            << false << true << true << qint64(4294967000LL) << qint64(4294967000LL + 78126)
            << false << Restart::SweepFull;
        // A day and a half of uptime: single precision steps 128 ticks there.
        QTest::newRow("day and a half") << false << true << true << qint64(1012500001LL)
                                        << qint64(1012500002LL) << false << Restart::None;
    }
    void restart_order() {
        QFETCH(bool, clear);
        QFETCH(bool, time_axis);
        QFETCH(bool, started);
        QFETCH(qint64, start);
        QFETCH(qint64, ticks);
        QFETCH(bool, single);
        QFETCH(Restart, expected);
        graph::SweepState s;
        s.started = started;
        s.clear_request = clear;
        s.start_ticks = start;
        // The end is derived from the start with 10 seconds at 7812.5 ticks a second, so the table
        // rows only need to state the start.
        s.end_ticks = graph::end_ticks_of(start, 10, 7812.5);
        QCOMPARE(graph::restart_decision(s, time_axis, ticks, single), expected);
    }

    // A clear request and a counter that went back honour the clear even with the flag false, and
    // a first start does not even with it true. For a full sweep the flag decides.
    void restart_arguments() {
        QVERIFY(graph::honours_clear(Restart::ClearRequest, false));
        QVERIFY(graph::honours_clear(Restart::CounterBack, false));
        QVERIFY(!graph::honours_clear(Restart::FirstStart, true));
        QVERIFY(!graph::honours_clear(Restart::SweepFull, false));
        QVERIFY(graph::honours_clear(Restart::SweepFull, true));
        QCOMPARE(graph::end_ticks_of(0, 10, 7812.5), 78125.0);
        // The two counters lie on either side of 2^32 and differ by 15625 ticks, which is 2
        // seconds at 7812.5 a second.
        QCOMPARE(graph::sweep_seconds(4294967296LL + 7812, 4294967296LL - 7813, 7812.5), 2.0);
        // Samples within one step share a position.
        QVERIFY(!graph::advances(0.0099, 0, 0.01));
        // A difference equal to the step counts as an advance, while 0.0099 above falls short.
        QVERIFY(graph::advances(0.01, 0, 0.01));
    }

    // Left steps up and Right steps down through 16 colours, wrapping at both ends, and another
    // button changes nothing. A colour out of range is brought back as well: 20 + 1 is 21, which
    // wraps to 5.
    void colour_steps() {
        QCOMPARE(graph::step_colour(15, graph::Button::Left), Integer(0));
        QCOMPARE(graph::step_colour(0, graph::Button::Right), Integer(15));
        QCOMPARE(graph::step_colour(7, graph::Button::Right), Integer(6));
        QCOMPARE(graph::step_colour(7, graph::Button::Other), Integer(7));
        QCOMPARE(graph::step_colour(20, graph::Button::Left), Integer(5));
    }

    void mouse_readout() {
        mainwin::ViewState v;
        for (auto& c : v.channels) {
            c.upper = 100;
            c.lower = -100;
            c.span = 200;
            c.display_format = QStringLiteral("0.0");
        }
        // A channel that is not plotted gets no line, so CH2 is missing from both texts below.
        v.channels[1].plot = false;
        // The reading uses the upper limit and the span: 10 - 0.25 * 10 = 7.5. The lower limit
        // stays at -100 here, and the result shows that it plays no part.
        v.channels[2].upper = 10;
        v.channels[2].span = 10;
        // A click at y = 0.25 with upper 100 and span 200 reads 50.
        QCOMPARE(graph::mouse_readout(v, 1.234, 0.25),
                 QStringLiteral("X:1.23s\r\nCH1:50.0\r\nCH3:7.5\r\n"));
        // With index 2 as the X axis, CH3 moves to the first line, shows the X value in its own
        // format instead of seconds and is not listed again below. CH1 at the bottom reads 100 - 1
        // * 200 = -100.
        v.x_axis_channel = 2;
        v.channels[2].display_format = QStringLiteral("0.000");
        QCOMPARE(graph::mouse_readout(v, 3.14159, 1),
                 QStringLiteral("CH3:3.142\r\nCH1:-100.0\r\n"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code is included after
// it, where the full class is known.
VRK_TEST_CLASS(TestGraphRules)
#include "tst_graph_rules.moc"

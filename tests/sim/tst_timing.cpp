// Byte pacing, the response delay, and the simulator in a thread of its own.
#include "tests/support/registry.h"

#include "sim/simulator.h"
#include "sim/simulator_thread.h"
#include "tests/sim/pty_client.h"

using simtest::PtyClient;

namespace {
// A reply of exactly 100 characters with its terminator.
const QByteArray kLongReply = "Model 1200+ v1.32 " + QByteArray(81, 'x');
} // namespace

class TestTiming : public QObject {
    Q_OBJECT

    // Milliseconds from the frame's arrival at the simulator to the reply's
    // last byte at the host.
    static double reply_time(sim::Simulator& s, PtyClient& host, const QByteArray& frame,
                             QByteArray* got) {
        host.arrivals.clear();
        s.clear_log();
        host.send(frame);
        *got = host.collect(3000, [](const QByteArray& g) { return g.endsWith('\r'); });
        const auto log = s.log();
        if (log.isEmpty() || host.arrivals.empty()) return -1;
        return host.arrivals.back().ms - log.front().ms;
    }

private slots:
    void pacing_at_a_fixed_rate() {
        QCOMPARE(kLongReply.size() + 1, 100);
        sim::Simulator s;
        s.instrument().set_version_reply(kLongReply);
        s.set_pacing_baud(9600);
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path(), B115200)); // the port's own rate does not matter
        QByteArray got;
        const double ms = reply_time(s, host, "AVR\n", &got);
        QCOMPARE(got, kLongReply + "\r");
        // 100 characters of 10 bits at 9600 baud: 104 ms.
        QVERIFY2(ms >= 100 && ms < 160, qPrintable(QString::number(ms)));
        QVERIFY(host.arrivals.size() > 5); // they trickle in
        // In groups of eight, none before its ten bits have gone down the line.
        const double start = s.log().front().ms;
        qsizetype so_far = 0;
        for (const auto& a : host.arrivals) {
            so_far += a.bytes.size();
            QVERIFY(so_far % 8 == 0 || so_far == got.size());
            QVERIFY2(a.ms >= start + so_far * 10000.0 / 9600 - 0.5,
                     qPrintable(QString("%1 characters at %2 ms").arg(so_far).arg(a.ms - start)));
        }
        QCOMPARE(s.pacing_baud(), 9600);

        s.set_pacing_baud(0);
        const double fast = reply_time(s, host, "AVR\n", &got);
        QVERIFY2(fast < 30, qPrintable(QString::number(fast)));
    }

    void pacing_follows_the_line() {
        sim::Simulator s;
        s.instrument().set_version_reply(kLongReply);
        s.set_pacing_baud(sim::kLineBaud);
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path(), B19200));
        QByteArray got;
        double ms = reply_time(s, host, "AVR\n", &got);
        QCOMPARE(got, kLongReply + "\r");
        QVERIFY2(ms >= 50 && ms < 100, qPrintable(QString::number(ms))); // 52 ms
        QVERIFY(host.open(s.slave_path(), B4800));
        ms = reply_time(s, host, "AVR\n", &got);
        QVERIFY2(ms >= 205 && ms < 280, qPrintable(QString::number(ms))); // 208 ms
    }

    void a_paced_command_arrives_after_its_characters() {
        sim::Simulator s;
        s.set_pacing_baud(1200); // 8.33 ms a character
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        const double sent_at = sim::now_ms();
        QCOMPARE(host.exchange("ACT\n"), QByteArray("32\r"));
        const auto log = s.log();
        QCOMPARE(log.size(), 2);
        // Four characters in, then three out: 33 ms and 25 ms of line.
        const double in_ms = log[0].ms - sent_at;
        const double total_ms = log[1].ms - sent_at;
        QVERIFY2(in_ms >= 33 && in_ms < 60, qPrintable(QString::number(in_ms)));
        QVERIFY2(total_ms >= 58 && total_ms < 90, qPrintable(QString::number(total_ms)));

        // Unpaced, the frame is taken as it comes.
        s.set_pacing_baud(0);
        s.clear_log();
        const double at = sim::now_ms();
        QCOMPARE(host.exchange("ACT\n"), QByteArray("32\r"));
        QVERIFY(s.log()[0].ms - at < 20);
    }

    void response_delay() {
        sim::Simulator s;
        s.set_response_delay_ms(80);
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        QByteArray got;
        const double ms = reply_time(s, host, "ACT\n", &got);
        QCOMPARE(got, QByteArray("32\r"));
        QVERIFY2(ms >= 79 && ms < 150, qPrintable(QString::number(ms)));
    }

    void thread_answers_while_the_caller_sleeps() {
        sim::SimulatorThread t;
        QVERIFY2(t.is_open(), qPrintable(t.error()));
        t.call([](sim::Simulator& s) {
            s.instrument().set_value("FS1", "1234");
            s.add_instrument('B');
        });
        QCOMPARE(t.get([](sim::Simulator& s) { return s.instruments().size(); }), size_t(2));
        PtyClient host;
        QVERIFY(host.open(t.slave_path()));
        host.send("AFS1\n");
        ::usleep(200 * 1000); // no events served here
        QCOMPARE(host.read_for(10), QByteArray("1234\r"));
        // The waits run in the calling thread's event loop.
        host.send("BVR\nASS\n");
        QVERIFY(t.simulator().wait_for_frames(3, 1000));
        QVERIFY(t.simulator().wait_for_sent(3, 1000));
        QCOMPARE(host.read_for(50), QByteArray("Model 1200+ v1.32\r0400\r"));
        QCOMPARE(t.simulator().received().last(), QByteArray("ASS\n"));
        QVERIFY(t.simulator().wait_until_idle(100));
    }
};

VRK_TEST_CLASS(TestTiming)
#include "tst_timing.moc"

// The readings of the main program's poll cycle: "EC0" with the tick
// counter and its wrap, the max, min, spread, held and tare readings, the
// live status from the limits, and the keys that change them.
#include "tests/support/registry.h"

#include "sim/instrument.h"
#include "sim/main_poll.h"
#include "sim/simulator.h"
#include "sim/stream.h"
#include "tests/sim/pty_client.h"

using simtest::PtyClient;

namespace {

QList<QByteArray> fields(sim::Instrument& in, const QByteArray& command, double now) {
    const sim::Reply r = in.execute(command, now);
    return r.text.split(',');
}

double field(sim::Instrument& in, const QByteArray& command, int index, double now) {
    return fields(in, command, now).value(index).toDouble();
}

} // namespace

class TestMainPoll : public QObject {
    Q_OBJECT

private slots:
    void ec0_counts_ticks_and_reads_the_channels() {
        sim::Instrument in;
        const double t = 1000;
        sim::set_tick_count(in, 125000, t);
        QList<QByteArray> f = fields(in, "EC0", t);
        QCOMPARE(f.size(), 4);
        QCOMPARE(f[0], QByteArray("1E848"));
        for (int n = 1; n <= 3; ++n) {
            bool ok = false;
            QVERIFY(f[n].toDouble(&ok) > 0 && ok);
            QVERIFY(f[n].contains('.'));
        }
        // 7812.5 ticks a second.
        QCOMPARE(fields(in, "EC0", t + 2000)[0], QByteArray("22551")); // 125000 + 15625
        // An unsigned count that wraps past FFFFFFFF.
        sim::set_tick_count(in, 0xFFFFFFF0u, t);
        QCOMPARE(fields(in, "EC0", t)[0], QByteArray("FFFFFFF0"));
        QCOMPARE(fields(in, "EC0", t + 4)[0], QByteArray("F")); // 31 ticks later
        QCOMPARE(sim::tick_count(in, t + 4), 15u);
        // The sample stream's time stamps come from the same counter.
        sim::Instrument fresh;
        QCOMPARE(fields(fresh, "EC0", 500)[0], QByteArray("0"));
        sim::StreamState stamped = fresh.stream();
        stamped.time_stamp = true;
        QCOMPARE(sim::stream_line(fresh, stamped, 1500), QByteArray("1E84\n")); // 7812 ticks
        QCOMPARE(fields(fresh, "EC0", 1500)[0], QByteArray("1E84"));
        // An empty slot's entry, and what the instrument refuses.
        in.set_channel_type(2, "NONE");
        QCOMPARE(fields(in, "EC0", t)[2], QByteArray("?"));
        in.set_empty_slot_policy(sim::EmptySlotPolicy::Silence);
        QCOMPARE(fields(in, "EC0", t)[2], QByteArray());
        QCOMPARE(in.execute("EC01", t).text, QByteArray("?"));
        QCOMPARE(in.execute("EC1", t).text, QByteArray("?"));
    }

    void max_min_spread_held_and_tare() {
        sim::Instrument in;
        // Channel 1 swings over a period of 4.7 s: read it at many moments.
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < 50; ++i) {
            const double v = field(in, "EC0", 1, i * 100.0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const double t = 5000;
        QCOMPARE(field(in, "DX0", 0, t) >= hi - 0.01, true);
        QCOMPARE(field(in, "DN0", 0, t) <= lo + 0.01, true);
        QVERIFY(std::abs(field(in, "DS0", 0, t) -
                         (field(in, "DX0", 0, t) - field(in, "DN0", 0, t))) < 0.02);
        QCOMPARE(fields(in, "DT0", t), QList<QByteArray>({"0.00", "0.00", "0.00"}));
        // Tare: the present reading becomes the tare, the channel reads 0.
        const double before = field(in, "DC1", 0, t);
        QCOMPARE(in.execute("KYD", t).text, QByteArray("OK"));
        QVERIFY(std::abs(field(in, "DT0", 0, t) - before) < 0.01);
        QVERIFY(std::abs(field(in, "DC1", 0, t)) < 0.01);
        QVERIFY(std::abs(field(in, "EC0", 1, t)) < 0.01);
        // Hold keeps the values of the moment.
        in.execute("KYE", t);
        const double held = field(in, "DH0", 1, t);
        QVERIFY(std::abs(held - field(in, "EC0", 2, t)) < 0.01);
        QCOMPARE(field(in, "DH0", 1, t + 1500), held);
        QCOMPARE(in.value("ST0"), QByteArray()); // nothing stored: the status is live
        QCOMPARE(fields(in, "ST0", t + 1500), QList<QByteArray>({"02", "02", "02"}));
        // Reset lets go, starts max and min again and clears the tare.
        in.execute("KYF", t + 2000);
        QCOMPARE(fields(in, "ST0", t + 2000), QList<QByteArray>({"00", "00", "00"}));
        QCOMPARE(field(in, "DT0", 0, t + 2000), 0.0);
        QVERIFY(field(in, "DS0", 0, t + 2000) < 0.01);
        // With CK bit 0x01 the Tare key does not tare; with 0x02 Reset keeps it.
        in.set_value("CK1", "01");
        in.execute("KYD", t);
        QCOMPARE(field(in, "DT0", 0, t), 0.0);
        in.set_value("CK1", "02");
        in.execute("KYD", t);
        const double tare = field(in, "DT0", 0, t);
        QVERIFY(tare > 0);
        in.execute("KYF", t);
        QCOMPARE(field(in, "DT0", 0, t), tare);
    }

    void status_follows_the_limits() {
        sim::Instrument in;
        const double t = 0;
        // Channels read about 10 %, 40 % and 70 % of their full scale 10000.
        QCOMPARE(fields(in, "ST0", t), QList<QByteArray>({"00", "00", "00"}));
        in.set_value("HL1", "500");
        in.set_value("LL3", "8000");
        QCOMPARE(fields(in, "ST0", t), QList<QByteArray>({"04", "00", "01"}));
        // Latched limits add their red bit and stay until Reset.
        in.set_value("LC1", "02");
        in.set_value("LC3", "04");
        QCOMPARE(fields(in, "ST0", t), QList<QByteArray>({"0C", "00", "41"}));
        in.set_value("HL1", "10000");
        in.set_value("LL3", "-10000");
        QCOMPARE(fields(in, "ST0", t), QList<QByteArray>({"0C", "00", "41"}));
        in.execute("KYF", t);
        QCOMPARE(fields(in, "ST0", t), QList<QByteArray>({"00", "00", "00"}));
        // Absolute limits test the magnitude: a tare below the reading
        // makes it negative.
        in.set_value("LC2", "01");
        in.set_value("HL2", "1000");
        in.set_value(sim::tare_key(2), "8000");
        QCOMPARE(fields(in, "ST0", t)[1], QByteArray("04"));
        in.set_value("LC2", "00");
        QCOMPARE(fields(in, "ST0", t)[1], QByteArray("00"));
        // Beyond full scale: overload.
        in.set_value(sim::tare_key(2), "-20000");
        QCOMPARE(fields(in, "ST0", t)[1], QByteArray("84"));
        // An empty slot reports nothing; a stored reply wins.
        in.set_channel_type(3, "NONE");
        QCOMPARE(fields(in, "ST0", t)[2], QByteArray("00"));
        in.set_value("ST0", "0F,45,80");
        QCOMPARE(in.execute("ST0", t).text, QByteArray("0F,45,80"));
    }

    void over_the_line() {
        sim::Simulator s;
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        const QByteArray ec = host.exchange("AEC0\n");
        QVERIFY(ec.endsWith('\r'));
        QCOMPARE(ec.chopped(1).split(',').size(), 4);
        QCOMPARE(host.exchange("AST0\n"), QByteArray("00,00,00\r"));
        QCOMPARE(host.exchange("ADT0\n"), QByteArray("0.00,0.00,0.00\r"));
        QCOMPARE(host.exchange("AKYE\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("AST0\n"), QByteArray("02,02,02\r"));
        QCOMPARE(host.exchange("AT?\n"), QByteArray("0\r"));
        QCOMPARE(host.exchange("AFM\n"), QByteArray("0\r"));
        QCOMPARE(host.exchange("AAS\n"), QByteArray("A\r"));
        QCOMPARE(host.exchange("AIO\n"), QByteArray("0000\r"));
    }
};

VRK_TEST_CLASS(TestMainPoll)
#include "tst_main_poll.moc"

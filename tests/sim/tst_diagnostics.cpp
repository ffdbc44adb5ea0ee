// The simulated instrument's service readings: raw A/D words that follow
// the channel's coefficients and gain, with a repeatable noise, and the
// personality switched by its codes.
#include "tests/support/registry.h"

#include "sim/diagnostics.h"
#include "sim/instrument.h"

#include <QSet>

class TestSimDiagnostics : public QObject {
    Q_OBJECT

    static QByteArray run(sim::Instrument& in, const QByteArray& command) {
        return in.execute(command, 0).text;
    }

private slots:
    void raw_readings() {
        sim::Instrument in; // DCSB, ACUA, CALC
        sim::set_raw_noise(in, 0);
        // 0.1 x 16384 / 0.5 and 0.4 x 16384 / 0.5 counts, as 8 hex digits.
        QCOMPARE(run(in, "XZ0"), QByteArray("00000CCD,00003333"));
        QCOMPARE(run(in, "XZ1"), QByteArray("00000CCD"));
        QCOMPARE(run(in, "XZ2"), QByteArray("00003333"));
        // The gain scales the reading; a negative one is two's complement.
        in.set_value("GN1A", "1024");
        QCOMPARE(run(in, "XZ1"), QByteArray("00000666"));
        in.set_value("CC1B", "-5000");
        QCOMPARE(sim::raw_level(in, 1), -862); // (-5000 + 3276.8) x 0.5
        QCOMPARE(run(in, "XZ1"), QByteArray("FFFFFCA2"));
        // Counters count in ten-thousandths of full scale.
        in.set_channel_type(3, "UDCA");
        QCOMPARE(run(in, "XZ3"), QByteArray("00001B58"));
        // An empty slot, a value and a digit out of range are refused.
        in.set_channel_type(2, "NONE");
        for (const QByteArray bad : {"XZ0", "XZ2", "XZ11", "XZ4"})
            QCOMPARE(run(in, bad), QByteArray("?"));
    }

    void noise_is_repeatable_and_bounded() {
        sim::Instrument a, b;
        sim::set_raw_noise(a, 4);
        sim::set_raw_noise(b, 4);
        QSet<long long> seen;
        for (int i = 0; i < 200; ++i) {
            const QByteArray r = run(a, "XZ1");
            QCOMPARE(run(b, "XZ1"), r);
            const long long d = r.toLongLong(nullptr, 16) - sim::raw_level(a, 1);
            QVERIFY(d >= -4 && d <= 4);
            seen.insert(d);
        }
        QCOMPARE(seen.size(), qsizetype(9));
    }

    void personality() {
        sim::Instrument in;
        QCOMPARE(run(in, "LB"), QByteArray("0"));
        QCOMPARE(run(in, "LBB80E4D92"), QByteArray("OK"));
        QCOMPARE(run(in, "LB"), QByteArray("1"));
        QCOMPARE(run(in, "LB3f1b7e05"), QByteArray("OK"));
        QCOMPARE(run(in, "LB"), QByteArray("0"));
        QCOMPARE(run(in, "LB12345678"), QByteArray("?"));
        sim::accept_personality_code(in, "12345678", 1);
        QCOMPARE(run(in, "LB12345678"), QByteArray("OK"));
        QCOMPARE(run(in, "LB"), QByteArray("1"));
    }
};

VRK_TEST_CLASS(TestSimDiagnostics)
#include "tst_diagnostics.moc"

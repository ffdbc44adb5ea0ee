// The calibration steps: what each module stores, the step's time, refusals.
#include "tests/support/registry.h"

#include "sim/calibration.h"
#include "sim/instrument.h"

namespace {

QByteArray run(sim::Instrument& in, const QByteArray& command, int* delay = nullptr) {
    const sim::Reply r = in.execute(command, 0);
    if (delay) *delay = r.delay_ms;
    return r.silent ? QByteArray("<silent>") : r.text;
}

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT
private slots:
    void amplifier_steps_store_their_results() {
        sim::Instrument in; // channel 1 DCSB: GN 2048, CCC 0.5, CCE -0.5
        in.set_calibration_ms(40);
        sim::set_transducer(in, 1, {3300, 0.8, 1.25});
        int delay = 0;
        QCOMPARE(run(in, "CL1A", &delay), QByteArray("OK"));
        QCOMPARE(delay, 40);
        // 3300 counts: three null steps of 1000, 300 left.
        QCOMPARE(in.value("GN1B"), QByteArray("2045"));
        QCOMPARE(in.value("CC1B"), QByteArray("300"));
        QCOMPARE(in.value("GN1C"), QByteArray("2048"));
        // The gain makes up for the low sensitivity: 2048 / 0.8.
        QCOMPARE(run(in, "CL1B"), QByteArray("OK"));
        QCOMPARE(in.value("GN1A"), QByteArray("2560"));
        QCOMPARE(in.value("CC1D"), QByteArray("2000000"));
        QCOMPARE(run(in, "CL1D"), QByteArray("OK"));
        QCOMPARE(run(in, "CL1C"), QByteArray("OK"));
        QCOMPARE(in.value("CC1F"), QByteArray("-2500000"));
        // The zero step now records the new gain.
        QCOMPARE(run(in, "CL1A"), QByteArray("OK"));
        QCOMPARE(in.value("GN1C"), QByteArray("2560"));
        QCOMPARE(in.value("GN1B"), QByteArray("2044"));
        QCOMPARE(in.value("CC1B"), QByteArray("125"));
    }

    void refusals_and_other_modules() {
        sim::Instrument in;
        in.set_calibration_ms(25);
        in.set_channel_type(2, "DCIA");
        sim::refuse_calibration_step(in, 1, 'B', "ERR 7");
        int delay = 0;
        QCOMPARE(run(in, "CL1B", &delay), QByteArray("ERR 7"));
        QCOMPARE(delay, 25);
        QCOMPARE(in.value("GN1A"), QByteArray("2048"));
        QCOMPARE(in.value("CC1D"), QByteArray("16384"));
        QCOMPARE(run(in, "CL2B"), QByteArray("?")); // no such step on DCI
        sim::refuse_calibration_step(in, 1, 'B', QByteArray());
        QCOMPARE(run(in, "CL1B"), QByteArray("OK"));
        QCOMPARE(run(in, "CL1Bx", &delay), QByteArray("?"));
        QCOMPARE(delay, 0);
        // A DC current channel: 4 mA to 12 mA is half the span one gain unit is made for.
        in.set_value("CC2A", "5");
        in.set_value("CC2C", "13");
        QCOMPARE(run(in, "CL2A"), QByteArray("OK"));
        QCOMPARE(in.value("GN2A"), QByteArray("4095"));
        QCOMPARE(in.value("GN2B"), QByteArray("1948"));
        in.set_value("CC2C", "37");
        QCOMPARE(run(in, "CL2A"), QByteArray("OK"));
        QCOMPARE(in.value("GN2A"), QByteArray("1024"));
        // A calculation channel takes "A" only.
        QCOMPARE(run(in, "CL3A"), QByteArray("OK"));
        QCOMPARE(run(in, "CL3C"), QByteArray("?"));
    }
};

VRK_TEST_CLASS(TestCalibration)
#include "tst_calibration.moc"

// The analog outputs of the simulated instrument: direct driving kept as
// state, and the range of the DAC calibration points.
#include "tests/support/registry.h"

#include "sim/analog.h"
#include "sim/instrument.h"

// Sends commands straight to an instrument's execute(), with no line between, so the replies carry
// no CR. Each slot starts with a fresh instrument and checks a refusal twice: by its "?" and by
// the state it has to leave alone.
class TestAnalog : public QObject {
    Q_OBJECT

    static QByteArray run(sim::Instrument& in, const QByteArray& command) {
        return in.execute(command, 0).text;
    }

private slots:
    void direct_driving_is_kept() {
        sim::Instrument in;
        QCOMPARE(sim::direct_drive(in, 1), QByteArray("-1"));
        QCOMPARE(run(in, "AOA11673.5"), QByteArray("OK"));
        QCOMPARE(run(in, "AOB0"), QByteArray("OK"));
        QCOMPARE(sim::direct_drive(in, 1), QByteArray("11673.5"));
        QCOMPARE(run(in, "AOB"), QByteArray("0"));
        QCOMPARE(run(in, "AOA-1"), QByteArray("OK"));
        QCOMPARE(sim::direct_drive(in, 1), QByteArray("-1"));
        QCOMPARE(sim::direct_drive(in, 2), QByteArray("0"));
        // With no output letter, the command still takes output 2 from 0 back to -1; output 1 was
        // there already.
        QCOMPARE(run(in, "AO-1"), QByteArray("OK"));
        QCOMPARE(sim::direct_drive(in, 2), QByteArray("-1"));
        // Counts beyond the DAC, other outputs and other texts are refused
        // and change nothing.
        QCOMPARE(run(in, "AOA65535"), QByteArray("OK"));
        // Output 1 stands at 65535 from the line above, so a bad text that got through would show
        // in the check after the loop. 65535.5 is half a count too high.
        for (const QByteArray bad : {"AOA65535.5", "AOA-2", "AOC100", "AOAx", "AO", "AO-2"})
            QCOMPARE(run(in, bad), QByteArray("?"));
        QCOMPARE(sim::direct_drive(in, 1), QByteArray("65535"));
    }

    void calibration_points_hold_dac_counts() {
        sim::Instrument in;
        QCOMPARE(run(in, "AT2F"), QByteArray("55224.4"));
        QCOMPARE(run(in, "AT1A0"), QByteArray("OK"));
        QCOMPARE(run(in, "AT1B65535"), QByteArray("OK"));
        QCOMPARE(run(in, "AT1C13803.3185072187"), QByteArray("OK"));
        QCOMPARE(run(in, "AT1C"), QByteArray("13803.3185072187"));
        for (const QByteArray bad : {"AT1A-0.5", "AT1A65535.01", "AT1Aabc", "AT3A1", "AT1G1"})
            QCOMPARE(run(in, bad), QByteArray("?"));
        // Still the 0 stored at the start of the slot. Unlike direct driving, a calibration point
        // takes nothing below 0.
        QCOMPARE(run(in, "AT1A"), QByteArray("0"));
    }
};

VRK_TEST_CLASS(TestAnalog)
#include "tst_analog.moc"

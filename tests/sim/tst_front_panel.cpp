// The front panel over the line: keys, the shunt signal, the display that
// follows them, and the calibration warning, which the Reset key takes off.
#include "tests/support/registry.h"

#include "sim/front_panel.h"
#include "sim/instrument.h"

class TestFrontPanel : public QObject {
    Q_OBJECT

    static QByteArray run(sim::Instrument& in, const QByteArray& command) {
        const sim::Reply r = in.execute(command, 0);
        return r.silent ? QByteArray("<silent>") : r.text;
    }

private slots:
    void keys_answer_ok() {
        sim::Instrument in;
        for (const QByteArray k : {"KYA", "KYD", "KYE", "KYF", "KYN"})
            QCOMPARE(run(in, k), QByteArray("OK"));
        QCOMPARE(run(in, "KYO"), QByteArray("?")); // past the last key
        QCOMPARE(run(in, "KYD1"), QByteArray("?"));
        QCOMPARE(run(in, "KY"), QByteArray("?"));
    }

    void reset_takes_the_calibration_warning_off() {
        sim::Instrument in;
        QCOMPARE(run(in, "L1"), sim::resting_display_line(1));
        sim::show_bad_calibration(in, 2);
        QCOMPARE(run(in, "L1"), QByteArray("Bad CH Calib 2"));
        // Other keys leave it.
        QCOMPARE(run(in, "KYD"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("Bad CH Calib 2"));
        QCOMPARE(run(in, "ASB"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("Bad CH Calib 2"));
        QCOMPARE(run(in, "KYF"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), sim::resting_display_line(1));
        QCOMPARE(run(in, "L2"), QByteArray("Shunt +CAL"));
        // The lines stay read-only.
        QCOMPARE(run(in, "L1Bad CH Calib 1"), QByteArray("?"));
    }

    void the_display_follows_the_keys() {
        sim::Instrument in;
        QCOMPARE(run(in, "L1"), QByteArray("CH1    21.5 \x01"
                                           "C"));
        QCOMPARE(run(in, "L2"), QByteArray("Max    23.0 \x01"
                                           "C"));
        QCOMPARE(run(in, "KYB"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("CH2   412.0 mm\x06"));
        QCOMPARE(run(in, "KYB"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("CH3   0.750 m\x07"));
        QCOMPARE(run(in, "L2"), QByteArray("Gain    x10\x03"));
        // The menu: Up from the first item wraps to the last; View does nothing there.
        QCOMPARE(run(in, "KYA"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("MENU"));
        QCOMPARE(run(in, "L2"), QByteArray("\x04 Filter \x05"));
        run(in, "KYJ");
        QCOMPARE(run(in, "L2"), QByteArray("\x04 Units \x05"));
        run(in, "KYH");
        run(in, "KYH");
        run(in, "KYB");
        QCOMPARE(run(in, "L2"), QByteArray("\x04 Display \x05"));
        run(in, "KYG");
        QCOMPARE(run(in, "L1"), QByteArray("CH3   0.750 m\x07"));
        // The shunt signal on the second line while it is on.
        QCOMPARE(run(in, "ASC"), QByteArray("OK"));
        QCOMPARE(run(in, "AS"), QByteArray("C"));
        QCOMPARE(run(in, "L2"), QByteArray("Shunt -CAL"));
        QCOMPARE(run(in, "ASA"), QByteArray("OK"));
        QCOMPARE(run(in, "L2"), QByteArray("Gain    x10\x03"));
        QCOMPARE(run(in, "ASD"), QByteArray("?"));
        QCOMPARE(run(in, "AS"), QByteArray("A"));
    }
};

VRK_TEST_CLASS(TestFrontPanel)
#include "tst_front_panel.moc"

// The front panel over the line: keys and the calibration warning on the
// display, which the Reset key takes off.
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
        QCOMPARE(run(in, "L1"), QByteArray("CH1      0.0 lb"));
        sim::show_bad_calibration(in, 2);
        QCOMPARE(run(in, "L1"), QByteArray("Bad CH Calib 2"));
        // Other keys leave it.
        QCOMPARE(run(in, "KYD"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("Bad CH Calib 2"));
        QCOMPARE(run(in, "KYF"), QByteArray("OK"));
        QCOMPARE(run(in, "L1"), QByteArray("CH1      0.0 lb"));
        QCOMPARE(run(in, "L2"), QByteArray("CH2      0.0 lb"));
        // The lines stay read-only.
        QCOMPARE(run(in, "L1Bad CH Calib 1"), QByteArray("?"));
    }
};

VRK_TEST_CLASS(TestFrontPanel)
#include "tst_front_panel.moc"

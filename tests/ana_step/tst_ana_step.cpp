// The stepper's levels, counts and captions as tables.
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "utilities/ana_step/ana_step.h"

using ana_step::OutputCalibration;
// Lets QVariant hold the struct, which the "points" column of counts_data() needs. The macro has
// to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(ana_step::OutputCalibration)

namespace {

// Points A..F: -10 V, 0 V, +10 V, 4 mA, 12 mA, 20 mA.
OutputCalibration volts_output(double a, double b, double c) {
    // The three milliampere points stay 0, so a calculation that took the wrong half of the table
    // would show up as wrong counts.
    return OutputCalibration{0, {a, b, c, 0, 0, 0}};
}
OutputCalibration milliamps_output(double d, double e, double f, int mode = 1) {
    return OutputCalibration{mode, {0, 0, 0, d, e, f}};
}

} // namespace

class TestAnaStep : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, even one that stopped at a failed comparison, so a comma format cannot
    // leak into the next one.
    void cleanup() { tolz::set_number_separators({}); }

    // Thirty-one levels run from the top down: volts are 15 - n and milliamperes 24 - 0.8 n. Level
    // 10 is thus 5 V or 16 mA.
    void levels() {
        QCOMPARE(ana_step::level_volts(0), 15.0);
        QCOMPARE(ana_step::level_volts(15), 0.0);
        QCOMPARE(ana_step::level_volts(30), -15.0);
        QCOMPARE(ana_step::level_milliamps(0), 24.0);
        QCOMPARE(ana_step::level_milliamps(15), 12.0);
        QCOMPARE(ana_step::level_milliamps(25), 4.0);
        QCOMPARE(ana_step::level_milliamps(30), 0.0);
        QCOMPARE(ana_step::level_milliamps(10), 16.0);
    }

    void counts_data() {
        QTest::addColumn<int>("output");
        QTest::addColumn<OutputCalibration>("points");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("command");
        // 20000 counts for 10 V on either side of zero is 2000 counts a volt: +15 V is 30000 + 15
        // x 2000 = 60000, and -15 V lands on 0.
        const OutputCalibration v = volts_output(10000, 30000, 50000);
        QTest::newRow("+15 V") << 1 << v << 0 << "AOA60000.0";
        QTest::newRow("+10 V") << 1 << v << 5 << "AOA50000.0";
        QTest::newRow("0 V") << 1 << v << 15 << "AOA30000.0";
        QTest::newRow("-5 V") << 1 << v << 20 << "AOA20000.0";
        QTest::newRow("-15 V held at 0") << 1 << v << 30 << "AOA0.0";
        // Here the upper side has 3000 counts a volt, so +15 V would need 30000 + 45000 = 75000,
        // more than 16 bits hold.
        QTest::newRow("75000 held at 65535")
            << 1 << volts_output(10000, 30000, 60000) << 0 << "AOA65535.0";
        // 16000 counts for 8 mA is 2000 a milliampere, counted from 12 mA: 24 mA is 36000 + 24000,
        // and 0 mA is 36000 - 24000.
        const OutputCalibration m = milliamps_output(20000, 36000, 52000);
        QTest::newRow("24 mA") << 2 << m << 0 << "AOB60000.0";
        QTest::newRow("4 mA") << 2 << m << 25 << "AOB20000.0";
        QTest::newRow("0 mA") << 2 << m << 30 << "AOB12000.0";
        QTest::newRow("16 mA") << 2 << m << 10 << "AOB44000.0";
        // Any mode other than 0 is milliamperes; slopes differ on each side.
        QTest::newRow("mode 2, 20 mA")
            << 2 << milliamps_output(20000, 36000, 56000, 2) << 5 << "AOB56000.0";
        // Below 12 mA the slope is 2000 counts a milliampere, giving 36000 - 4 x 2000 = 28000;
        // above it the slope is 2500.
        QTest::newRow("mode 2, 8 mA")
            << 2 << milliamps_output(20000, 36000, 56000, 2) << 20 << "AOB28000.0";
        QTest::newRow("nominal 0 V")
            << 1 << volts_output(11673.5, 32971.6, 54269.8) << 15 << "AOA32971.6";
        // Level 14 is 1 V: (54269.8 - 32971.6) / 10 = 2129.82 is added to 32971.6, and 35101.42 is
        // sent with one decimal.
        QTest::newRow("fraction") << 1 << volts_output(11673.5, 32971.6, 54269.8) << 14
                                  << "AOA35101.4";
        // An uncalibrated output has a slope of 0, so even the top level gives 0.
        QTest::newRow("all points 0") << 1 << volts_output(0, 0, 0) << 0 << "AOA0.0";
    }
    void counts() {
        QFETCH(int, output);
        QFETCH(OutputCalibration, points);
        QFETCH(int, level);
        QFETCH(QString, command);
        // Checks the calculation and the formatting in one go, through the text that would go to
        // the instrument.
        QCOMPARE(ana_step::drive_command(output, ana_step::level_counts(level, points)), command);
    }

    // Only the display may follow the user's number format. A comma in a command would change what
    // is sent, so drive_command is held to the point.
    void wire_numbers_use_a_point_whatever_the_format() {
        tolz::set_number_separators(
            {QStringLiteral(","), QStringLiteral(";"), QStringLiteral(".")});
        QCOMPARE(ana_step::drive_command(1, 32971.6), QString("AOA32971.6"));
        QCOMPARE(ana_step::drive_command(2, 65535), QString("AOB65535.0"));
        // What the user reads follows the format.
        QCOMPARE(ana_step::level_caption(18, 0, 1), QString("-3,00V and 9,60mA"));
        QCOMPARE(ana_step::calibration_line(1, 0, 11673.5), QString("AT1A11673,5"));
    }

    void captions_data() {
        QTest::addColumn<int>("mode1");
        QTest::addColumn<int>("mode2");
        // Level 18 is in the list for its fraction and sign: 24 - 18 x 0.8 = 9.6 mA, and 15 - 18 =
        // -3 V.
        QTest::addColumn<QStringList>("some"); // levels 0, 10, 15, 18, 30
        QTest::newRow("both volts")
            << 0 << 0 << QStringList{"15.00V", "5.00V", "0.00V", "-3.00V", "-15.00V"};
        QTest::newRow("both milliamps")
            << 1 << 1 << QStringList{"24.00mA", "16.00mA", "12.00mA", "9.60mA", "0.00mA"};
        QTest::newRow("volts and milliamps")
            << 0 << 1
            << QStringList{"15.00V and 24.00mA", "5.00V and 16.00mA", "0.00V and 12.00mA",
                           "-3.00V and 9.60mA", "-15.00V and 0.00mA"};
        // Output 1 is named first whichever kind it is; the order follows the outputs, not the
        // units.
        QTest::newRow("milliamps and volts")
            << 1 << 0
            << QStringList{"24.00mA and 15.00V", "16.00mA and 5.00V", "12.00mA and 0.00V",
                           "9.60mA and -3.00V", "0.00mA and -15.00V"};
        // Mode numbers that differ, both milliamperes.
        QTest::newRow("modes 1 and 2")
            << 1 << 2
            << QStringList{"24.00mA and 24.00mA", "16.00mA and 16.00mA", "12.00mA and 12.00mA",
                           "9.60mA and 9.60mA", "0.00mA and 0.00mA"};
    }
    void captions() {
        QFETCH(int, mode1);
        QFETCH(int, mode2);
        QFETCH(QStringList, some);
        QStringList got;
        // These levels must match the order of the "some" column, entry by entry.
        for (int b : {0, 10, 15, 18, 30})
            got << ana_step::level_caption(b, mode1, mode2);
        QCOMPARE(got, some);
    }

    // The second argument counts the points from 0, so 0 is A, 3 is D and 5 is F. A value of 0
    // still gets its decimal.
    void calibration_lines() {
        QCOMPARE(ana_step::calibration_line(1, 0, 11673.5), QString("AT1A11673.5"));
        QCOMPARE(ana_step::calibration_line(2, 5, 55224.4), QString("AT2F55224.4"));
        QCOMPARE(ana_step::calibration_line(2, 3, 0), QString("AT2D0.0"));
    }
};

VRK_TEST_CLASS(TestAnaStep)
#include "tst_ana_step.moc"

/*
 * Checks the text and number helpers behind the instrument link: cleaning a command line before it
 * is sent, building channel captions, reading the version from an identity reply, and choosing a
 * display step for a full scale. The functions are called directly with fixed inputs, so no port,
 * simulator or stored setting is involved. Filtering and identity use data tables; the other two
 * list their cases in place.
 */
#include "tests/support/registry.h"

#include "link/zorp_words.h"

#include <limits>

using namespace modelzorp;

class TestZorpWords : public QObject {
    Q_OBJECT
private slots:
    void filtering_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("bang dropped") << "SP!A"
                                      << "SPA";
        // The first tab, between name and value, is removed without leaving a blank; ordinary
        // blanks stay.
        QTest::newRow("tab joins") << "AB\tx y"
                                   << "ABx y";
        // Later tabs and the trailing remark are not cut off here: only the first tab of the line
        // goes.
        QTest::newRow("data line") << "FS1\t10000\t\t;; Full scale"
                                   << "FS110000\t\t;; Full scale";
        QTest::newRow("patterns") << "SP[SP\\SP]SP^SP_SP`"
                                  << "SP[SP\\SP]SP^SP_SP`";
        QTest::newRow("symbols") << "#@&.%^-+/*_ ok"
                                 << "#@&.%^-+/*_ ok";
        // Line ends inside the text are dropped, so they cannot split one command into two.
        QTest::newRow("control chars") << "FS1\n2\r"
                                       << "FS12";
        // A character beyond ASCII is dropped, not replaced by a substitute.
        QTest::newRow("latin1 dropped") << QString("UN1\u00b5") << "UN1";
        QTest::newRow("second tab kept") << "A\tB\tC"
                                         << "AB\tC";
    }
    void filtering() {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(filter_command(text), sent);
    }

    void captions() {
        QCOMPARE(channel_caption_for("Settings", 2, "DCSB"),
                 QString("Settings CH2: DC Strain Gage Amplifier (Model DCSB)"));
        // A calculated channel has no module, so the caption leaves out the "(Model ...)" part; an
        // unknown id does the same.
        QCOMPARE(channel_caption_for("X", 1, "CALC"), QString("X CH1: Calculation"));
        QCOMPARE(channel_caption_for("X", 3, "NONE"), QString("X CH3: Unknown Model Id"));
        QCOMPARE(channel_caption_for("X", 1, "UDCA"),
                 QString("X CH1: Up/Down Counter Module (Model UDCA)"));
        QCOMPARE(module_description("DCIA"), QString("DC Current Amplifier"));
        QCOMPARE(module_description("CTUA"), QString("Frequency Input Module"));
        // An x as the last letter still finds the description.
        QCOMPARE(module_description("ACUx"), QString("AC Strain Gage Amplifier"));
        QCOMPARE(module_description("DCVA"), QString("DC Voltage Amplifier"));
        // The channel number goes in after the second character: "IA" + "1" + "A0003". Channel 0
        // is written like any other, so "FS" becomes "FS0".
        QCOMPARE(insert_channel("IAA0003", 1), QString("IA1A0003"));
        QCOMPARE(insert_channel("FS", 0), QString("FS0"));
    }

    // Each row expects either an empty error with a version, or an error with an empty version.
    // The error texts are compared in full, line breaks included.
    void identity_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("version");
        QTest::newRow("good") << "Model 1200+ v1.32"
                              << ""
                              << "1.32";
        // The blank before the 'v' is optional, and a trailing blank is trimmed from the version.
        QTest::newRow("no blank") << "Model 1200+v0.80 "
                                  << ""
                                  << "0.80";
        // Two blanks after the '+' are one too many: the 'v' is accepted directly after it or
        // after a single blank, as the next row shows.
        QTest::newRow("no digits")
            << "Model +  v0.66xyz"
            << "Bad Version String:Model +  v0.66xyz\r\n   'v' not found after '+'"
            << "";
        // Digits before the '+' are not required, and text after the number stays part of the
        // version.
        QTest::newRow("no model digits") << "Model + v0.66 abc"
                                         << ""
                                         << "0.66 abc";
        // An empty reply gets its own message about power and cables, not the length error.
        QTest::newRow("empty") << ""
                               << "No reply from Zor+.\r\nCheck power, serial cables,\r\n   and "
                                  "Comm options on the Zor+"
                               << "";
        // Fourteen characters are refused for their length alone, although a '+' and a 'v' are
        // present. The last row has fifteen and gets as far as the search for the '+'.
        QTest::newRow("14 chars") << "Model 1200+ v1"
                                  << "Bad Version String Length (14) for a Zor+"
                                  << "";
        QTest::newRow("no plus") << "Model 1200 v1.32"
                                 << "Bad Version String:Model 1200 v1.32\r\n   A Zor and not a "
                                    "Zor+?\r\n   This software only works with Zor+ displays"
                                 << "";
        QTest::newRow("no v")
            << "Model 1200+ x1.32"
            << "Bad Version String:Model 1200+ x1.32\r\n   'v' not found after '+'"
            << "";
        QTest::newRow("not numeric") << "Model 1200+ vabcd"
                                     << "Bad Version String:Model 1200+ vabcd\r\n   Version Number "
                                        "not found"
                                     << "";
        QTest::newRow("all digits") << "Model 123456789"
                                    << "Bad Version String:Model 123456789\r\n   A Zor and not a "
                                       "Zor+?\r\n   This software only works with Zor+ displays"
                                    << "";
    }
    void identity() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(QString, version);
        // Starts with leftover text so that a failing reply must clear the version, not merely
        // leave it untouched.
        QString v = "stale";
        QCOMPARE(identity_error(reply, v), error);
        QCOMPARE(v, version);
    }

    void resolution_steps() {
        // A full scale of zero gives no magnitude to work from, so the step comes from the digits
        // alone: 5 digits give 1e-6 and, in the loop below, 3 digits give 1e-4. The step count has
        // no effect.
        QCOMPARE(resolution_step(0, 3, 5), 1e-6);
        // A full scale that is no finite number steps by the last digit too.
        const double inf = std::numeric_limits<double>::infinity();
        // Infinity in single precision, widened to double, must be caught like the double one.
        const double single_inf = double(std::numeric_limits<float>::infinity());
        for (const double v : {inf, -inf, single_inf, std::numeric_limits<double>::quiet_NaN()})
            for (const Integer steps : {Integer(0), Integer(2), Integer(8)})
                QCOMPARE(resolution_step(v, steps, 3), 1e-4);
        QCOMPARE(resolution_step(1000, 0, 3), 1.0);
        // 0.37 over 10^3 is 3.7e-4, which goes up to the next value of the 1-2-5 series, 5e-4. Two
        // steps further, past 1e-3, the next line expects 2e-3.
        QCOMPARE(resolution_step(0.37, 0, 3), 5e-4);
        QVERIFY(qFuzzyCompare(resolution_step(0.37, 2, 3), 2e-3));
        // Step count 8 lies past the eight choices 0 to 7 tested below. The base step here is 500
        // / 10^2 = 5, and the result is a tenth of it.
        QCOMPARE(resolution_step(500, 8, 2), 0.5);
        // Step counts 0 to 7 climb the 1-2-5 series from 10000 / 10^5 = 0.1. The comparison is
        // relative, since values such as 0.1 are not exact in binary.
        const double expected[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20};
        for (int s = 0; s < 8; ++s)
            QVERIFY2(qFuzzyCompare(resolution_step(10000, Integer(s), 5), expected[s]),
                     qPrintable(QString::number(s)));
        // With no decimals 7.5 is rounded up to the next series value, 10, so the step may exceed
        // the full scale.
        QCOMPARE(resolution_step(7.5, 0, 0), 10.0);
    }
};

VRK_TEST_CLASS(TestZorpWords)
#include "tst_zorp_words.moc"

// The pure rules of data saving: the header lines of every mode, with and
// without a comment; automatic names; the pacing of real-time rows against
// a clock the test moves; the IM2 gate over a sequence of readings; the
// save options the dialog stored winning over the port's; the tool tips.
#include "tests/support/registry.h"

#include "mainwin/saving_rules.h"

#include <QSet>
#include <QTest>

namespace saving = mainwin::saving;

// Checks the saving rules by feeding them fixed values and comparing the results exactly. Times,
// existing file names and IM2 words all come from the tests, so no clock, disk or device takes
// part. The header, name, option and tool-tip tests call functions whose result depends on their
// arguments, while Pacing and Im2Gate carry state from call to call, so the order of calls in
// those tests is part of what is tested. Qt Test runs a slot ending in _data first and then its
// partner once per row.
class TestSavingRules : public QObject {
    Q_OBJECT

    static saving::HeaderFacts facts() {
        saving::HeaderFacts f;
        f.program = QStringLiteral("vrk-mzorplus");
        f.identity_reply = QStringLiteral("Model 1200+ v1.32");
        f.start_stamp = QStringLiteral("2024-03-05T14:07:09");
        // The micro sign is built from its code point, so the text does not depend on the encoding
        // of the source file. The order of the units fixes the channel: the third must come out as
        // CHN3.
        f.units = {QStringLiteral("lbf"), QStringLiteral("V"), QString(QChar(0xB5)) + u'A'};
        return f;
    }

private slots:
    void header_lines_data() {
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("im2");
        QTest::addColumn<QString>("mode");
        QTest::newRow("real-time") << false << false << "Real-Time Saved Data";
        QTest::newRow("real-time IM2")
            << false << true << "Real-Time Saved Data while IM2 equals 1";
        QTest::newRow("event") << true << false << "Event Saved Data";
        QTest::newRow("event IM2") << true << true << "Event Saved Data when IM2 is set to 1";
    }
    void header_lines() {
        QFETCH(bool, event);
        QFETCH(bool, im2);
        QFETCH(QString, mode);
        saving::HeaderFacts f = facts();
        f.event_save = event;
        f.logic_io_save = im2;
        const QStringList tail = {
            QStringLiteral("# Data saved via vrk-mzorplus"),
            QStringLiteral("# ") + mode,
            QStringLiteral("# Model 1200+ v1.32"),
            QStringLiteral("# Start Time:2024-03-05T14:07:09"),
            QStringLiteral("# Time(s),CHN1(lbf),CHN2(V),CHN3(") + QChar(0xB5) +
                QStringLiteral("A)"),
        };
        // With no comment set there must be no line for it at all, not a bare "# ". The second
        // comparison reuses the same tail, which proves that a comment only adds one line in
        // front.
        QCOMPARE(saving::header_lines(f), tail);
        f.comment = QStringLiteral("Bench 4, load cell B");
        QCOMPARE(saving::header_lines(f), QStringList{"# Bench 4, load cell B"} + tail);
    }

    void rows() {
        QCOMPARE(saving::row_text("16.0000", "1.5", "-2.25", "Overload"),
                 QStringLiteral("16.0000,1.5,-2.25,Overload"));
    }

    void automatic_names() {
        // Number 1 is free between 0 and 2, so the lowest free number is taken rather than one
        // past the highest. Once 1 is added, the next is 3. The lambda holds the set by reference,
        // so later calls see the insertion.
        QSet<QString> present = {"/d/MZorPlus.0.csv", "/d/MZorPlus.2.csv"};
        const auto exists = [&](const QString& p) { return present.contains(p); };
        QCOMPARE(saving::automatic_name("/d", "MZorPlus", exists),
                 QStringLiteral("/d/MZorPlus.1.csv"));
        present << "/d/MZorPlus.1.csv";
        QCOMPARE(saving::automatic_name("/d", "MZorPlus", exists),
                 QStringLiteral("/d/MZorPlus.3.csv"));
        // Numbering is separate for each base name: the MZorPlus files do not keep Run from
        // starting at 0.
        QCOMPARE(saving::automatic_name("/d", "Run", exists), QStringLiteral("/d/Run.0.csv"));
    }

    void pacing_one_row_a_period() {
        // "Save Rate" 1 with a sample every 100 ms: the first sample after
        // Save gives a row, then about one a second.
        saving::Pacing p;
        p.period_ms = 1000;
        // This inactive call at 1000 ms sets the phase of the schedule, so the row at 1100 is
        // followed by one at 2000, not 2100.
        QVERIFY(!p.take(1000, false, false));
        QList<double> rows;
        for (double t = 1100; t <= 5050; t += 100)
            if (p.take(t, true, false)) rows << t;
        QCOMPARE(rows, (QList<double>{1100, 2000, 3000, 4000, 5000}));
        // Late samples do not bring a burst of rows to catch up.
        QVERIFY(!p.take(5500, true, false));
        QVERIFY(p.take(9000, true, false));
        QVERIFY(!p.take(9100, true, false));
        QVERIFY(!p.take(9999, true, false));
        QVERIFY(p.take(10000, true, false));
        // Inactive, the next row is due at once on resuming.
        QVERIFY(!p.take(10100, false, false));
        // After the row at 10000 the next would have had to wait until 11000. The inactive call in
        // between drops that wait, even at the same clock time.
        QVERIFY(p.take(10100, true, false));
    }

    void pacing_rate_0_and_event_mode() {
        saving::Pacing p;
        p.period_ms = 0;
        p.take(0, false, false);
        // Every sample, even several in one millisecond.
        for (int i = 0; i < 5; ++i)
            QVERIFY(p.take(7, true, false));
        // Event rows are due whatever the period.
        saving::Pacing e;
        // With a minute between rows, the call at 2 ms would be refused if the event flag did not
        // override the period.
        e.period_ms = 60000;
        e.take(0, false, true);
        QVERIFY(e.take(1, true, true));
        QVERIFY(e.take(2, true, true));
    }

    void im2_gate_data() {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QList<bool>>("active");
        QTest::addColumn<QList<bool>>("then");
        QTest::addColumn<QList<bool>>("new_file");
        // IM2 readings 0, 1, 1, 0, 1.
        QTest::newRow("real-time") << false << QList<bool>{false, true, true, false, true}
                                   << QList<bool>{false, true, true, false, true}
                                   << QList<bool>{true, true, false, false, true};
        // For events only a change from 0 to 1 is active: the second of two 1 readings gives
        // false, and the last reading gives true again. In real time active follows the reading
        // itself, and new_file is also true on the very first step, although that reading is 0.
        QTest::newRow("event") << true << QList<bool>{false, true, false, false, true}
                               << QList<bool>{false, false, false, false, false}
                               << QList<bool>{false, false, false, false, false};
    }
    void im2_gate() {
        QFETCH(bool, event);
        QFETCH(QList<bool>, active);
        QFETCH(QList<bool>, then);
        QFETCH(QList<bool>, new_file);
        // One gate serves all five steps, because a result depends on the reading before it.
        saving::Im2Gate g;
        // The expected readings follow bit 0x0080 alone: 0x00FF has it among others, 0x7F7F has
        // the other low bits but not this one, and 0xF080 has it beside high bits.
        const Integer words[] = {0x0000, 0x0080, 0x00FF, 0x7F7F, Integer(0xF080)};
        for (int i = 0; i < 5; ++i) {
            const saving::Im2Gate::Step s = g.step(words[i], event);
            QCOMPARE(s.active, active[i]);
            QCOMPARE(s.then, then[i]);
            QCOMPARE(s.new_file, new_file[i]);
        }
    }

    void dialog_options_win() {
        saving::SaveOptions port;
        port.event_save = true;
        port.save_rate_s = 2;
        port.base_name = QStringLiteral("PortName");
        // The dialog stored nothing: the port's values.
        saving::SaveOptions o = saving::merge_options(port, {});
        QVERIFY(o.event_save);
        QCOMPARE(o.save_rate_s, 2.0);
        QCOMPARE(o.base_name, QStringLiteral("PortName"));
        saving::DialogOptions d;
        // False is a stored value here, not a missing one, so it must replace the port's true.
        d.event_save = false;
        d.logic_io_save = true;
        d.save_rate_s = 0.5;
        d.specify_file_name = true;
        d.base_name = QStringLiteral("Bench");
        o = saving::merge_options(port, d);
        QVERIFY(!o.event_save);
        QVERIFY(o.logic_io_save);
        QVERIFY(o.specify_file_name);
        QCOMPARE(o.save_rate_s, 0.5);
        QCOMPARE(o.base_name, QStringLiteral("Bench"));
        // An empty name counts as not stored, so the port's name comes back although the dialog's
        // other values are still set.
        d.base_name = QString();
        QCOMPARE(saving::merge_options(port, d).base_name, QStringLiteral("PortName"));
    }

    void tool_tips() {
        saving::SaveOptions o;
        o.save_rate_s = 0.25;
        const QString path = QStringLiteral("/d/MZorPlus.0.csv");
        QCOMPARE(saving::prepared_tool_tip(o, path),
                 QStringLiteral("Save data to file /d/MZorPlus.0.csv at 0.25 Sec/Sample"));
        o.specify_file_name = true;
        QCOMPARE(saving::prepared_tool_tip(o, path),
                 QStringLiteral("Save data to specified file at 0.25 Sec/Sample"));
        // The flags pile up on the same object, which shows their precedence: event save outranks
        // the specified file name, and logic_io_save below outranks both.
        o.event_save = true;
        QCOMPARE(saving::prepared_tool_tip(o, path),
                 QStringLiteral("Event save data to file /d/MZorPlus.0.csv"));
        o.logic_io_save = true;
        o.save_rate_s = 0;
        QCOMPARE(saving::prepared_tool_tip(o, path),
                 QStringLiteral("Save data to /d/MZorPlus.0.csv at 0 Sec/Sample if and only if "
                                "Internal Matrix 2 is on"));
        QCOMPARE(saving::stop_tool_tip(path),
                 QStringLiteral("Stop Saving data to file /d/MZorPlus.0.csv"));
        QCOMPARE(saving::start_tool_tip(path),
                 QStringLiteral("Save data to file /d/MZorPlus.0.csv"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file; it
// must come after the class.
VRK_TEST_CLASS(TestSavingRules)
#include "tst_saving_rules.moc"

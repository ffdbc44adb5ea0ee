// The amplifier calibration dialog against the simulator: the type list and
// the flag word, the step sequences behind the wait window, the reports, the
// leave check with its restore, the edit lock.
#include "tests/dialogs/calibration_fixture.h"
#include "tests/dialogs/dialog_test.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/acua_texts.h"
#include "dialogs/frm_acua.h"
#include "dialogs/register_dialogs.h"
#include "link/wait.h"
#include "mainwin/main_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <map>
#include <memory>

using vrk::test::CalibrationChannel;
using vrk::test::press_and_release;
using vrk::test::ScriptedPrompter;
using vrk::test::sets_among;
using vrk::test::TestServices;

namespace {

using vrk::test::items;
using vrk::test::selected;

// What the dialog sends to channel 1 while it is being constructed, in this order. A write of the
// type word follows, so tests append "CF1" plus the word. A zero constant that needs correcting
// puts one more write between the first CC1A and CF1.
const QByteArrayList kOpening = {"CC1A", "CF1",  "@B1",  "FS1",  "CC1A", "CC1B",
                                 "CC1C", "CC1D", "CC1E", "CC1F", "UN1"};

const QString kCrLf = QStringLiteral("\r\n");

// The prompt of the last box, and its style.
QString last_prompt(const ScriptedPrompter& p) {
    // Before any box has come up the answer is "", so a comparison fails with a readable text
    // instead of back() being called on an empty list.
    return p.gmbs.empty() ? QString() : p.gmbs.back().prompt;
}

// The elapsed text cut off, for comparing the rest.
QString without_elapsed(const QString& text) {
    // The time differs from run to run, so the cut is made at the line break in front of it. A
    // text without an elapsed line comes back whole.
    const qsizetype at = text.indexOf(QStringLiteral("\r\nElapsed Time:"));
    return at < 0 ? text : text.left(at);
}

} // namespace

// The instrument has to be connected before a frm_acua is made, because its constructor already
// talks to it. A prompter that must answer a box has to exist, with its answer queued, before the
// step that opens the box: the click or constructor returns only after the box is answered. Calls
// of ch.take() split the command log, so that a comparison sees just the commands since the
// previous one.
class TestFrmAcua : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // This raises a box of its own and answers it with a prompter of its own, so it comes
        // before the catch-all prompter is installed.
        vrk::test::set_menus_locked(false);
        vrk::test::set_tech_mode(QStringLiteral("none"));
        // A test's own prompter is made later and answers first; what ends up here is a question
        // the test did not foresee.
        unexpected_ = std::make_unique<ScriptedPrompter>();
    }
    void cleanup() {
        // Checked while the prompter still exists, since the reset below discards its record.
        VERIFY_PROMPTER_DONE(*unexpected_);
        unexpected_.reset();
    }

    // The first two hex digits of the CF word choose the row of the list: 03000012 selects row 3
    // and 04ABCDEF row 4. The other six digits have no part in the choice and must survive it. The
    // list itself depends on the module: four entries for ACUA and DCVA, six for DCSB.
    void the_type_list_and_the_flag_word() {
        // 5000 is the full scale of 10000 times the stored constant 0.5. The mV/V case shows that
        // constant, 0.5, directly.
        struct Case {
            QByteArray type, cf;
            int selected, entries;
            QString button0, positive_row, value_unit, positive_text;
            bool negative_row, button1, button2;
        } cases[] = {
            {"ACUA", "03000012", 3, 4, "Zero Calibration", "Positive Load Value", "lb", "5000",
             false, true, false},
            {"ACUA", "02000000", 2, 4, "Zero Calibration", "Positive Load Value", "lb", "5000",
             true, true, true},
            {"DCSB", "00000000", 0, 6, "Shunt Calibration", "Positive CAL Value", "lb", "5000",
             true, false, false},
            // mV/V: the values are shown as stored, not times the full scale.
            {"DCSB", "04ABCDEF", 4, 6, "Calibration", "mV/V at Positive FS", "mV/V", "0.5", true,
             false, false},
            {"DCVA", "01000000", 1, 4, "Remote Calibration", "Positive CAL Value", "V", "5000",
             false, false, false},
        };
        for (const Case& c : cases) {
            // The type word is stored before the dialog exists, since the constructor reads it
            // once to pick the row.
            CalibrationChannel ch(1, c.type, {{"CF1", c.cf}});
            frm_acua d;
            // Opening is all reads except for the last command, which writes the type word back
            // with the digits it was read with.
            QCOMPARE(ch.take(), kOpening + QByteArrayList{"CF1" + c.cf});
            QCOMPARE(d.ls_list->count(), c.entries);
            QCOMPARE(selected(d.ls_list), c.selected);
            QCOMPARE(d.btn_acua_cal[0]->text(), c.button0);
            QCOMPARE(d.lb_value[frm_acua::kPositiveRow]->text(), c.positive_row);
            QCOMPARE(d.lb_unit[frm_acua::kPositiveRow]->text(), c.value_unit);
            QCOMPARE(d.lb_unit[frm_acua::kFullScaleRow]->text(), c.type == "DCVA" ? "V" : "lb");
            QCOMPARE(d.txt_value[frm_acua::kFullScaleRow]->text(), QString("10000"));
            QCOMPARE(d.txt_value[frm_acua::kPositiveRow]->text(), c.positive_text);
            QCOMPARE(!d.txt_value[frm_acua::kNegativeRow]->isHidden(), c.negative_row);
            QVERIFY(d.txt_value[frm_acua::kZeroRow]->isHidden());
            QCOMPARE(!d.btn_acua_cal[1]->isHidden(), c.button1);
            QCOMPARE(!d.btn_acua_cal[2]->isHidden(), c.button2);
            QVERIFY(d.btn_acua_cal[0]->isEnabled());
            QCOMPARE(d.pending_steps(), 0);
            if (c.cf == "04ABCDEF") {
                // A full scale edit leaves mV/V values as they are.
                d.txt_value[frm_acua::kFullScaleRow]->setText("20000");
                QCOMPARE(d.txt_value[frm_acua::kPositiveRow]->text(), QString("0.5"));
            }
            // Nothing was edited and no step is owed, so leaving asks no question and sends no
            // command. The edited full scale of the mV/V case does not change that.
            d.btn_exit->click();
            QVERIFY(d.closed());
            QCOMPARE(ch.take(), QByteArrayList());
        }
        {
            // 0B differs from 03 by one extra bit in the top byte. That bit does not count for the
            // row, so row 3 is selected, but it is part of the word that has to be kept.
            CalibrationChannel ch(1, "ACUA", {{"CF1", "0B000012"}});
            frm_acua d;
            QCOMPARE(d.windowTitle(),
                     QString("Calibrate CH1: AC Strain Gage Amplifier (Model ACUA)"));
            QCOMPARE(items(d.ls_list),
                     (QStringList{"Shunt-Pos/Neg Calibration", "Shunt-Positive Calibration",
                                  "Load-Pos/Neg Calibration", "Load-Positive Calibration"}));
            QCOMPARE(selected(d.ls_list), 3);
            // Opening writes the word as it was; choosing a type keeps bits 0-23 only.
            QCOMPARE(ch.value("CF1"), QByteArray("0B000012"));
            ch.take();
            vrk::test::pick_row(d.ls_list, 0);
            // The whole top byte is replaced: row 0 turns 0B000012 into 00 followed by 000012.
            QCOMPARE(ch.take(), (QByteArrayList{"UN1", "CF100000012"}));
            // Choosing another type makes the earlier calibration void, so the zero and positive
            // steps are owed until they are run.
            QCOMPARE(d.pending_steps(), frm_acua::kZeroStep | frm_acua::kPositiveStep);
            QVERIFY(!d.btn_acua_cal[1]->isVisible());
            QCOMPARE(d.btn_acua_cal[0]->text(), QString("Shunt Calibration"));
            // Going back to row 3 does not undo the change. The word becomes 03000012, without the
            // extra bit, and it takes the restore on the way out to bring 0B000012 back.
            vrk::test::pick_row(d.ls_list, 3);
            QCOMPARE(ch.value("CF1"), QByteArray("03000012"));
            ScriptedPrompter p;
            // An answer is the position of the button in the box's list, counted from 0: in
            // "Yes|?!No" 0 is Yes and 1 is No, in "OK|Cancel" 1 is Cancel.
            p.gmb_answers.push_back(1); // No: stay
            d.btn_exit->click();
            QVERIFY(!d.closed());
            p.gmb_answers.push_back(0); // Yes: the word as read comes back
            d.btn_exit->click();
            QVERIFY(d.closed());
            QCOMPARE(ch.value("CF1"), QByteArray("0B000012"));
            VERIFY_PROMPTER_DONE(p);
        }
        // A type the module does not offer: nothing selected, nothing to run,
        // the word kept.
        CalibrationChannel ch(2, "ACUA", {{"CF2", "05000000"}});
        // ACUA offers rows 0 to 3, so type 5 has no row of its own. It must not be folded onto
        // another row, which would calibrate with the wrong type.
        frm_acua d;
        QCOMPARE(selected(d.ls_list), -1);
        QVERIFY(!d.btn_acua_cal[0]->isEnabled());
        QCOMPARE(sets_among(ch.take()), QByteArrayList{"CF205000000"});
        d.btn_exit->click();
        QVERIFY(d.closed());
    }

    // A stored zero constant of 0.0015 is reported and overwritten, while one of -0.0005 is near
    // enough to 0 to be left alone without a word.
    void a_non_zero_zero_value_is_set_to_0() {
        {
            CalibrationChannel ch(1, "DCSB", {{"CC1A", "0.0015"}});
            ScriptedPrompter p;
            // Queued before the dialog is made, because the warning appears inside the
            // constructor.
            p.gmb_answers.push_back(0);
            frm_acua d;
            QCOMPARE(p.gmbs.size(), size_t(1));
            QCOMPARE(p.gmbs[0].prompt,
                     QString("Warning: Non-zero Zero Value seen:0.0015\r\nSetting to 0.0"));
            // Style 48 goes with warnings and failures in these tests, 0 with plain questions and
            // reports.
            QCOMPARE(p.gmbs[0].style, 48);
            QCOMPARE(p.gmbs[0].buttons, QString("OK"));
            QCOMPARE(p.gmbs[0].font, QString("Courier New"));
            QCOMPARE(p.gmbs[0].title, QString());
            // The correction goes out right after the first read, so the later reads, whose values
            // a restore writes back, already see the corrected constant.
            QCOMPARE(ch.take().mid(0, 3), (QByteArrayList{"CC1A", "CC1A0.0", "CF1"}));
            QCOMPARE(ch.value("CC1A"), QByteArray("0.0"));
            d.btn_exit->click();
            VERIFY_PROMPTER_DONE(p);
        }
        // There is no prompter of its own in this part: a box here would reach the catch-all one
        // and fail the test in cleanup. The single set is the type word's usual write at opening.
        CalibrationChannel ch(1, "DCSB", {{"CC1A", "-0.0005"}});
        frm_acua d;
        QCOMPARE(sets_among(ch.take()), QByteArrayList{"CF100000000"});
        d.btn_exit->click();
    }

    // Follows one press of the calibration button through the whole sequence for three cases:
    // firmware with a settling step, firmware without it, and a type that has no negative side.
    void the_shunt_sequence_and_the_firmware_gate() {
        vrk::test::set_tech_mode(QStringLiteral("b"));
        {
            // Firmware above 1.32 settles at zero with a step of its own.
            CalibrationChannel ch(1, "DCSB", {}, "Model 1200+ v1.40");
            ScriptedPrompter p;
            p.gmb_answers = {0, 0}; // the load question, the report
            frm_acua d;
            // Drops the opening commands, so that the log below begins with the click.
            ch.take();
            d.btn_acua_cal[0]->click();
            // The order is the point. The fields go out as full scale and constants, then the load
            // question reads the zero constant and the full scale. Step A adjusts zero, B the
            // positive side, D settles at zero and C does the negative side. The gains and
            // constants are read back last, since the steps change them.
            QCOMPARE(ch.take(), (QByteArrayList{"FS110000", "CC1C0.5", "CC1E-0.5", "CC1A", "FS1",
                                                "CL1A", "CL1B", "CL1D", "CL1C", "GN1A", "GN1B",
                                                "GN1C", "CC1B", "CC1C", "CC1D", "CC1E", "CC1F"}));
            QCOMPARE(wait::wait_title(), QString("- Calibration"));
            // The wait window's text is looked at after the run, so it is that of the last step,
            // the negative one.
            QCOMPARE(wait::wait_prompt(), QString("Doing the Negative Adjustment -- Please wait"));
            // A sequence reports no figures, even to a technician.
            QCOMPARE(without_elapsed(last_prompt(p)),
                     QString("Channel Calibration Adjustment Done on the transducer \r\n"
                             "   connected to the DCSB in slot 1."));
            QVERIFY(last_prompt(p).contains(
                QRegularExpression("\r\nElapsed Time:\\d+\\.\\d{3} seconds$")));
            QCOMPARE(p.gmbs.back().style, 0);
            QVERIFY(d.isEnabled());
            QCOMPARE(ch.value("GN1C"), QByteArray("2048")); // the simulator did its part
            QCOMPARE(ch.value("CC1B"), QByteArray("-500"));
            d.btn_exit->click(); // nothing owed
            QVERIFY(d.closed());
            VERIFY_PROMPTER_DONE(p);
        }
        {
            // 1.32 pauses 2 s in place of the settling step.
            CalibrationChannel ch(2, "ACUA", {}, "Model 1200+ v1.32");
            // This prompter replaces nothing of the one above, which went with its block; the two
            // answers are again for the load question and the report.
            ScriptedPrompter p;
            p.gmb_answers = {0, 0};
            frm_acua d;
            ch.take();
            QElapsedTimer t;
            t.start();
            // The click returns when the whole sequence is over, so the timer covers the pause.
            // The limit is 1900 ms, a little under the 2 s, to allow for timer tolerance.
            d.btn_acua_cal[0]->click();
            QVERIFY2(t.elapsed() >= 1900, qPrintable(QString::number(t.elapsed())));
            // The first three sets are the full scale and the two constants. What remains must be
            // A, B and C, with no D between them.
            QCOMPARE(sets_among(ch.take()).mid(3), (QByteArrayList{"CL2A", "CL2B", "CL2C"}));
            // Takes what stands between "Elapsed Time:" and the next blank, so "2.050 seconds"
            // would give 2.05. The reported time has to include the pause too.
            const double seconds = last_prompt(p)
                                       .section(QStringLiteral("Elapsed Time:"), 1)
                                       .section(u' ', 0, 0)
                                       .toDouble();
            QVERIFY(seconds >= 1.9);
            d.btn_exit->click();
            VERIFY_PROMPTER_DONE(p);
        }
        // A positive-only type ends after "+ Calibration" and owes nothing.
        CalibrationChannel ch(1, "DCSB", {{"CF1", "01000000"}});
        ScriptedPrompter p;
        p.gmb_answers = {0, 0};
        frm_acua d;
        d.txt_value[frm_acua::kPositiveRow]->setText("4000");
        // Typing a new value owes the same two steps as choosing another type.
        QCOMPARE(d.pending_steps(), frm_acua::kZeroStep | frm_acua::kPositiveStep);
        ch.take();
        d.btn_acua_cal[0]->click();
        // 4000 of a full scale of 10000 goes out as 0.4. There is no CC1E, CL1D or CL1C, although
        // the negative field below has changed as well.
        QCOMPARE(sets_among(ch.take()), (QByteArrayList{"FS110000", "CC1C0.4", "CL1A", "CL1B"}));
        // The negative value follows the positive one.
        QCOMPARE(d.txt_value[frm_acua::kNegativeRow]->text(), QString("-4000"));
        QCOMPARE(d.pending_steps(), 0);
        d.btn_exit->click();
        QVERIFY(d.closed());
        VERIFY_PROMPTER_DONE(p);
    }

    // Step B is refused after step A has succeeded. The run must stop there, report the
    // instrument's reply, and leave the channel counted as not calibrated.
    void the_first_refused_step_stops_with_its_message() {
        CalibrationChannel ch(1, "DCSB", {}, "Model 1200+ v1.40");
        ch.refuse('B', "ERR 7");
        ScriptedPrompter p;
        p.gmb_answers = {0, 0};
        frm_acua d;
        // Going to row 1 and back leaves the type as it was read but the steps owed. The question
        // on the way out therefore comes without a list of changes.
        vrk::test::pick_row(d.ls_list, 1);
        vrk::test::pick_row(d.ls_list, 0);
        ch.take();
        d.btn_acua_cal[0]->click();
        const QByteArrayList sent = ch.take();
        // The part before CL1A is values and the question's reads. That CL1B ends the log shows
        // that neither a further step nor the reading back of results follows a refusal.
        QCOMPARE(sent.mid(sent.indexOf("CL1A")), (QByteArrayList{"CL1A", "CL1B"}));
        QCOMPARE(without_elapsed(last_prompt(p)),
                 QString("+ Calibration failed with message:\r\nERR 7"));
        QCOMPARE(p.gmbs.back().style, 48);
        QVERIFY(d.isEnabled());
        // Step A went through, yet both steps stay owed: a sequence that fails counts for nothing.
        QCOMPARE(d.pending_steps(), frm_acua::kZeroStep | frm_acua::kPositiveStep);
        VERIFY_PROMPTER_DONE(p);
        // Owed steps ask on the way out; the snapshot goes back in order.
        p.gmb_answers.push_back(0);
        d.btn_exit->click();
        QCOMPARE(last_prompt(p), QString("Channel not properly calibrated.\r\n"
                                         "Restore original values?"));
        QCOMPARE(p.gmbs.back().buttons, QString("Yes|?!No"));
        // These are the values read at opening, in the order of those reads: type word, @B word,
        // full scale, constants A to F. The unit was read too but is not written back, as the
        // dialog does not change it here.
        QCOMPARE(ch.take(),
                 (QByteArrayList{"CF100000000", "@B1" + QByteArray(40, '0'), "FS110000", "CC1A0",
                                 "CC1B0", "CC1C0.5", "CC1D16384", "CC1E-0.5", "CC1F-16384"}));
        QVERIFY(d.closed());
        VERIFY_PROMPTER_DONE(p);
    }

    // A load type has one button for each adjustment, and the loads are changed by hand between
    // them. The test walks through the three in order, checking at each the question, the figures,
    // the steps still owed and where the focus goes.
    void load_steps_one_button_at_a_time() {
        vrk::test::set_tech_mode(QStringLiteral("b"));
        CalibrationChannel ch(2, "ACUA", {{"CF2", "02000000"}, {"CC2C", "0.4"}, {"CC2E", "-0.4"}});
        ch.transducer({2500, 0.85, 0.8});
        ScriptedPrompter p;
        frm_acua d;
        // Away and back again, so that the steps are owed while the type word stays 02000000.
        vrk::test::pick_row(d.ls_list, 3);
        vrk::test::pick_row(d.ls_list, 2);
        ch.take();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Focus is checked from button to button below, so the window has to be the active one.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Shown, the window lays itself out and writes the type once more.
        QTRY_COMPARE(ch.link.commands(), (QByteArrayList{"UN2", "CF202000000"}));
        // The wait above looked at link.commands(), which leaves the log as it is. With take()
        // there, the first look would empty the log and the later ones could not match.
        ch.take();
        // Cancel at the load prompt runs nothing, and still moves on.
        p.gmb_answers.push_back(1);
        d.btn_acua_cal[0]->click();
        QCOMPARE(p.gmbs.back().prompt, QString("Put a load of 0 lb on transducer \r\n"
                                               " connected to the ACUA in slot 2."));
        QCOMPARE(p.gmbs.back().buttons, QString("OK|Cancel"));
        QVERIFY(!ch.take().contains("CL2A"));
        // The focus goes to the next button even though no step was run.
        QCOMPARE(d.focusWidget(), d.btn_acua_cal[1]);

        // One answer for the load question and one for the report that follows the step.
        p.gmb_answers.push_back(0);
        p.gmb_answers.push_back(0);
        d.btn_acua_cal[0]->click();
        QCOMPARE(wait::wait_title(), QString("CALIBRATION"));
        QCOMPARE(wait::wait_prompt(), QString("Adjusting zero -- Please wait"));
        // Technician mode adds the figures. The percentage is taken of 4,000,000 counts: 500 /
        // 4,000,000 is 0.0125%, shown as 0.01%.
        QCOMPARE(without_elapsed(last_prompt(p)),
                 QString("Zero Calibration Adjustment Done on the transducer \r\n"
                         "   connected to the ACUA in slot 2.\r\n\r\n"
                         "Cal-zero-offset=500.00 A/D\r\n"
                         "   (about 0.01% Full Scale)"));
        // The zero step alone is paid off; the positive one is still owed.
        QCOMPARE(d.pending_steps(), frm_acua::kPositiveStep);

        // The gain moves by a sixth: the zero should be done again.
        p.gmb_answers.push_back(0);
        p.gmb_answers.push_back(0);
        d.btn_acua_cal[1]->click();
        // The report is the last box, so the load question is the one before it. The load is the
        // full scale of 10000 times the stored 0.4.
        QCOMPARE(p.gmbs[p.gmbs.size() - 2].prompt,
                 QString("Put a load of 4000 lb on transducer \r\n"
                         " connected to the ACUA in slot 2."));
        QCOMPARE(without_elapsed(last_prompt(p)),
                 QString("Positive Calibration Adjustment Done on the transducer \r\n"
                         "   connected to the ACUA in slot 2.\r\n\r\n"
                         "Gain  =2409 / 4096\r\n"
                         "Null-c=-2 / 2048\r\n"
                         "Span=99.98% of ideal\r\n\r\n"
                         "The Zero Calibration should be checked \r\n"
                         "   and (possibly) redone due to large gain change."));
        QCOMPARE(p.gmbs.back().style, 48);
        QCOMPARE(d.focusWidget(), d.btn_acua_cal[2]);
        // Nothing is owed any more, although the negative button has not been used yet: the
        // negative adjustment is not counted among the owed steps.
        QCOMPARE(d.pending_steps(), 0);

        // An asymmetric transducer.
        p.gmb_answers.push_back(0);
        p.gmb_answers.push_back(0);
        d.btn_acua_cal[2]->click();
        QCOMPARE(wait::wait_prompt(), QString("Doing the Negative Adjustment -- Please wait"));
        QVERIFY(last_prompt(p).contains("Span=79.99% of ideal\r\n\r\nThe Zero Calibration"));
        QVERIFY(last_prompt(p).contains(
            "redone due to large gain change.\r\n\r\nAssymmetric calbration!! Proceed with caution!"
            "\r\nElapsed Time:"));
        d.btn_exit->click();
        QVERIFY(d.closed());
        VERIFY_PROMPTER_DONE(p);
    }

    // The load in the question is the full scale times the constant that belongs to the button.
    // Examples: 10000 x 0.0005 is 5 lb, 2500 x -0.0008 is -2 lb, and 12.5 x 0.5 is 6.25 V, where
    // 0.5 is the constant the instrument holds when a case sets none.
    void every_button_asks_for_its_load_first() {
        // Shunt, remote and mV/V types ask too, for full scale x the zero
        // value (normally 0: the transducer unloaded). Cancel runs nothing.
        struct Case {
            int channel;
            QByteArray type, cf;
            std::map<QByteArray, QByteArray> values;
            int button;
            QString load;
        } cases[] = {
            {1, "ACUA", "00000000", {{"CC1A", "0.0005"}}, 0, "5 lb"},
            {2, "ACUA", "01000000", {}, 0, "0 lb"},
            {1, "DCSB", "00000000", {}, 0, "0 lb"},
            {3, "DCVA", "00000000", {}, 0, "0 V"},
            {1, "DCVA", "01000000", {{"UN1", "kV"}}, 0, "0 kV"},
            // mV/V: the load is still full scale x the zero value, in the unit.
            {2, "DCSB", "04000000", {{"FS2", "2500"}, {"CC2A", "-0.0008"}}, 0, "-2 lb"},
            {1, "DCSB", "05000000", {}, 0, "0 lb"},
            {2, "ACUA", "02000000", {{"CC2C", "0.4"}, {"CC2E", "-0.4"}}, 0, "0 lb"},
            {2, "ACUA", "02000000", {{"CC2C", "0.4"}, {"CC2E", "-0.4"}}, 1, "4000 lb"},
            {2, "ACUA", "02000000", {{"CC2C", "0.4"}, {"CC2E", "-0.4"}}, 2, "-4000 lb"},
            {3, "DCSB", "02000000", {}, 2, "-5000 lb"},
            {1, "DCVA", "03000000", {}, 0, "0 V"},
            {1, "DCVA", "03000000", {{"FS1", "12.5"}}, 1, "6.25 V"},
        };
        for (const Case& c : cases) {
            const QString name = QString("%1 CH%2 CF %3 button %4")
                                     .arg(QString(c.type))
                                     .arg(c.channel)
                                     .arg(QString(c.cf))
                                     .arg(c.button);
            std::map<QByteArray, QByteArray> values = c.values;
            const QByteArray n = QByteArray::number(c.channel);
            // The type word joins the other stored values, because they all have to be in the
            // instrument before the dialog reads them.
            values["CF" + n] = c.cf;
            CalibrationChannel ch(static_cast<Integer>(c.channel), c.type, values);
            ScriptedPrompter p;
            frm_acua d;
            ch.take();
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Shown, the window lays itself out and writes the type once more.
            QTRY_COMPARE(ch.link.commands(), (QByteArrayList{"UN" + n, "CF" + n + c.cf}));
            ch.take();
            // Queued before the click, which returns only when the box has been dealt with.
            p.gmb_answers.push_back(1); // Cancel
            press_and_release(d.btn_acua_cal[c.button]);
            // Exactly one box: a cancelled step brings no report after the question.
            QVERIFY2(p.gmbs.size() == 1, qPrintable(name));
            QCOMPARE(p.gmbs[0].prompt, QString("Put a load of ") + c.load +
                                           " on transducer \r\n connected to the " +
                                           QString(c.type) + " in slot " + QString(n) + ".");
            QCOMPARE(p.gmbs[0].buttons, QString("OK|Cancel"));
            QCOMPARE(p.gmbs[0].style, 0);
            // The values went out first, then the question's two reads;
            // after Cancel nothing more.
            const QByteArrayList sent = ch.take();
            // The button's number picks the letter of its constant: 0 is A for zero, 1 is C for
            // positive, 2 is E for negative.
            const char constant = "ACE"[c.button];
            QVERIFY2(sent.size() > 2 && sent.first().startsWith("FS" + n), qPrintable(name));
            // These two reads close the log, which proves that Cancel sent nothing after them.
            QCOMPARE(sent.mid(sent.size() - 2), (QByteArrayList{"CC" + n + constant, "FS" + n}));
            for (const QByteArray& cmd : sent)
                QVERIFY2(!cmd.startsWith("CL"), qPrintable(name + ": " + cmd));
            QVERIFY(d.isEnabled());
            // Sending unchanged fields does not make any step owed, so Exit below closes without a
            // question.
            QCOMPARE(d.pending_steps(), 0);
            VERIFY_PROMPTER_DONE(p);
            d.btn_exit->click();
            QVERIFY(d.closed());
        }
    }

    // The checks are tried first on their own, by text, and then once through the dialog.
    void bad_fields_stop_the_calibration() {
        // A bad full scale ends the check: "-5" with "x" gives one message, not two. With a good
        // one, each row adds its own message. A value may reach three times the full scale, so for
        // 10 both 30 and -30 pass while 31 does not. For mV/V 6 passes, 6.5 does not, and the hint
        // about the wrong type follows the positive row's message.
        struct Case {
            QString full_scale, positive, negative;
            QByteArray cf;
            QString message;
        } cases[] = {
            {"abc", "1", "1", "00000000", "Full Scale:String must be numeric\r\n\r\n"},
            {"-5", "x", "1", "00000000", "Full Scale:Number must be positive\r\n"},
            {"10", "31", "-30", "00000000", "Positive CAL Value too large\r\n"},
            {"10", "x", "-31", "00000000",
             "Positive CAL Value:String must be numeric\r\n\r\nNegative CAL Value too large\r\n"},
            {"10", "7", "-6.5", "04000000",
             "mV/V at Positive FS too large for this type of calibration\r\n"
             "   Wrong type of calibration?\r\n"
             "mV/V at Negative FS too large for this type of calibration\r\n"},
            {"10", "6", "2000000", "04000000",
             "mV/V at Negative FS:Number must be between -1000000 and 1000000\r\n"},
            // A positive-only type checks no negative value.
            {"10", "30", "-1000", "01000000", ""},
        };
        for (const Case& c : cases) {
            // The caller decides which rows are checked. A positive-only type passes one row, so
            // its negative text of -1000 is not looked at.
            const std::vector<acua::ValueRow> rows =
                c.cf == "01000000" ? std::vector<acua::ValueRow>{{"Positive CAL Value", c.positive}}
                : c.cf == "04000000"
                    ? std::vector<acua::ValueRow>{{"mV/V at Positive FS", c.positive},
                                                  {"mV/V at Negative FS", c.negative}}
                    : std::vector<acua::ValueRow>{{"Positive CAL Value", c.positive},
                                                  {"Negative CAL Value", c.negative}};
            QCOMPARE(acua::check_values("Full Scale", c.full_scale, rows, c.cf == "04000000"),
                     c.message);
        }
        // In the dialog: the box in the warning colours, and nothing sent.
        CalibrationChannel ch(1, "DCSB");
        ScriptedPrompter p;
        // One answer is enough, since the message takes the place of the load question.
        p.gmb_answers.push_back(0);
        frm_acua d;
        // Three times the full scale of 10000 is 30000, so -40000 is over the limit.
        d.txt_value[frm_acua::kNegativeRow]->setText("-40000");
        ch.take();
        d.btn_acua_cal[0]->click();
        QCOMPARE(last_prompt(p), QString("Negative CAL Value too large\r\n"));
        QCOMPARE(p.gmbs.back().style, 48);
        // The check comes before any field is written, so a bad value leaves the instrument as it
        // was.
        QCOMPARE(ch.take(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
        // The edited value has not been calibrated, so Exit asks. No keeps the dialog open.
        p.gmb_answers.push_back(1);
        d.btn_exit->click();
        QVERIFY(!d.closed());
        VERIFY_PROMPTER_DONE(p);
    }

    // The texts are checked without a dialog or an instrument, from results given as numbers. A
    // report is put together in a fixed order: heading, figures if details are wanted, gain
    // warning, asymmetry warning, elapsed time.
    void reports_with_their_warnings() {
        using acua::Adjustment;
        const QString heading = QStringLiteral(" Calibration Adjustment Done on the transducer "
                                               "\r\n   connected to the DCSB in slot 3.");
        const QString gain_line =
            QStringLiteral("\r\n\r\nThe Zero Calibration should be checked \r\n"
                           "   and (possibly) redone due to large gain change.");
        const QString asymmetry =
            QStringLiteral("\r\n\r\nAssymmetric calbration!! Proceed with caution!");
        const QString elapsed = acua::elapsed_text(1.23456);
        QCOMPARE(elapsed, QString("\r\nElapsed Time:1.235 seconds"));
        // The first and third results are the gains compared, measured against the first: 1000 and
        // 1150 differ by 15% and warn. Null-c is the second less 2048, so 2050 gives 2. Span is
        // counts over value x 4,000,000: 1990000 / (0.5 x 4,000,000) is 99.50%. A negative span of
        // 87.50% against a positive one of 100% is called asymmetric, 92.5% is not. Asymmetry
        // alone leaves the style at 0; the gain warning makes it 48.
        struct Case {
            Adjustment which;
            acua::Results r;
            bool details;
            QString body;
            Long style;
        } cases[] = {
            {Adjustment::Channel, {1000, 2048, 1150, 0, 1, 4e6, -1, -4e6}, true, gain_line, 48},
            {Adjustment::Channel, {1000, 2048, 1050, 0, 1, 4e6, -1, -4e6}, true, "", 0},
            // Exactly a tenth is no warning; a gain of 0 always is.
            {Adjustment::Channel, {1000, 2048, 1100, 0, 1, 4e6, -1, -4e6}, false, "", 0},
            {Adjustment::Channel, {1000, 2048, 900, 0, 1, 4e6, -1, -4e6}, false, "", 0},
            {Adjustment::Channel, {0, 2048, 0, 0, 1, 4e6, -1, -4e6}, false, gain_line, 48},
            {Adjustment::Zero,
             {2048, 2048, 2048, -1234.567f, 1, 4e6, -1, -4e6},
             true,
             "\r\n\r\nCal-zero-offset=-1234.57 A/D\r\n   (about -0.03% Full Scale)",
             0},
            {Adjustment::Zero, {2048, 2048, 2048, -1234.567f, 1, 4e6, -1, -4e6}, false, "", 0},
            {Adjustment::Positive,
             {2000, 2050, 2000, 0, 0.5f, 1990000, -1, -4e6},
             true,
             "\r\n\r\nGain  =2000 / 4096\r\nNull-c=2 / 2048\r\nSpan=99.50% of ideal",
             0},
            // A calibration value of 0 has no ideal span.
            {Adjustment::Positive,
             {2000, 2040, 2000, 0, 0, 0, -1, -4e6},
             true,
             "\r\n\r\nGain  =2000 / 4096\r\nNull-c=-8 / 2048\r\nSpan=--- of ideal",
             0},
            {Adjustment::Negative,
             {2000, 2048, 2000, 0, 1, 4e6, -1, -3.5e6},
             true,
             "\r\n\r\nSpan=87.50% of ideal" + asymmetry,
             0},
            {Adjustment::Negative, {2000, 2048, 2000, 0, 1, 4e6, -1, -3.7e6}, false, "", 0},
            {Adjustment::Negative,
             {2000, 2048, 2000, 0, 1, 4e6, 0, 0},
             true,
             "\r\n\r\nSpan=--- of ideal" + asymmetry,
             0},
            {Adjustment::Negative,
             {2000, 2048, 1000, 0, 1, 4e6, -1, -5e6},
             false,
             gain_line + asymmetry,
             48},
        };
        // Indexed by the number of the Adjustment, so the order here has to follow that of the
        // enum.
        const char* const headings[] = {"Zero", "Positive", "Negative", "Channel"};
        for (const Case& c : cases) {
            const acua::Report r =
                acua::adjustment_report(c.which, c.r, c.details, "DCSB", 3, elapsed);
            QCOMPARE(r.text, headings[int(c.which)] + heading + c.body + elapsed);
            QCOMPARE(r.style, c.style);
        }
        // With no reply from the instrument the message line stays empty, and the elapsed text
        // still begins on a line of its own.
        QCOMPARE(acua::failure_text("0 settling", QString(), elapsed),
                 QString("0 settling failed with message:\r\n") + elapsed);
    }

    // The question on the way out names what differs from the values read at opening. The test
    // first brings the fields back to their old texts, then really changes them, and at last
    // leaves without a restore.
    void the_leave_check_lists_the_changes() {
        vrk::test::set_tech_mode(QStringLiteral("b"));
        // Full scale 3 and 0.1: shown as 0.3, read back as 0.1 in single precision.
        CalibrationChannel ch(1, "DCSB", {{"FS1", "3"}, {"CC1C", "0.1"}, {"CC1E", "-0.1"}});
        ScriptedPrompter p;
        frm_acua d;
        QCOMPARE(d.txt_value[frm_acua::kPositiveRow]->text(), QString("0.3"));
        // A full scale edit refills the values from the stored constants.
        d.txt_value[frm_acua::kFullScaleRow]->setText("6");
        // 6 times the stored 0.1. The refill writes six decimals where the first display had 0.3.
        QCOMPARE(d.txt_value[frm_acua::kPositiveRow]->text(), QString("0.600000"));
        QCOMPARE(d.txt_value[frm_acua::kNegativeRow]->text(), QString("-0.600000"));
        // A new full scale alone owes no step, as the constants stay the same.
        QCOMPARE(d.pending_steps(), 0);
        d.txt_value[frm_acua::kFullScaleRow]->setText("3");
        d.txt_value[frm_acua::kPositiveRow]->setText("0.3");
        d.txt_value[frm_acua::kNegativeRow]->setText("-0.3");
        // The fields show their first texts again, so the type must be the one change listed. A
        // rounding difference between 0.3 / 3 and the stored 0.1 must not count as a changed
        // value.
        vrk::test::pick_row(d.ls_list, 2);
        QCOMPARE(d.pending_steps(), frm_acua::kZeroStep | frm_acua::kPositiveStep);
        p.gmb_answers.push_back(1);
        d.btn_next->click();
        QCOMPARE(last_prompt(p), QString("Channel not properly calibrated.\r\n"
                                         "   Calibration Type changed\r\n"
                                         "Restore original values?"));
        // The third button is offered in technician mode; without it the box ends at No.
        QCOMPARE(p.gmbs.back().buttons, QString("Yes|?!No|Tech-Exit, no restore"));
        QVERIFY(!d.closed());
        d.txt_value[frm_acua::kFullScaleRow]->setText("3.5");
        QCOMPARE(d.txt_value[frm_acua::kPositiveRow]->text(), QString("0.350000"));
        d.txt_value[frm_acua::kNegativeRow]->setText("-0.4");
        p.gmb_answers.push_back(1);
        d.btn_exit->click();
        // The positive value was not typed in, yet it is listed, because the new full scale moved
        // its field from 0.3 to 0.35.
        QCOMPARE(last_prompt(p), QString("Channel not properly calibrated.\r\n"
                                         "   Calibration Type changed\r\n"
                                         "   Full Scale changed\r\n"
                                         "   + Value changed\r\n"
                                         "   - Value changed\r\n"
                                         "Restore original values?"));
        // Tech-Exit writes the fields and leaves; Next Channel asks for the next one.
        TestServices services;
        // The third button, Tech-Exit.
        p.gmb_answers.push_back(2);
        ch.take();
        d.btn_next->click();
        QVERIFY(d.closed());
        // Next Channel makes its request through this service, and the dialog has to be closed as
        // well.
        QCOMPARE(services.tunnel_flags, 1);
        // The values go out as fractions of the new full scale: 0.35 / 3.5 is 0.1 and -0.4 / 3.5
        // is -0.1142857. No type word or calibration step is sent, so the newly chosen type stays
        // in force.
        QCOMPARE(ch.take(), (QByteArrayList{"FS13.5", "CC1C0.1", "CC1E-0.1142857"}));
        VERIFY_PROMPTER_DONE(p);
    }

    // A right click with Ctrl and Alt on a bare part of the window drops the leave question, in
    // technician mode "b" but not in "none". Both modes run the same steps up to the point where
    // they part.
    void the_technician_gesture_skips_the_question() {
        for (const QString mode : {"none", "b"}) {
            vrk::test::set_tech_mode(mode);
            CalibrationChannel ch(1, "DCSB");
            ScriptedPrompter p;
            frm_acua d;
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Makes steps owed, so that there is a question to skip.
            vrk::test::pick_row(d.ls_list, 1);
            const QPoint empty(d.width() - 3, 3);
            // The gesture counts on the window itself. If a control lay under this point, the
            // click would do nothing and the test would be looking at the wrong place.
            QVERIFY(!d.childAt(empty));
            // On a control it does nothing.
            QTest::mouseClick(d.lb_title, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
            QVERIFY(!d.skip_leave_check());
            QTest::mouseClick(&d, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, empty);
            QCOMPARE(d.skip_leave_check(), mode == "b");
            if (mode == "b") {
                // Any press on the window takes it back; a second gesture sets it again.
                QTest::mouseClick(&d, Qt::LeftButton, {}, empty);
                QVERIFY(!d.skip_leave_check());
                QTest::mouseClick(&d, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier,
                                  empty);
                QVERIFY(d.skip_leave_check());
                // No answer is queued: were the question asked after all, the catch-all prompter
                // would record it.
                QTest::keyClick(&d, Qt::Key_Escape); // Esc is Exit
                QVERIFY(d.closed());
            } else {
                // Without technician mode Esc asks just as Exit does. No keeps the window open,
                // and Yes then closes it.
                p.gmb_answers.push_back(1);
                QTest::keyClick(&d, Qt::Key_Escape);
                QVERIFY(!d.closed());
                p.gmb_answers.push_back(0);
                d.btn_exit->click();
                QVERIFY(d.closed());
            }
            VERIFY_PROMPTER_DONE(p);
        }
    }

    // With the edit menus locked the dialog may read and show values but must not change the
    // instrument, not even by the corrections it otherwise makes while opening.
    void locked_shows_and_writes_nothing() {
        vrk::test::set_menus_locked(true);
        // Both values would cause writes in an unlocked dialog: the zero constant of 0.5 would be
        // set to 0.0 and the type word written back.
        CalibrationChannel ch(1, "DCSB", {{"CC1A", "0.5"}, {"CF1", "0B000012"}});
        ScriptedPrompter p;
        TestServices services;
        frm_acua d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // An unlocked dialog writes the type again when it lays itself out after being shown. The
        // wait gives such a write time to reach the log checked below.
        QTest::qWait(50); // the resize's turn
        for (QWidget* w : std::vector<QWidget*>{d.ls_list, d.txt_value[0], d.txt_value[2],
                                                d.txt_value[3], d.btn_acua_cal[0]})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d.btn_exit->isEnabled() && d.btn_next->isEnabled());
        QCOMPARE(d.txt_value[frm_acua::kFullScaleRow]->text(), QString("10000"));
        d.btn_next->click();
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        // The log has not been taken since the channel was connected, so this covers opening,
        // showing and leaving together.
        QCOMPARE(sets_among(ch.take()), QByteArrayList());
        QCOMPARE(ch.value("CC1A"), QByteArray("0.5"));
        VERIFY_PROMPTER_DONE(p);
    }

    void f12_shows_the_technical_report() {
        CalibrationChannel ch(1, "DCSB");
        TestServices services;
        services.report = QStringLiteral("CH1 DCSB\r\nFS 10000");
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        frm_acua d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The key is sent to a field, not to the window, to show that F12 works while the user is
        // typing.
        d.txt_value[0]->setFocus();
        QTest::keyClick(d.txt_value[0], Qt::Key_F12);
        QCOMPARE(services.reports, 1);
        QCOMPARE(last_prompt(p), services.report);
        QCOMPARE(p.gmbs.back().buttons, QString("OK"));
        QCOMPARE(p.gmbs.back().style, 0);
        d.btn_exit->click();
        VERIFY_PROMPTER_DONE(p);
    }

    // Opens the dialog the way the main window does, by its entry in the table of openers, once
    // with a full calibration and once just to look at it.
    void calibrates_from_the_main_window_table() {
        {
            CalibrationChannel ch(1, "DCSB", {{"CF1", "04000000"}}, "Model 1200+ v1.40");
            ScriptedPrompter p;
            // The load question and the report both come up while the dialog is open, so the
            // answers are queued before it is.
            p.gmb_answers = {0, 0};
            const QString title =
                vrk::test::open_registered<frm_acua>(mainwin::Dialog::Acua, [](frm_acua& d) {
                    vrk::test::save_picture(&d, QStringLiteral("frm_acua_DCSB.png"));
                    // An mV/V value is sent as typed, 2.5, not divided by the full scale. The
                    // negative field keeps its -0.5.
                    d.txt_value[frm_acua::kPositiveRow]->setText("2.5");
                    d.btn_acua_cal[0]->click();
                    // The dialog is modal, and the call that opened it returns only after it
                    // closes.
                    d.btn_exit->click();
                });
            QCOMPARE(title, QString("Calibrate CH1: DC Strain Gage Amplifier (Model DCSB)"));
            QByteArrayList sets = sets_among(ch.link.commands());
            // The type word is written at opening and again when the window lays itself out. Those
            // writes are left out, so that the comparison does not depend on how many there were.
            sets.removeIf([](const QByteArray& c) { return c.startsWith("CF"); });
            QCOMPARE(sets, (QByteArrayList{"FS110000", "CC1C2.5", "CC1E-0.5", "CL1A", "CL1B",
                                           "CL1D", "CL1C"}));
            QVERIFY(last_prompt(p).startsWith("Channel Calibration Adjustment Done"));
            // 2.5 x 4,000,000 counts, stored by the simulator when the positive step ran.
            QCOMPARE(ch.value("CC1D"), QByteArray("10000000"));
            VERIFY_PROMPTER_DONE(p);
        }
        // No prompter is needed: nothing is edited or run, so leaving asks nothing.
        CalibrationChannel ch(1, "DCVA", {{"CF1", "02000000"}});
        const QString title =
            vrk::test::open_registered<frm_acua>(mainwin::Dialog::Acua, [](frm_acua& d) {
                vrk::test::save_picture(&d, QStringLiteral("frm_acua_DCVA.png"));
                d.btn_exit->click();
            });
        QCOMPARE(title, QString("Calibrate CH1: DC Voltage Amplifier (Model DCVA)"));
    }

private:
    // Lives from init() to cleanup(), so it stands behind every prompter a test makes for itself.
    std::unique_ptr<ScriptedPrompter> unexpected_;
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it.
VRK_TEST_CLASS(TestFrmAcua)
#include "tst_frm_acua.moc"

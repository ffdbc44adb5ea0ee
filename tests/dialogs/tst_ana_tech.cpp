// The analog outputs' DAC trim: its button grid, the step arithmetic, the
// nominal line, and the exact sequences of OK and Cancel against the
// simulator.
#include "tests/dialogs/dialog_test.h"
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/support/scripted_prompter.h"

#include "common/frm_gib.h"
#include "dialogs/ana_tech.h"
#include "dialogs/register_dialogs.h"
#include "sim/analog.h"
#include "words/analog.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using vrk::test::Connected;
using vrk::test::ScriptedPrompter;

namespace {

// The micro sign is built from its code point, so the expected captions do not depend on how this
// source file is encoded. In Latin-1 it is the single byte B5, which the first test counts.
const QString kMicro = QString(QChar(0xB5));

// A grid box the script has no answer for gets OK, so that a short script
// ends the trim (and fails the test as an unexpected question).
class GridPrompter : public ScriptedPrompter {
public:
    // The base class answers first, so the request goes through the script as in the other tests.
    // Only an answer of -1 to a button list ending in OK and Cancel is replaced. The undo question
    // ends in "Yes" and an error box has only "OK", so these keep their -1. A scripted nullopt is
    // not equal to -1 and passes through unchanged.
    std::optional<int> gmb(const platform::GmbRequest& req) override {
        const std::optional<int> a = ScriptedPrompter::gmb(req);
        if (a == -1 && req.buttons.endsWith(QLatin1String("OK|Cancel"))) return ana_tech::kOk;
        return a;
    }
};

// The twelve queries of the start values, or of the check for work done.
QByteArrayList all_points() {
    // Points 0 to 5 belong to output 1 and points 6 to 11 to output 2. Within an output the first
    // three are volts and the last three milliamperes, so point 0 is AT1A and point 9 is AT2D.
    QByteArrayList out;
    for (int p = 0; p < 12; ++p)
        out << words::analog::point_code(p).toLatin1();
    return out;
}

// The queries of one grid.
QByteArrayList grid_queries() {
    // Each output's mode query comes just before its own six points. That is why the list of
    // twelve is split at 6 and not simply appended to the two mode queries.
    const QByteArrayList points = all_points();
    return QByteArrayList{"AM1"} + points.mid(0, 6) + QByteArrayList{"AM2"} + points.mid(6);
}

// A bare point code such as AT1A has four characters and is a query. Anything longer, such as
// AT1A0, carries a count and is a write. Each AO command counts as a set, because the AO commands
// here either drive an output or release it. The order is kept, since the tests compare it.
QByteArrayList sets_of(const QByteArrayList& commands) {
    QByteArrayList out;
    for (const QByteArray& c : commands)
        if (c.startsWith("AO") || (c.startsWith("AT") && c.size() > 4)) out << c;
    return out;
}

} // namespace

// The tests that run the trim give the simulator its starting values through Connected and fill
// the script before calling adjust_analog_outputs. The call returns only when the trim has ended,
// so the answers have to be in place beforehand and the command list is complete afterwards.
class TestAnaTech : public QObject {
    Q_OBJECT
private slots:
    // Mode "b" matters to the expected prompts: in mode "none" the nominal line is an empty text,
    // and each prompt compared in full with its nominal line would fail.
    void init() {
        fresh_.begin();
        vrk::test::set_tech_mode(QStringLiteral("b"));
    }
    void cleanup() { fresh_.end(); }

    // This list fixes the button numbers that the other tests use as answers: 0 to 11 are the
    // points, 12 to 21 the steps, 22 is OK and 23 is Cancel. Inserting or moving a button would
    // silently change what each script presses.
    void the_grid_as_one_button_list() {
        ana_tech::GridState s;
        // Output 1 is in volts and output 2 in milliamperes, so output 1's milliampere points and
        // output 2's volt points must carry the mark ?_ that disables them. The two points at
        // nominal, 1 and 9, get ?r.
        s.modes = {0, 1};
        s.at_nominal[1] = true;
        s.at_nominal[9] = true;
        const ana_tech::DacMenu volts = ana_tech::dac_menu_for(0, s, true);
        QCOMPARE(volts.command, QString("AT1A"));
        QCOMPARE(volts.buttons, QString("?.?!?/***ANA1:-10 V***|?rANA1:+ 0 V|ANA1:+10 V|"
                                        "?.?_ANA1: 4 mA|?_ANA1:12 mA|?_ANA1:20 mA|? "
                                        "?.?_ANA2:-10 V|?_ANA2:+ 0 V|?_ANA2:+10 V|"
                                        "?.?rANA2: 4 mA|ANA2:12 mA|ANA2:20 mA|? ? "
                                        "?.+1000 mV|+100 mV|+10 mV|+1 mV|+0.1 mV|"
                                        "?.-1000 mV|-100 mV|-10 mV|-1 mV|-0.1 mV|"
                                        "? ?>OK|Cancel"));
        QCOMPARE(volts.buttons.split(u'|').size(), 24);
        // The scale belongs to the selected point's kind, because the step buttons are converted
        // to counts with it. A volt step multiplied by the milliampere scale would move the output
        // by the wrong amount.
        QCOMPARE(volts.counts_per_unit, 2129.818507218709);
        QCOMPARE(volts.unit, QString(" V"));

        // The selected point is never disabled; steps follow its output.
        const ana_tech::DacMenu ma = ana_tech::dac_menu_for(9, s, true);
        // Point 9 is the fourth point of output 2, since 9 - 6 = 3, which gives the letter D.
        QCOMPARE(ma.command, QString("AT2D"));
        QVERIFY(ma.buttons.contains("|?.?!?/?r***ANA2: 4 mA***|ANA2:12 mA|"));
        QVERIFY(ma.buttons.startsWith("?.ANA1:-10 V|?rANA1:+ 0 V|"));
        QVERIFY(ma.buttons.contains("? ? ?.+1000 " + kMicro + "A|+100 " + kMicro + "A|"));
        QVERIFY(ma.buttons.contains("|-0.1 " + kMicro + "A|? ?>OK|Cancel"));
        // There are ten step buttons and each carries one micro sign. A count of exactly 10 shows
        // that no step kept its millivolt caption.
        QCOMPARE(ma.buttons.toLatin1().count('\xB5'), 10);
        QCOMPARE(ma.counts_per_unit, 2235.139202630623);
        QCOMPARE(ma.unit, QString(" mA"));

        // Without steps (the edit lock) every step button is disabled.
        const QString locked = ana_tech::dac_menu_for(0, s, false).buttons;
        QVERIFY(locked.contains("? ? ?.?_+1000 mV|?_+100 mV|?_+10 mV|?_+1 mV|?_+0.1 mV|"
                                "?.?_-1000 mV|"));
        QVERIFY(locked.endsWith("?_-0.1 mV|? ?>OK|Cancel"));
    }

    void steps_and_the_nominal_line() {
        const double v = words::analog::kCountsPerVolt;
        // Buttons 12 to 16 go up and 17 to 21 go down, each a tenth of the one before. Button 13
        // is thus 2129.8185 / 10 = 212.98185 counts, and button 18 is the same amount downwards.
        const double expected[] = {v,  v / 10,  v / 100,  v / 1000,  v / 10000,
                                   -v, -v / 10, -v / 100, -v / 1000, -v / 10000};
        for (int r = 12; r <= 21; ++r)
            QVERIFY2(qAbs(ana_tech::step_counts(r, v) - expected[r - 12]) < 1e-12,
                     qPrintable(QString::number(r)));
        QCOMPARE(ana_tech::step_counts(12, v), 2129.818507218709);
        // Button 11 is the last point and button 22 is OK. Neither is a step, so both must give 0
        // counts instead of reaching past the range.
        QCOMPARE(ana_tech::step_counts(11, v), 0.0);
        QCOMPARE(ana_tech::step_counts(22, v), 0.0);

        // The value is padded to eight characters with four decimals, so the figures line up
        // whether or not they have a sign or a second digit: "  0.0000", " 10.0000", "-10.0000".
        const QString lead = QStringLiteral("\r\n               (");
        QCOMPARE(ana_tech::nominal_text(1, 32971.6), lead + "  0.0000 V nominal)");
        QCOMPARE(ana_tech::nominal_text(8, 54269.8), lead + " 10.0000 V nominal)");
        QCOMPARE(ana_tech::nominal_text(0, 11673.5), lead + "-10.0000 V nominal)");
        // Eight milliamperes above the 4 mA point is 8 x 2235.1392 = 17881.1 counts, and 19462.1 +
        // 17881.1 = 37343.2. The point number picks the scale and the unit, not the size of the
        // count.
        QCOMPARE(ana_tech::nominal_text(10, 37343.2), lead + " 12.0000 mA nominal)");
        QCOMPARE(ana_tech::nominal_text(3, 19462.1), lead + "  4.0000 mA nominal)");
        // Outside the technician mode the whole line is missing, its leading line break included,
        // so the prompt gains no blank line.
        vrk::test::set_tech_mode(QStringLiteral("none"));
        QCOMPARE(ana_tech::nominal_text(1, 32971.6), QString());
    }

    void ok_keeps_each_step_and_ends_driving() {
        Connected in({{"AM2", "1"}});
        GridPrompter p;
        p.gmb_answers = {12, 22};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        // The other output is released with AOB-1 before output 1 is driven. A step goes to the
        // output first and is then written to AT1A; the read after it supplies the next prompt.
        // The closing AO-1 comes last.
        const QByteArrayList expected = all_points() + QByteArrayList{"AM1"} + grid_queries() +
                                        QByteArrayList{"AT1A",
                                                       "AOB-1",
                                                       "AOA11673.5",
                                                       "AT1A",
                                                       "AOB-1",
                                                       "AOA13803.3185072187",
                                                       "AT1A13803.3185072187",
                                                       "AT1A",
                                                       "AO-1"};
        QCOMPARE(in.commands(), expected);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QCOMPARE(p.gmbs[0].prompt, QString(" DAC adjust ANA1 -10 V : 11673.5\r\n"
                                           "               (-10.0000 V nominal)\r\n"));
        QCOMPARE(p.gmbs[0].style, 0);
        QCOMPARE(p.gmbs[0].title, QString());
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(p.gmbs[0].min_font, 8);
        QCOMPARE(p.gmbs[0].max_font, 36);
        QCOMPARE(p.gmbs[0].wait_s, 0.0);
        // Output 1 in volts: its milliampere points are disabled; all hold
        // their nominal counts and are red.
        QVERIFY(p.gmbs[0].buttons.startsWith(
            "?.?!?/?r***ANA1:-10 V***|?rANA1:+ 0 V|?rANA1:+10 V|?.?_?rANA1: 4 mA|"));
        // Read back as a Single, to the hundredth.
        QVERIFY(p.gmbs[1].prompt.startsWith(" DAC adjust ANA1 -10 V : 13803.32\r\n"));
        // The grid is built when a point is chosen: a step leaves it.
        QCOMPARE(p.gmbs[1].buttons, p.gmbs[0].buttons);
        // The step adds 2129.818507218709 to 11673.5. The sum is sent with fifteen significant
        // digits, while the prompt shows only 13803.32.
        QCOMPARE(in.value("AT1A"), QByteArray("13803.3185072187"));
        // The release is checked in the simulator itself as well, for both outputs, and not just
        // as a command that was sent.
        in.link.with([](sim::Instrument& i) {
            QCOMPARE(sim::direct_drive(i, 1), QByteArray("-1"));
            QCOMPARE(sim::direct_drive(i, 2), QByteArray("-1"));
        });
    }

    void cancel_asks_after_work_and_writes_the_start_values_back() {
        // The fourth decimal of 11673.5004 is too fine for single precision, which holds 11673.5
        // there. The restore therefore writes 11673.5, and a comparison with the original text
        // would fail.
        Connected in({{"AT1A", "11673.5004"}, {"AT2C", "54000"}});
        GridPrompter p;
        // A step, Cancel, "No, go back", Cancel, "Yes".
        p.gmb_answers = {13, 23, 0, 23, 1};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(5));
        QCOMPARE(p.gmbs[2].prompt, QString("Are you sure you want to undo all your work?"));
        QCOMPARE(p.gmbs[2].buttons, QString("No, go back|Yes"));
        QCOMPARE(p.gmbs[2].style, 0);
        QCOMPARE(p.gmbs[2].font, QString("Courier New"));
        // Back on the grid, the point is driven again with the stepped count
        // and not written again.
        QCOMPARE(p.gmbs[3].buttons, p.gmbs[1].buttons);
        // The restore writes all twelve points in query order, not just the changed one. Ten of
        // them were never touched, so reading their value after the run still gives the start
        // value.
        QByteArrayList restore;
        for (const QByteArray& c : all_points())
            restore << c + (c == "AT1A" ? "11673.5" : c == "AT2C" ? "54000" : in.value(c));
        // Button 13 is +100 mV: 11673.5 + 212.98185 = 11886.48185. After "No, go back" the drive
        // uses the count to two decimals, 11886.48, and no AT1A write may follow it. AO-1 comes
        // only after the restore.
        const QByteArrayList expected_sets =
            QByteArrayList{
                "AOB-1", "AOA11673.5", "AOB-1", "AOA11886.4818507219", "AT1A11886.4818507219",
                "AOB-1", "AOA11886.48"} +
            restore + QByteArrayList{"AO-1"};
        QCOMPARE(sets_of(in.commands()), expected_sets);
        QCOMPARE(in.value("AT1A"), QByteArray("11673.5"));
    }

    void selecting_a_point_writes_nothing_so_cancel_leaves_at_once() {
        Connected in({{"AM2", "1"}, {"AT2D", "19462.12345"}});
        GridPrompter p;
        p.gmb_answers = {9, 23};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QCOMPARE(p.gmbs[1].prompt, QString(" DAC adjust ANA2  4 mA : 19462.12\r\n"
                                           "               (  4.0001 mA nominal)\r\n"));
        // The count 19462.12345 is close to nominal but not at it, so the selected point has no ?r
        // mark.
        QVERIFY(p.gmbs[1].buttons.contains("?.?!?/***ANA2: 4 mA***|"));
        QVERIFY(p.gmbs[1].buttons.contains("?.?_?rANA2:-10 V|"));
        QVERIFY(p.gmbs[1].buttons.contains("?.+1000 " + kMicro + "A|"));
        // On the change from output 1 to output 2, AOA-1 goes out before the new drive, so the two
        // outputs are not driven together. The count is driven with all its digits, as it was
        // read.
        QCOMPARE(sets_of(in.commands()),
                 (QByteArrayList{"AOB-1", "AOA11673.5", "AOA-1", "AOB19462.12345", "AO-1"}));
        QCOMPARE(in.value("AT2D"), QByteArray("19462.12345"));
        QCOMPARE(in.value("AT1A"), QByteArray("11673.5"));
    }

    void counts_stay_within_the_dac() {
        Connected in({{"AT1A", "1000"}, {"AT1C", "65000"}});
        GridPrompter p;
        // -1000 mV on -10 V, then +10 V and +1000 mV, then OK.
        p.gmb_answers = {17, 2, 12, 22};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        const QByteArrayList sets = sets_of(in.commands());
        QVERIFY(sets.contains("AT1A0"));
        QVERIFY(sets.contains("AT1C65535"));
        QCOMPARE(in.value("AT1A"), QByteArray("0"));
        QCOMPARE(in.value("AT1C"), QByteArray("65535"));
    }

    void an_unreadable_point_is_never_driven() {
        {
            // At the start: nothing is driven at all.
            Connected in({{"AT1A", "x"}});
            GridPrompter p;
            p.gmb_answers = {0};
            ana_tech::adjust_analog_outputs();
            VERIFY_PROMPTER_DONE(p);
            QCOMPARE(p.gmbs.size(), size_t(1));
            QCOMPARE(p.gmbs[0].prompt,
                     QString("Unable to read the DAC count of ANA1 -10 V (AT1A)."));
            QCOMPARE(p.gmbs[0].buttons, QString("OK"));
            QCOMPARE(p.gmbs[0].style, 16);
            QCOMPARE(sets_of(in.commands()), QByteArrayList());
            // The unreadable point has no saved value, yet the next one has: the first read goes
            // on past a failure. A saved value is the complete write command, the code followed by
            // the count.
            QVERIFY(!ana_tech::saved_dac_point(0));
            QCOMPARE(ana_tech::saved_dac_point(1), QString("AT1B32971.6"));
        }
        // When selected: the trim ends driving and leaves; the point is
        // not written.
        Connected in({{"AT2B", ""}});
        GridPrompter p;
        p.gmb_answers = {7, 0};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs[1].prompt, QString("Unable to read the DAC count of ANA2 + 0 V (AT2B)."));
        QCOMPARE(sets_of(in.commands()), (QByteArrayList{"AOB-1", "AOA11673.5", "AO-1"}));
        QCOMPARE(in.value("AT2B"), QByteArray());
    }

    void locked_shows_the_counts_and_drives_nothing() {
        vrk::test::set_menus_locked(true);
        Connected in;
        GridPrompter p;
        // A point, then Cancel: nothing is driven, written or asked.
        p.gmb_answers = {1, 23};
        ana_tech::adjust_analog_outputs();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY(p.gmbs[0].buttons.contains("?.?_+1000 mV|"));
        // Twenty-nine characters reach to the first four digits of the count, so the check leaves
        // the remaining digits open.
        QCOMPARE(p.gmbs[1].prompt.left(29), QString(" DAC adjust ANA1 + 0 V : 3297"));
        QCOMPARE(sets_of(in.commands()), QByteArrayList());
    }

    void the_real_grid_from_the_main_window_table() {
        Connected in({{"AM2", "1"}});
        // The main window table is filled by this call, so it has to come before both the lookup
        // and open_dialog.
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::AdjustAnalog));
        ScriptedPrompter p;
        // An answer of nullopt lets the real box appear in place of a scripted reply. The plain
        // ScriptedPrompter is used here, as there is no short script to catch.
        p.gmb_answers = {std::nullopt, std::nullopt};
        // The first grid: pictured, then output 2's " 4 mA" clicked; the
        // second: pictured, then OK.
        std::vector<QStringList> grids;
        // A QPointer turns null when its box is deleted. A second grid that happened to get the
        // same address would therefore still count as new.
        QPointer<frm_gib> last;
        QTimer poll;
        poll.setInterval(10);
        // open_dialog does not return while a grid is up, so the clicks have to come from a timer
        // that runs inside the box's own event loop. A tick does nothing until a new box is
        // visible.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<frm_gib*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last) return;
            last = box;
            QStringList captions;
            for (QPushButton* b : box->btn_arr)
                if (b && b->isVisible()) captions << b->text();
            grids.push_back(captions);
            if (grids.size() == 1) {
                vrk::test::save_picture(box, QStringLiteral("ana_tech_grid.png"));
                // Button 9 is output 2's 4 mA point. The click ends this box and brings the second
                // grid, which a later tick finds.
                box->btn_arr[9]->click();
            } else {
                vrk::test::save_picture(box, QStringLiteral("ana_tech_grid_ma.png"));
                box->btn_arr[ana_tech::kOk]->click();
                poll.stop();
            }
        });
        poll.start();
        QWidget owner;
        QVERIFY(mainwin::open_dialog(mainwin::Dialog::AdjustAnalog, &owner));
        QCOMPARE(grids.size(), size_t(2));
        QCOMPARE(grids[0].size(), 24);
        // The selection stars are part of the caption, while the marks such as ?! and ?/ have been
        // used up by the box and are not shown.
        QCOMPARE(grids[0].value(0), QString("***ANA1:-10 V***"));
        QCOMPARE(grids[0].value(12), QString("+1000 mV"));
        QCOMPARE(grids[0].value(23), QString("Cancel"));
        QCOMPARE(grids[1].value(9), QString("***ANA2: 4 mA***"));
        QCOMPARE(grids[1].value(21), "-0.1 " + kMicro + "A");
        QCOMPARE(in.commands().last(), QByteArray("AO-1"));
        VERIFY_PROMPTER_DONE(p);
    }

private:
    // Begun in init and ended in cleanup, which Qt Test runs around each test function.
    vrk::test::FreshStart fresh_;
};

// The include below brings in the meta-object code for the Q_OBJECT class declared in this source
// file. It has to stay after the class.
VRK_TEST_CLASS(TestAnaTech)
#include "tst_ana_tech.moc"

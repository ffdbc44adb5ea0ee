// The analog output stepper's window against the simulator: what it reads
// at start, what a level, the keypad and leaving send.
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/tolz_text.h"
#include "dialogs/frm_key.h"
#include "utilities/ana_step/frm_ana_stepzorplus.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using vrk::test::SimLink;

namespace {

// Everything form_load() asks, in order: version, three channel types, then for each output its
// mode and six points. Tests compare the whole list, so a command added to the load has to be
// added here too.
const QByteArrayList kLoadCommands = {"VR",   "TY1",  "TY2",  "TY3",  "AM1",  "AT1A",
                                      "AT1B", "AT1C", "AT1D", "AT1E", "AT1F", "AM2",
                                      "AT2A", "AT2B", "AT2C", "AT2D", "AT2E", "AT2F"};

// A stepper loaded against the simulator with its stored values; the program's
// end is counted, not carried out.
struct Stepper {
    // The values go into the simulator before form_load(), which reads them. The end callback is
    // also set beforehand, so leaving the form never ends the test program.
    explicit Stepper(std::initializer_list<std::pair<QByteArray, QByteArray>> values = {}) {
        link.with([&](sim::Instrument& in) {
            for (const auto& [key, value] : values)
                in.set_value(key, value);
        });
        form.set_program_end([this] { ++ends; });
        form.form_load();
    }
    // Empties the log as it reads it, so each comparison sees only what was sent since the last
    // call.
    QByteArrayList take_commands() {
        const QByteArrayList c = link.commands();
        link.clear_log();
        return c;
    }
    // Looks into the simulator directly instead of sending a query, which keeps the command log
    // free for the comparisons.
    QByteArray value(const QByteArray& key) {
        QByteArray v;
        link.with([&](sim::Instrument& in) { v = in.value(key); });
        return v;
    }
    // The exit button serves as the sign: the form disables its controls while it loads or works
    // on a request.
    bool ready() const { return form.btn_exit->isEnabled(); }
    // The commands once n have come and the loop is idle again.
    QByteArrayList wait_for(int n) {
        // Waits for at least n but hands over everything logged, so a surplus command makes the
        // comparison fail. On a timeout the returned text matches no expected list.
        if (!QTest::qWaitFor([&] { return link.commands().size() >= n && ready(); }))
            return {"<timed out>"};
        return take_commands();
    }

    // Declared before the form, so it is built first and destroyed last; the form never outlives
    // its line.
    SimLink link;
    frm_ana_stepzorplus form;
    // Counted rather than flagged, so a second call of the end callback would be noticed.
    int ends = 0;
};

} // namespace

class TestFrmAnaStepzorplus : public QObject {
    Q_OBJECT
private slots:
    void init() { fresh_.begin(); }
    // The separators are reset here because a failed check leaves the test function early, before
    // any reset at its end.
    void cleanup() {
        fresh_.end();
        tolz::set_number_separators({});
    }

    void reads_the_points_and_sends_both_outputs_per_level() {
        // Output 1 keeps its stored volts mode and output 2 is switched to milliamperes, so each
        // level has a two-part caption. Both scales have 2000 counts a unit, which keeps the
        // expected commands round.
        Stepper s({{"AM2", "1"},
                   {"AT1A", "10000"},
                   {"AT1B", "30000"},
                   {"AT1C", "50000"},
                   {"AT2D", "20000"},
                   {"AT2E", "36000"},
                   {"AT2F", "52000"}});
        frm_ana_stepzorplus& f = s.form;
        QCOMPARE(f.windowTitle(), QString("Analog Output Stepper"));
        // No wait is needed: form_load() has all its answers when it returns. The controls stay
        // disabled until the first tick.
        QCOMPARE(s.take_commands(), kLoadCommands);
        QVERIFY(!f.btn_exit->isEnabled() && !f.btn_key->isEnabled());
        // All twelve points are listed, including those the current modes do not use; the ones not
        // set above show the simulator's stored values.
        QCOMPARE(f.lb_cal->text(),
                 QString("AT1A10000.0\r\nAT1B30000.0\r\nAT1C50000.0\r\nAT1D19462.1\r\n"
                         "AT1E37343.2\r\nAT1F55224.4\r\nAT2A11673.5\r\nAT2B32971.6\r\n"
                         "AT2C54269.8\r\nAT2D20000.0\r\nAT2E36000.0\r\nAT2F52000.0\r\n"));
        QCOMPARE(f.fr_volts->title(), QString("Volts"));
        QCOMPARE(int(f.rb_val.size()), 31);
        QCOMPARE(f.rb_val[0]->text(), QString("15.00V and 24.00mA"));
        QCOMPARE(f.rb_val[10]->text(), QString("5.00V and 16.00mA"));
        QCOMPARE(f.rb_val[30]->text(), QString("-15.00V and 0.00mA"));
        // The label keeps its placeholder text until a level has been sent.
        QCOMPARE(f.lb_info->text(), QString("Label1"));

        // The first tick: enabled, the focus on level 15, nothing sent.
        QTRY_VERIFY(s.ready());
        QCOMPARE(f.focusWidget(), f.rb_val[15]);
        // Focus alone must not select the level, since selecting would drive the outputs.
        QVERIFY(!f.rb_val[15]->isChecked());
        // Gives the form's loop time to send something it should not, before the log is found
        // empty.
        QTest::qWait(100);
        QCOMPARE(s.take_commands(), QByteArrayList());

        // A level: output 1 then output 2, with the controls disabled meanwhile.
        QTest::mouseClick(f.rb_val[0], Qt::LeftButton);
        // Both conditions are needed for the end of the work: the request has been taken back and
        // the controls are enabled again.
        QTRY_VERIFY(f.request() == frm_ana_stepzorplus::kNoRequest && s.ready());
        QCOMPARE(s.take_commands(), (QByteArrayList{"AOA60000.0", "AOB60000.0"}));
        QCOMPARE(f.lb_info->text(), QString("AOA60000.0\r\nAOB60000.0\r\n"));
        vrk::test::save_picture(&f, QStringLiteral("frm_ana_stepzorplus_volts_ma.png"));
        // Catches a layout where a control is cut off by the window's edge; the last radio button
        // and the calibration list are checked separately.
        for (QWidget* w : std::initializer_list<QWidget*>{f.fr_volts, f.lb_cal, f.btn_key,
                                                          f.btn_exit, f.lb_info})
            QVERIFY(f.rect().contains(w->geometry()));
        QVERIFY(f.fr_volts->rect().contains(f.rb_val[30]->geometry()));
        QVERIFY(!f.fr_volts->geometry().intersects(f.lb_cal->geometry()));
        QCOMPARE(s.value("AOA"), QByteArray("60000.0"));
        f.rb_val[25]->click();
        // Level 25 is -10 V and 4 mA, exactly points A and D, so the stored counts go out
        // unchanged.
        QCOMPARE(s.wait_for(2), (QByteArrayList{"AOA10000.0", "AOB20000.0"}));
        // The same level again sends again.
        f.rb_val[25]->click();
        QCOMPARE(s.wait_for(2), (QByteArrayList{"AOA10000.0", "AOB20000.0"}));
        f.rb_val[30]->click();
        // Level 30 is -15 V and 0 mA: 30000 - 15 x 2000 = 0 and 36000 - 12 x 2000 = 12000.
        QCOMPARE(s.wait_for(2), (QByteArrayList{"AOA0.0", "AOB12000.0"}));

        // Exit: direct driving off, then the end.
        QVERIFY(s.ready());
        f.btn_exit->click();
        QTRY_VERIFY(f.finished());
        QCOMPARE(s.take_commands(), (QByteArrayList{"AO-1"}));
        QCOMPARE(s.ends, 1);
        QVERIFY(!f.isVisible());
        // The one "AO-1" is enough to take output 1 out of direct driving; its value reads -1
        // afterwards.
        QCOMPARE(s.value("AOA"), QByteArray("-1"));
    }

    // With equal modes the captions have a single part. They and the calibration list use the
    // comma, while the commands keep the point.
    void both_volts_and_a_comma_locale() {
        tolz::set_number_separators(
            {QStringLiteral(","), QStringLiteral(";"), QStringLiteral(".")});
        Stepper s;
        QCOMPARE(s.form.rb_val[0]->text(), QString("15,00V"));
        QCOMPARE(s.form.rb_val[18]->text(), QString("-3,00V"));
        QVERIFY(s.form.lb_cal->text().startsWith("AT1A11673,5\r\n"));
        QTRY_VERIFY(s.ready());
        s.take_commands();
        s.form.rb_val[15]->click();
        QCOMPARE(s.wait_for(2), (QByteArrayList{"AOA32971.6", "AOB32971.6"}));
        s.form.close();
        // The form's loop has to finish before the Stepper is destroyed at the end of the test.
        QTRY_VERIFY(s.form.finished());
    }

    void the_keypad_opens_from_the_loop() {
        vrk::test::set_tech_mode(QStringLiteral("a"));
        Stepper s;
        QTRY_VERIFY(s.ready());
        // The stored mode is read again at the first tick: the keypad shows
        // the technician keys.
        bool disabled_meanwhile = false;
        vrk::test::OnShown<frm_key> shown([&](frm_key* k) {
            // Recorded while the keypad is open and checked after it has closed, since the form
            // enables its controls again by then.
            disabled_meanwhile = !s.form.btn_exit->isEnabled() && !s.form.btn_key->isEnabled() &&
                                 !s.form.fr_volts->isEnabled();
            QVERIFY(k->btn_key[12]->isVisibleTo(k));
            QVERIFY(k->isEnabled());
            // Put off to the event loop so the shown handler returns first. The keypad is the
            // context object, so the step is dropped if it goes away.
            QTimer::singleShot(0, k, [k] {
                QTRY_VERIFY(k->passes() >= 2);
                vrk::test::save_picture(k, QStringLiteral("frm_key_from_stepper.png"));
                k->btn_exit->click();
            });
        });
        // Clears the load commands, so the log after the click starts with the keypad's own.
        s.take_commands();
        s.form.btn_key->click();
        QTRY_COMPARE(shown.runs, 1);
        QTRY_VERIFY(s.ready());
        QVERIFY(disabled_meanwhile);
        const QByteArrayList c = s.take_commands();
        // Only the first three are compared; what follows while the keypad stays open is left
        // unchecked.
        QCOMPARE(c.mid(0, 3), (QByteArrayList{"L1", "L2", "ASA"}));
        QCOMPARE(s.form.request(), frm_ana_stepzorplus::kNoRequest);
        vrk::test::save_picture(&s.form, QStringLiteral("frm_ana_stepzorplus.png"));
        s.form.btn_exit->click();
        QTRY_VERIFY(s.form.finished());
        QCOMPARE(s.take_commands(), (QByteArrayList{"AO-1"}));
    }

    void closing_counts_as_exit_the_first_time_is_cancelled_data() {
        QTest::addColumn<int>("closes");
        QTest::newRow("once") << 1;
        // A later close lets the window go; the loop still ends the program.
        QTest::newRow("twice") << 2;
    }
    void closing_counts_as_exit_the_first_time_is_cancelled() {
        QFETCH(int, closes);
        Stepper s;
        QTRY_VERIFY(s.ready());
        s.take_commands();
        // The first close is refused and only raises the exit flag: the loop still has to send
        // "AO-1" while the form is alive.
        QVERIFY(!s.form.close());
        QVERIFY(s.form.isVisible());
        QVERIFY(s.form.exit_flag());
        if (closes == 2) {
            QVERIFY(s.form.close());
            QVERIFY(!s.form.isVisible());
        }
        // Whether the window is still visible or already gone, the loop ends the same way, with
        // one command and one call of the end callback.
        QTRY_VERIFY(s.form.finished());
        QCOMPARE(s.take_commands(), (QByteArrayList{"AO-1"}));
        QCOMPARE(s.ends, 1);
    }

private:
    // Kept as a member because begin() and end() are called from two functions, around each test.
    vrk::test::FreshStart fresh_;
};

VRK_TEST_CLASS(TestFrmAnaStepzorplus)
#include "tst_frm_ana_stepzorplus.moc"

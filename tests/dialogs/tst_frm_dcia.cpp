// The DC current amplifier dialog against the simulator: what it sends as the
// user types, the closing check with its range messages, and the adjustment
// behind the wait window.
#include "tests/dialogs/calibration_fixture.h"
#include "tests/dialogs/dialog_test.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_dcia.h"
#include "dialogs/register_dialogs.h"
#include "link/wait.h"
#include "mainwin/main_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using vrk::test::CalibrationChannel;
using vrk::test::ScriptedPrompter;
using vrk::test::sets_among;
using vrk::test::TestServices;

namespace {

// The replies the simulated channel 1 starts with: 4 mA at zero and 20 mA at full scale, a span of
// 16 mA that passes the closing check. The unit carries trailing blanks on purpose, since the
// dialog has to show it as plain "mA".
const std::map<QByteArray, QByteArray> kGood = {
    {"FS1", "20.0"}, {"UN1", "mA  "}, {"CC1A", "4"}, {"CC1C", "20"}};

// Base is the palette role behind a line edit's text. The match is exact, so another shade of red
// would count as not marked.
bool is_red(const QLineEdit* box) {
    return box->palette().color(QPalette::Base) == QColor(255, 0, 0);
}

} // namespace

class TestFrmDcia : public QObject {
    Q_OBJECT
private slots:
    // The prompter made here is given no answers, and cleanup checks it before letting it go. A
    // test that expects a message box scripts its own.
    void init() {
        // The locked test leaves the menus locked when it ends. Unlocking before each test, not
        // after that one, keeps the result independent of the order and of an early failure.
        vrk::test::set_menus_locked(false);
        unexpected_ = std::make_unique<ScriptedPrompter>();
    }
    void cleanup() {
        VERIFY_PROMPTER_DONE(*unexpected_);
        unexpected_.reset();
    }

    void opening_and_exit_send_nothing() {
        CalibrationChannel ch(1, "DCIA", kGood);
        frm_dcia d;
        // A bare command is a read, and a set has its value appended, as in "CC1A4". Opening reads
        // the three rows, the unit, then the three rows again; take() also empties the log, so the
        // later check sees the traffic of Exit alone.
        QCOMPARE(ch.take(), (QByteArrayList{"FS1", "CC1A", "CC1C", "UN1", "FS1", "CC1A", "CC1C"}));
        QCOMPARE(d.windowTitle(), QString("Calibrate CH1: DC Current Amplifier (Model DCIA)"));
        // The replies as received.
        QCOMPARE(d.txt_val[frm_dcia::kFullScale]->text(), QString("20.0"));
        QCOMPARE(d.txt_val[frm_dcia::kZero]->text(), QString("4"));
        QCOMPARE(d.txt_val[frm_dcia::kSpan]->text(), QString("20"));
        QCOMPARE(d.lb_title[frm_dcia::kSpan]->text(), QString("mA at +FS"));
        QCOMPARE(d.lb_unit[frm_dcia::kFullScale]->text(), QString("mA"));
        QCOMPARE(d.lb_unit[frm_dcia::kZero]->text(), QString("mA"));
        QVERIFY(!d.dcia_changed());
        d.btn_exit->click();
        QVERIFY(d.closed());
        // Exit reads the three rows once more but sends no set and no adjustment, as nothing was
        // typed.
        QCOMPARE(ch.take(), (QByteArrayList{"FS1", "CC1A", "CC1C"}));
    }

    // The limits work on magnitudes: -25 counts as more than 24, and 25 to -25 is a span of 50, so
    // that case gets no span message. 9 - 4 = 5 passes while 8.5 - 4 = 4.5 falls under 4.6.
    // Messages add up in the order zero, full scale, span.
    void the_range_messages() {
        struct Case {
            QByteArray zero, span;
            QString message;
        } cases[] = {
            {"4", "20", ""},
            {"4", "9", ""},
            {"4", "8.5", "mA span is less than 4.6 mA\r\n"},
            {"-25", "20", "mA at zero is more than 24mA\r\n"},
            {"4", "24.5", "mA at +FS is more than 24mA\r\n"},
            {"25", "-25", "mA at zero is more than 24mA\r\nmA at +FS is more than 24mA\r\n"},
            {"30", "30",
             "mA at zero is more than 24mA\r\nmA at +FS is more than 24mA\r\n"
             "mA span is less than 4.6 mA\r\n"},
            // A reply that is no number reads as 0.
            {"---", "3", "mA span is less than 4.6 mA\r\n"},
        };
        for (const Case& c : cases) {
            CalibrationChannel ch(2, "DCIA", {{"CC2A", c.zero}, {"CC2C", c.span}});
            ScriptedPrompter p;
            // The answer has to be queued before the click, because the message box takes it while
            // click() is still running. A case without a message queues none.
            if (!c.message.isEmpty()) p.gmb_answers.push_back(0);
            frm_dcia d;
            ch.take();
            d.btn_cal->click();
            const QByteArrayList sent = ch.take();
            // The check works on values read afresh from the module, so these three reads come
            // first whether or not it passes.
            QCOMPARE(sent.mid(0, 3), (QByteArrayList{"FS2", "CC2A", "CC2C"}));
            if (c.message.isEmpty()) {
                QVERIFY(d.closed());
                QCOMPARE(sent.mid(3), QByteArrayList{"CL2A"});
            } else {
                QVERIFY(!d.closed());
                // A failed check stops right after the reads: no adjustment command goes out and
                // the window stays open.
                QCOMPARE(sent.size(), 3);
                QCOMPARE(p.gmbs.back().prompt, c.message);
                QCOMPARE(p.gmbs.back().style, 0);
                QCOMPARE(p.gmbs.back().buttons, QString("OK"));
            }
            VERIFY_PROMPTER_DONE(p);
        }
    }

    void calibrate_adjusts_behind_the_wait_window() {
        CalibrationChannel ch(3, "DCIA", {{"CC3A", "4"}, {"CC3C", "12"}});
        TestServices services;
        frm_dcia d;
        // Next on untouched values skips the adjustment but still raises the tunnel flag, which is
        // the one counted below.
        d.btn_next->click(); // nothing changed: leaves at once
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        frm_dcia e;
        ch.take();
        // Calibrate, unlike Next, adjusts even though nothing was typed.
        e.btn_cal->click();
        QVERIFY(e.closed());
        QCOMPARE(ch.take(), (QByteArrayList{"FS3", "CC3A", "CC3C", "CL3A"}));
        QCOMPARE(wait::wait_title(), QString("Adjusting The DCIA"));
        QCOMPARE(wait::wait_prompt(), QString("Please Wait while the DCIA is adjusted"));
        // The span is 12 - 4 = 8 mA, half of 16, so the gain doubles: 2048 x 2 = 4096, and the
        // simulator holds 4095.
        QCOMPARE(ch.value("GN3A"), QByteArray("4095")); // the module adjusted itself
        // Still the one from Next in the first dialog: closing through Calibrate does not raise
        // the flag.
        QCOMPARE(services.tunnel_flags, 1);
    }

    void typing_sends_the_rows_that_are_numbers() {
        CalibrationChannel ch(1, "DCIA", kGood);
        ScriptedPrompter p;
        frm_dcia d;
        ch.take();
        QLineEdit* span = d.txt_val[frm_dcia::kSpan];
        span->setText("12a");
        QVERIFY(is_red(span));
        // An edit that leaves its own row unreadable sends nothing at all, not even the two good
        // rows, yet the dialog already counts as changed.
        QCOMPARE(ch.take(), QByteArrayList());
        QVERIFY(d.dcia_changed());
        span->setText("12");
        QVERIFY(!is_red(span));
        // One good edit sends each readable row, not just the edited one. The text follows the
        // command directly, so "FS1" with "20.0" goes out as "FS120.0".
        QCOMPARE(ch.take(), (QByteArrayList{"FS120.0", "CC1A4", "CC1C12"}));
        // A red row stays out of what the others send.
        d.txt_val[frm_dcia::kZero]->setText("4,5");
        QVERIFY(is_red(d.txt_val[frm_dcia::kZero]));
        d.txt_val[frm_dcia::kFullScale]->setText(" 25 ");
        // Blanks around a number are trimmed before sending. The zero row is missing because "4,5"
        // is no number: a comma is not taken as the decimal point.
        QCOMPARE(ch.take(), (QByteArrayList{"FS125", "CC1C12"}));
        // Signs or points without digits, an unfinished exponent, inner blanks and hexadecimal are
        // refused.
        for (const char* text : {"-", ".", "+", "", "1e", "--1", "- 4", "1 0", "0x10"}) {
            d.txt_val[frm_dcia::kZero]->setText(text);
            QVERIFY2(is_red(d.txt_val[frm_dcia::kZero]), text);
        }
        for (const char* text : {"-4", "+.5", "4.", "1E1", "-2.5e-1"}) {
            d.txt_val[frm_dcia::kZero]->setText(text);
            QVERIFY2(!is_red(d.txt_val[frm_dcia::kZero]), text);
        }
        // The rows go out in the order full scale, zero, span, so the span ends the log although
        // the zero row was edited.
        QCOMPARE(ch.take().last(), QByteArray("CC1C12"));
        // The module gets the text as typed, not a reformatted number.
        QCOMPARE(ch.value("CC1A"), QByteArray("-2.5e-1"));
        // The check keeps the window while the span is too small; the close
        // box runs the same check.
        p.gmb_answers.push_back(0);
        // With the span row at 12 this leaves 12 - 8 = 4 mA, below 4.6.
        d.txt_val[frm_dcia::kZero]->setText("8");
        d.close();
        // Polled, because the check need not be finished when close() returns.
        QTRY_COMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QString("mA span is less than 4.6 mA\r\n"));
        QVERIFY(!d.closed());
        d.txt_val[frm_dcia::kZero]->setText("4");
        ch.take();
        d.close();
        QTRY_VERIFY(d.closed());
        // The reads are filtered out, which leaves the adjustment: closing the window after a
        // change calibrates just as the buttons do.
        QCOMPARE(sets_among(ch.take()), QByteArrayList{"CL1A"});
        VERIFY_PROMPTER_DONE(p);
    }

    void a_refused_adjustment_is_told_and_the_window_stays() {
        CalibrationChannel ch(1, "DCIA", kGood);
        ch.refuse('A', "NO CAL");
        ScriptedPrompter p;
        TestServices services;
        p.gmb_answers.push_back(0);
        frm_dcia d;
        // Without a change Next would leave at once and the refusal would not come up.
        d.txt_val[frm_dcia::kSpan]->setText("19");
        d.btn_next->click();
        QVERIFY(!d.closed());
        QCOMPARE(services.tunnel_flags, 0);
        const QString told = p.gmbs.back().prompt;
        // Only the start is compared, as the elapsed time differs from run to run.
        QVERIFY2(
            told.startsWith("Adjusting The DCIA failed with message:\r\nNO CAL\r\nElapsed Time:"),
            qPrintable(told));
        // Told once: leaving without a further change does not try again.
        ch.take();
        d.btn_next->click();
        QVERIFY(d.closed());
        // The flag goes up when Next really leaves; the refused try above left it at 0.
        QCOMPARE(services.tunnel_flags, 1);
        QCOMPARE(sets_among(ch.take()), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void locked_shows_and_writes_nothing() {
        vrk::test::set_menus_locked(true);
        // 30 mA is out of range, so a closing check would raise a message here. None is scripted,
        // as a locked dialog leaves without the check.
        CalibrationChannel ch(1, "DCIA", {{"CC1A", "30"}});
        frm_dcia d;
        for (QWidget* w :
             std::vector<QWidget*>{d.txt_val[0], d.txt_val[1], d.txt_val[2], d.btn_cal})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d.btn_exit->isEnabled() && d.btn_next->isEnabled());
        // Even with the stored values changed behind its back.
        ch.set("CC1C", "21");
        d.txt_val[frm_dcia::kSpan]->setText("3"); // as a script could
        // click() on a disabled button does nothing, whereas setText() above still changes a
        // disabled box.
        d.btn_cal->click();
        QVERIFY(!d.closed());
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(sets_among(ch.take()), QByteArrayList());
    }

    void calibrates_from_the_main_window_table() {
        CalibrationChannel ch(2, "DCIA", {{"CC2A", "4"}, {"CC2C", "20"}, {"FS2", "2000"}});
        const QString title =
            vrk::test::open_registered<frm_dcia>(mainwin::Dialog::Dcia, [](frm_dcia& d) {
                // Leaves a red row for the picture; the next edit makes the row readable again
                // before calibrating.
                d.txt_val[frm_dcia::kSpan]->setText("20x");
                vrk::test::save_picture(&d, QStringLiteral("frm_dcia.png"));
                d.txt_val[frm_dcia::kSpan]->setText("19");
                d.btn_cal->click();
            });
        QCOMPARE(title, QString("Calibrate CH2: DC Current Amplifier (Model DCIA)"));
        QVERIFY(sets_among(ch.link.commands()).endsWith("CL2A"));
        QCOMPARE(ch.value("CC2C"), QByteArray("19"));
        // 2048 x 16 / 15 = 2184.5, rounded to 2185.
        QCOMPARE(ch.value("GN2A"), QByteArray("2185")); // 16 mA over a 15 mA span
    }

private:
    std::unique_ptr<ScriptedPrompter> unexpected_;
};

VRK_TEST_CLASS(TestFrmDcia)
#include "tst_frm_dcia.moc"

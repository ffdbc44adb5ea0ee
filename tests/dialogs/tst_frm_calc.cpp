// The calculation channel dialog against the simulator: the formulas of the
// fitted channels, what a formula choice and the RPN box write, the value
// boxes, and nothing under the lock.
#include "tests/dialogs/channel_fixture.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_calc.h"
#include "words/calc.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using vrk::test::ChannelFixture;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {

// "@B" with the string's 40 hex digits.
QByteArray rpn_set(Integer channel, const char* text) {
    // The result is a complete write command. For channel 3 and "12+" it is "@B3", then 31322B,
    // then 34 zeros: two hex digits per character, padded to 20 characters.
    return "@B" + QByteArray::number(channel) + words::calc::rpn_to_wire(text).toLatin1();
}

// The same digits without the command in front, which is the form the simulator stores and
// ch.value() returns. Use it to preset "@B3" in a fixture, and rpn_set() to compare with what the
// dialog sent.
QByteArray rpn_value(const char* text) {
    return words::calc::rpn_to_wire(text).toLatin1();
}

} // namespace

// The tests share one order: the fixture with its presets comes first, because the dialog queries
// the instrument while it is being constructed. A take_commands() right after construction drops
// those load queries, so that a later comparison sees just what the action under test sent.
class TestFrmCalc : public vrk::test::ChannelDialogTest {
    Q_OBJECT
private slots:
    // Formulas that need an unfitted channel are left out of the list, so a row number is not a
    // formula code. With one channel missing seven rows remain, and row 6 stands for code 26;
    // code_at() does that translation.
    void loads_the_formulas_of_the_fitted_channels() {
        struct Case {
            // Types of channels 1 and 2, handed to the fixture below; "NONE" means the channel is
            // not fitted.
            QByteArray type1, type2;
            QStringList items; // empty: all 27
        } cases[] = {
            {"DCSB", "ACUA", {}},
            {"NONE",
             "ACUA",
             {"CH2/A", "(CH2^2)/A", "Sqrt(CH2)/A", "CH2*A", "(CH2^2)*A", "Sqrt(CH2)*A",
              "User Defined"}},
            {"CTUA",
             "NONE",
             {"CH1/A", "(CH1^2)/A", "Sqrt(CH1)/A", "CH1*A", "(CH1^2)*A", "Sqrt(CH1)*A",
              "User Defined"}},
        };
        for (const Case& c : cases) {
            ChannelFixture ch(3,
                              {{"FS3", "200"},
                               {"CC3A", "2"},
                               {"CC3B", "-1.5"},
                               {"CC3C", "0"},
                               {"CF3", "0B000000"},
                               {"@B3", rpn_value("2D*A/")}},
                              {{1, c.type1}, {2, c.type2}});
            frm_calc d;
            // A command without an argument is a query and the same command with text after it is
            // a write, so this list shows that loading changes nothing. The order is part of the
            // comparison.
            QCOMPARE(ch.take_commands(),
                     (QByteArrayList{"FS3", "CF3", "CC3A", "CC3B", "CC3C", "@B3"}));
            QCOMPARE(d.windowTitle(), QString("Calibrate CH3: Calculation"));
            QCOMPARE(d.txt_input2[frm_calc::kFullScale]->text(), QString("200"));
            QCOMPARE(d.txt_input2[frm_calc::kConstantB]->text(), QString("-1.5"));
            QCOMPARE(d.txt_input2[frm_calc::kRpn]->text(), QString("2D*A/"));
            const QStringList items = vrk::test::items(d.ls_calc_type);
            if (c.items.isEmpty()) {
                QCOMPARE(items.size(), 27);
                QCOMPARE(items.first(), QString("(CH1*CH2)/A"));
                QCOMPARE(items[20], QString("CH1*A"));
                QCOMPARE(items.last(), QString("User Defined"));
                QCOMPARE(d.code_at(26), 26);
            } else {
                QCOMPARE(items, c.items);
                QCOMPARE(d.code_at(6), 26);
                // Seven rows are numbered 0 to 6, so row 7 is past the end and gives -1 instead of
                // a code.
                QCOMPARE(d.code_at(7), -1);
            }
            // Code 11, "(CH2^2)/A", is listed only while channel 2 is fitted.
            const int row = vrk::test::selected(d.ls_calc_type);
            // The preset word 0B000000 carries 0B, which is 11. With channel 1 missing that
            // formula sits in row 1, and with channel 2 missing it has no row, so the selection is
            // -1 and both sides compare as empty strings.
            QCOMPARE(row >= 0 ? items[row] : QString(),
                     c.type2 == "NONE" ? QString() : QString("(CH2^2)/A"));
            // A built-in formula: its string is shown, not edited.
            QVERIFY(!d.txt_input2[frm_calc::kRpn]->isEnabled());
            QVERIFY(d.ls_calc_type->isEnabled());
            QVERIFY(d.txt_input2[frm_calc::kFullScale]->isEnabled());
            d.btn_exit->click();
            QVERIFY(d.closed());
            // The load queries were taken above, so what is left comes from the checks and from
            // Exit; closing must not store anything.
            QCOMPARE(vrk::test::writes_among(ch.take_commands()), QByteArrayList());
        }
    }

    void the_key_help() {
        ChannelFixture ch(3);
        {
            frm_calc d;
            const QStringList lines = d.lb_rpn->text().split(u'\n');
            QCOMPARE(lines, words::calc::rpn_help_lines(false));
            QCOMPARE(lines.size(), 23);
            QCOMPARE(d.lb_title[frm_calc::kRpn]->text(), QString("RPN String"));
            QCOMPARE(d.lb_calc->text(), QString("Calculation Constants"));
            QCOMPARE(d.lb_calc_type->text(), QString("Calculation Type"));
            d.btn_exit->click();
        }
        // The mode is changed after the first dialog has gone out of scope and before the second
        // is built, so each dialog sees one mode from start to end. Mode "b" makes the help text
        // end with a different key.
        vrk::test::set_tech_mode(QStringLiteral("b"));
        frm_calc t;
        QCOMPARE(t.lb_rpn->text().split(u'\n').last(), QString("'%' Fmod"));
        t.btn_exit->click();
    }

    void a_formula_choice_writes_the_word_and_shows_the_string() {
        {
            ChannelFixture ch(3);
            frm_calc d;
            ch.take_commands();
            // No CF3 preset is given here, and the fixture's own word selects the first formula.
            QCOMPARE(vrk::test::selected(d.ls_calc_type), 0);
            // "Sqrt(CH2)*A", code 25 in bits 24 to 30.
            vrk::test::pick_row(d.ls_calc_type, 25);
            // 25 is hex 19, so the word after "CF3" is 19000000. "CL3A" follows the write, and the
            // string is queried last, so that the box shows the one belonging to the new formula:
            // "2qA*" is Sqrt(CH2)*A with the operators after their operands.
            QCOMPARE(ch.take_commands(), (QByteArrayList{"CF319000000", "CL3A", "@B3"}));
            QCOMPARE(d.txt_input2[frm_calc::kRpn]->text(), QString("2qA*"));
            QVERIFY(!d.txt_input2[frm_calc::kRpn]->isEnabled());
            QVERIFY(!d.lb_title[frm_calc::kRpn]->isEnabled());
            // "User Defined" keeps the string and opens it for typing.
            vrk::test::pick_row(d.ls_calc_type, 26);
            QCOMPARE(ch.take_commands(), (QByteArrayList{"CF31A000000", "CL3A", "@B3"}));
            QCOMPARE(d.txt_input2[frm_calc::kRpn]->text(), QString("2qA*"));
            QVERIFY(d.txt_input2[frm_calc::kRpn]->isEnabled());
            QVERIFY(d.lb_title[frm_calc::kRpn]->isEnabled());
            d.btn_exit->click();
        }
        // A code the list does not carry selects nothing and opens nothing.
        for (const QByteArray& cf : {QByteArray("1B000000"), QByteArray("7F000000")}) {
            ChannelFixture odd(3, {{"CF3", cf}});
            frm_calc e;
            QCOMPARE(vrk::test::selected(e.ls_calc_type), -1);
            QVERIFY(!e.txt_input2[frm_calc::kRpn]->isEnabled());
            e.btn_exit->click();
        }
    }

    void a_click_during_a_choice_is_sent_after_it() {
        ChannelFixture ch(3);
        // The 60 ms keep the first choice waiting long enough for the 30 ms timer to fire in the
        // middle of it. Shorten one without the other and the two choices may no longer overlap.
        ch.link.with([](sim::Instrument& in) { in.set_calibration_ms(60); });
        frm_calc d;
        ch.take_commands();
        // The second choice comes while "CL3A" of the first is waited for.
        QTimer::singleShot(30, &d, [&] { vrk::test::pick_row(d.ls_calc_type, 7); });
        // The timer has to be armed before this call, because the call processes events while it
        // waits and returns after both choices are done.
        vrk::test::pick_row(d.ls_calc_type, 5);
        // The two groups of three must not mix: a "CF307000000" ahead of the first "@B3" would
        // mean that the second choice cut into the first. The box ends with the string of the
        // later choice.
        QCOMPARE(ch.take_commands(),
                 (QByteArrayList{"CF305000000", "CL3A", "@B3", "CF307000000", "CL3A", "@B3"}));
        QCOMPARE(d.txt_input2[frm_calc::kRpn]->text(), QString("1A/"));
        d.btn_exit->click();
    }

    void typing_sends_every_valid_state() {
        // 1A is 26, "User Defined", the formula for which the RPN box accepts typing.
        ChannelFixture ch(3, {{"CF3", "1A000000"}});
        ScriptedPrompter p;
        frm_calc d;
        // The test moves the keyboard focus about, and widgets get focus only in an active window.
        vrk::test::show_active(d);
        QLineEdit* rpn = d.txt_input2[frm_calc::kRpn];
        QVERIFY(rpn->isEnabled());
        QCOMPARE(vrk::test::selected(d.ls_calc_type), 26);
        rpn->setFocus(Qt::TabFocusReason);
        // Typing at once, before the box selected its text, keeps every key.
        QTest::keyClicks(rpn, "1");
        // This runs the event loop, so that anything queued by the focus change happens before the
        // text is checked.
        QTest::qWait(10);
        QCOMPARE(rpn->text(), QString("1"));
        // Clearing the box is itself a change that sends the empty string; the next line discards
        // it so that counting starts with the first key.
        rpn->clear();
        ch.take_commands();
        QTest::keyClicks(rpn, "12+");
        // "12" leaves two operands without an operator and is still sent, so the check accepts
        // unfinished formulas. After each write CF3 is queried, since the instrument decides which
        // formula is now in force.
        QCOMPARE(ch.take_commands(), (QByteArrayList{rpn_set(3, "1"), "CF3", rpn_set(3, "12"),
                                                     "CF3", rpn_set(3, "12+"), "CF3"}));
        QCOMPARE(ch.value("@B3"), QByteArray("31322B") + QByteArray(34, '0'));
        // Characters outside the alphabet cannot be typed.
        QTest::keyClicks(rpn, "b4 ");
        QCOMPARE(rpn->text(), QString("12+"));
        QCOMPARE(ch.take_commands(), QByteArrayList());
        // A string that fails the check is red and stays here.
        QTest::keyClick(rpn, Qt::Key_Plus);
        QCOMPARE(rpn->text(), QString("12++"));
        QCOMPARE(rpn->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(ch.take_commands(), QByteArrayList());
        // The answer is queued first because the prompt appears inside the setFocus() call below.
        // Afterwards the focus must be back in the RPN box.
        p.gmb_answers.push_back(0);
        d.txt_input2[frm_calc::kFullScale]->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QString("Invalid RPN String -- Please correct"));
        QCOMPARE(p.gmbs[0].buttons, QString("OK"));
        QCOMPARE(p.gmbs[0].style, 16);
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(QApplication::focusWidget(), rpn);
        QTest::keyClick(rpn, Qt::Key_Backspace);
        QCOMPARE(rpn->palette().color(QPalette::Base),
                 QApplication::palette(rpn).color(QPalette::Base));
        // Back at "12+" the string is sent again, although the instrument already holds it.
        QCOMPARE(ch.take_commands(), (QByteArrayList{rpn_set(3, "12+"), "CF3"}));
        // Pasted text goes through the same check.
        for (const char* bad : {"1b", "4", "1+", "123ABC", "1n1n1n1n1n1n"}) {
            rpn->setText(bad);
            QCOMPARE(rpn->palette().color(QPalette::Base), QColor(255, 0, 0));
        }
        QCOMPARE(ch.take_commands(), QByteArrayList());
        rpn->clear();
        // An empty box is a valid state and is written as 40 zeros.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"@B3" + QByteArray(40, '0'), "CF3"}));
        // The list follows the formula the instrument then reports, sending nothing.
        ch.link.with([](sim::Instrument& in) { in.set_value("CF3", "05000000"); });
        rpn->setText("12+");
        // A "CF305000000" in this list would mean that selecting row 5 from code was taken for a
        // choice by the user.
        QCOMPARE(ch.take_commands(), (QByteArrayList{rpn_set(3, "12+"), "CF3"}));
        QCOMPARE(vrk::test::selected(d.ls_calc_type), 5);
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(ch.take_commands(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void each_value_box_sends_when_left() {
        ChannelFixture ch(3);
        ScriptedPrompter p;
        frm_calc d;
        vrk::test::show_active(d);
        QLineEdit* fs = d.txt_input2[frm_calc::kFullScale];
        QLineEdit* a = d.txt_input2[frm_calc::kConstantA];
        QLineEdit* b = d.txt_input2[frm_calc::kConstantB];
        // A box sends when it loses the focus, so the moves between boxes below are the real
        // actions, and setText() alone sends nothing.
        fs->setFocus(Qt::TabFocusReason);
        ch.take_commands();
        fs->setText("2.50");
        a->setFocus(Qt::TabFocusReason);
        a->setText("-1.25");
        b->setFocus(Qt::TabFocusReason);
        // Left unchanged: the full scale again with "CL3A", a constant alone.
        fs->setFocus(Qt::TabFocusReason);
        b->setFocus(Qt::TabFocusReason);
        // Any sign for a constant; a magnitude up to one millionth is 0.
        b->setText("0.0000001");
        fs->setFocus(Qt::TabFocusReason);
        // In order: leaving the full scale turns "2.50" into 2.5 and adds "CL3A"; A sends -1.25; B
        // sends its unchanged 0; the full scale repeats its pair; and B, now 0.0000001, sends 0.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS32.5", "CL3A", "CC3A-1.25", "CC3B0",
                                                     "FS32.5", "CL3A", "CC3B0"}));
        QCOMPARE(ch.value("CC3A"), QByteArray("-1.25"));
        // A full scale of 0, below 0 or taken as 0 is refused.
        for (const char* bad : {"0", "-5", "0.0000001"}) {
            fs->setText(bad);
            // The message box opens during the focus change, so its answer must be waiting
            // beforehand. The focus then returns to the full scale, ready for the next bad value.
            p.message_answers.push_back(platform::MsgAnswer::Ok);
            a->setFocus(Qt::TabFocusReason);
            QCOMPARE(p.messages.back().text, QString("Number must be positive\r\n"));
            QCOMPARE(QApplication::focusWidget(), fs);
        }
        fs->setText("1E3");
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        // The full scale still has the focus here, so "x" is not checked yet. The next line sends
        // 1E3 as 1000, and the one after it leaves A and brings up the message.
        a->setText("x");
        a->setFocus(Qt::TabFocusReason);
        fs->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.messages.back().text, QString("String must be numeric\r\n\r\n"));
        // Nothing was taken since the refused values, so this also shows that neither they nor "x"
        // reached the instrument.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS31000", "CL3A"}));
        d.btn_exit->click();
        VERIFY_PROMPTER_DONE(p);
    }

    void locked_only_queries() {
        // The lock is set before the dialog is built. The preset is "User Defined", which would
        // otherwise enable the RPN box, so a disabled box here is due to the lock.
        vrk::test::set_menus_locked(true);
        ChannelFixture ch(3, {{"CF3", "1A000000"}});
        ScriptedPrompter p;
        TestServices services;
        frm_calc d;
        for (QWidget* w : std::vector<QWidget*>{d.ls_calc_type, d.txt_input2[0], d.txt_input2[1],
                                                d.txt_input2[2], d.txt_input2[3], d.txt_input2[4]})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(vrk::test::selected(d.ls_calc_type), 26);
        vrk::test::show_active(d);
        ch.take_commands();
        vrk::test::verify_f12_report(d, p, services);
        d.btn_next->click();
        QVERIFY(d.closed());
        // Leaving by Next raises the flag once; the test below leaves by Exit and finds it at 0.
        QCOMPARE(services.tunnel_flags, 1);
        // This is stricter than looking for writes: after loading, neither the F12 report nor Next
        // may send even a query.
        QCOMPARE(ch.take_commands(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void opened_from_the_main_window_table() {
        for (const char* mode : {"none", "b"}) {
            vrk::test::set_tech_mode(QString::fromLatin1(mode));
            ChannelFixture ch(3, {{"CF3", "1A000000"}, {"@B3", rpn_value("12+3/")}});
            TestServices services;
            // The dialog is opened here through the main window's table instead of directly, and
            // the callback ends it with Exit. The title shows that the entry leads to this dialog
            // and to channel 3.
            const QString title = vrk::test::open_from_table<frm_calc>(
                mainwin::Dialog::Calc, QStringLiteral("frm_calc_%1.png").arg(mode),
                [](frm_calc& d) { d.btn_exit->click(); });
            QCOMPARE(title, QString("Calibrate CH3: Calculation"));
            QCOMPARE(services.tunnel_flags, 0);
            // The load queries are still in this list, so it is filtered for writes instead of
            // being compared with an empty one.
            QCOMPARE(vrk::test::writes_among(ch.link.commands()), QByteArrayList());
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it; Qt
// finds the private slots to run through that meta-object.
VRK_TEST_CLASS(TestFrmCalc)
#include "tst_frm_calc.moc"

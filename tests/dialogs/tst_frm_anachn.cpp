// The analog output assignment dialog against the simulator: the queries by
// each output's mode, the driving channel at the click, the scaling at Exit.
#include "tests/dialogs/dialog_test.h"
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_anachn.h"
#include "dialogs/register_dialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using vrk::test::Connected;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {

// Gives the checked button of a 1-based output as a 0-based option, or -1 when none is checked.
// The buttons lie flat in threes, so output 2 covers indexes 3 to 5, and button 5 is option 2.
int checked_option(const frm_anachn& d, int output) {
    for (int c = 0; c < 3; ++c)
        if (d.rb_chn1[static_cast<size_t>(3 * (output - 1) + c)]->isChecked()) return c;
    return -1;
}

// The dialog shows whether a field parses through its palette's Base colour: white when accepted,
// red when refused.
QColor base_of(const QLineEdit* field) {
    return field->palette().color(QPalette::Base);
}

// The load sequence with output 1 in mode 0 and output 2 in mode 1. The mode is asked again before
// each scaling value, since it picks the suffix: A and B for volts, C and D for milliamps.
const QByteArrayList kLoadVoltsMilliamps = {"AM1",  "AU1A", "AM1", "AU1B", "AM2", "AU2C", "AM2",
                                            "AU2D", "TY1",  "TY2", "TY3",  "A1",  "A2"};

} // namespace

class TestFrmAnachn : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test slot, so fresh_ brackets every test
    // separately.
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

    void reads_by_mode_and_sends_the_choice_at_the_click() {
        // AU1B and AU2C are not set here, so the 10 and 4 expected below are the simulator's own
        // values.
        Connected in({{"AM2", "1"}, {"AU1A", "-10"}, {"AU2D", "20.5"}, {"A1", "06"}, {"A2", "01"}},
                     {{2, "NONE"}});
        TestServices services;
        frm_anachn d;
        QCOMPARE(in.take_commands(), kLoadVoltsMilliamps);
        QCOMPARE(d.windowTitle(), QString("Channels driving the Analog Outputs"));
        QCOMPARE(d.fr_ana[1]->title(), QString("Analog Output 2"));
        QStringList titles, texts;
        for (int k = 0; k < 4; ++k) {
            titles << d.lb_title[k]->text();
            texts << d.txt_input[k]->text();
            QCOMPARE(base_of(d.txt_input[k]), QColor(Qt::white));
        }
        QCOMPARE(titles, (QStringList{"Volts at Zero", "Volts at FS", "mA at Zero", "mA at FS"}));
        QCOMPARE(texts, (QStringList{"-10", "10", "4", "20.5"}));
        // "A1" 6: 6 And 3 is channel 3. Channel 2's slot is empty.
        QCOMPARE(checked_option(d, 1), 2);
        // Output 2 is driven by channel 2, whose button is disabled for its empty slot. The button
        // still shows as checked, so the current assignment stays visible.
        QCOMPARE(checked_option(d, 2), 1);
        QCOMPARE(d.rb_chn1[1]->text(), QString("Channel 2"));
        for (int k = 0; k < 6; ++k)
            QCOMPARE(d.rb_chn1[k]->isEnabled(), k % 3 != 1);

        // Index 5 is output 2, option 2, hence "A202"; index 0 is output 1, option 0, hence
        // "A100". The click replaces the whole value, so A1 goes from 06 to 00 and its higher bit
        // is not kept.
        d.rb_chn1[5]->click();
        QCOMPARE(in.take_commands(), (QByteArrayList{"A202"}));
        QCOMPARE(services.config_changes, 1);
        d.rb_chn1[0]->click();
        QCOMPARE(in.take_commands(), (QByteArrayList{"A100"}));
        QCOMPARE(services.config_changes, 2);
        QCOMPARE(in.value("A1"), QByteArray("00"));
        QCOMPARE(in.value("A2"), QByteArray("02"));

        // Exit sends all four scalings, each after its output's mode; values
        // as loaded mark nothing changed.
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(in.take_commands(), (QByteArrayList{"AM1", "AU1A-10", "AM1", "AU1B10", "AM2",
                                                     "AU2C4", "AM2", "AU2D20.5"}));
        QCOMPARE(services.config_changes, 2);
    }

    void exit_waits_for_numbers_and_marks_a_changed_scaling() {
        Connected in({{"AM1", "1"}});
        TestServices services;
        frm_anachn d;
        // Drops the load queries, so the empty list after the loop shows that no refused Exit sent
        // anything.
        in.take_commands();
        // One bad field is enough to hold back all four scalings. A decimal comma is refused as
        // well as empty text and a lone sign.
        for (const QString bad : {"", "abc", "1,5", "-", "12.5.1"}) {
            d.txt_input[1]->setText(bad);
            QCOMPARE(base_of(d.txt_input[1]), QColor(Qt::red));
            d.btn_exit->click();
            QVERIFY(!d.closed());
        }
        QCOMPARE(in.take_commands(), QByteArrayList());
        d.txt_input[1]->setText(" 12.5 ");
        QCOMPARE(base_of(d.txt_input[1]), QColor(Qt::white));
        // "4.0" is the loaded 4: no change.
        d.txt_input[0]->setText("4.0");
        d.btn_exit->click();
        QVERIFY(d.closed());
        // The text goes out as typed but trimmed: "4.0" stays "4.0", while " 12.5 " becomes
        // "12.5". Only the second differs in value from what was loaded, and that gives the single
        // config change.
        QCOMPARE(in.take_commands(), (QByteArrayList{"AM1", "AU1C4.0", "AM1", "AU1D12.5", "AM2",
                                                     "AU2A0", "AM2", "AU2B10"}));
        QCOMPARE(in.value("AU1D"), QByteArray("12.5"));
        QCOMPARE(services.config_changes, 1);
        // A close from the window manager or Esc does not leave.
        frm_anachn e;
        e.close();
        QTest::keyClick(&e, Qt::Key_Escape);
        // Lets any event still queued by the close and the key press run before the dialog is
        // checked to be open.
        QApplication::processEvents();
        QVERIFY(!e.closed());
        e.btn_exit->click();
        QVERIFY(e.closed());
    }

    void locked_shows_and_sends_nothing() {
        // Must come before the dialog is built, as the buttons and fields are checked right after
        // construction.
        vrk::test::set_menus_locked(true);
        Connected in;
        TestServices services;
        frm_anachn d;
        in.take_commands();
        for (QRadioButton* rb : d.rb_chn1)
            QVERIFY(!rb->isEnabled());
        for (QLineEdit* t : d.txt_input)
            QVERIFY(t->isReadOnly());
        QCOMPARE(checked_option(d, 2), 1);
        // A read-only QLineEdit still takes setText from code. The field now differs from the
        // loaded "0", so Exit has a change it could send, and AU1A must keep its value all the
        // same.
        d.txt_input[0]->setText("5");
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(in.take_commands(), QByteArrayList());
        QCOMPARE(services.config_changes, 0);
        QCOMPARE(in.value("AU1A"), QByteArray("0"));
    }

    void a_mode_or_channel_without_a_name_is_left_alone() {
        // Mode 2 names no scaling letter; low bits 3 name no channel.
        Connected in({{"AM2", "2"}, {"A1", "03"}, {"A2", "FF"}});
        frm_anachn d;
        // AM2 is still asked once for each of its two fields, but no AU2 query follows either
        // time.
        QCOMPARE(in.take_commands(), (QByteArrayList{"AM1", "AU1A", "AM1", "AU1B", "AM2", "AM2",
                                                     "TY1", "TY2", "TY3", "A1", "A2"}));
        QCOMPARE(d.lb_title[2]->text(), QString("mA at Zero"));
        QVERIFY(!d.txt_input[2]->isEnabled() && !d.txt_input[3]->isEnabled());
        QCOMPARE(d.txt_input[3]->text(), QString());
        QCOMPARE(checked_option(d, 1), -1);
        // FF And 3 is 3, so output 2 ends up with no button checked, just like output 1 with 03.
        QCOMPARE(checked_option(d, 2), -1);
        d.btn_exit->click();
        QVERIFY(d.closed());
        // Exit follows the same rule as the load: output 2 gets its two mode queries and no
        // scaling, and the unnamed channel values are not written back.
        QCOMPARE(in.take_commands(),
                 (QByteArrayList{"AM1", "AU1A0", "AM1", "AU1B10", "AM2", "AM2"}));
        QCOMPARE(in.value("A1"), QByteArray("03"));
    }

    void opened_from_the_main_window_table() {
        Connected in({{"AM2", "1"}});
        TestServices services;
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Anachn));
        vrk::test::OnShown<frm_anachn> shown([](frm_anachn* d) {
            // The picture is taken before the geometry checks, so it exists even when one of them
            // fails.
            vrk::test::save_picture(d, QStringLiteral("frm_anachn.png"));
            // The note and E&xit side by side, everything inside the window.
            QVERIFY(!d->lb_desc->geometry().intersects(d->btn_exit->geometry()));
            QVERIFY(d->rect().contains(d->lb_desc->geometry()));
            QVERIFY(d->rect().contains(d->btn_exit->geometry()));
            QVERIFY(d->rect().contains(d->fr_ana[1]->geometry()));
            d->btn_exit->click();
        });
        QWidget owner;
        QVERIFY(mainwin::open_dialog(mainwin::Dialog::Anachn, &owner));
        // The checks above live in the callback and would be skipped silently if it never ran, so
        // the run count is part of the test.
        QCOMPARE(shown.runs, 1);
        QCOMPARE(services.config_changes, 0);
    }

private:
    vrk::test::FreshStart fresh_;
};

VRK_TEST_CLASS(TestFrmAnachn)
#include "tst_frm_anachn.moc"

// The frequency input dialog against the simulator: the flag word each click
// writes, the values each box sends when left, and nothing under the lock.
#include "tests/dialogs/channel_fixture.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_ctua.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using vrk::test::ChannelFixture;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {
// The {channel, "CTUA"} pair gives the channel its module type. A value not passed in falls to
// whatever the fixture holds, so a test that relies on a stored flag word passes it, as with
// {"CF1", "07000300"}.
ChannelFixture frequency_channel(Integer channel, std::map<QByteArray, QByteArray> values = {}) {
    return ChannelFixture(channel, values, {{channel, "CTUA"}});
}
} // namespace

// Qt Test runs the private slots one by one as separate tests, so a new case needs only another
// slot here. Each builds its fixture before its dialog, because the dialog reads the channel in
// its constructor.
class TestFrmCtua : public vrk::test::ChannelDialogTest {
    Q_OBJECT
private slots:
    void shows_the_channel_and_sends_the_word_at_each_click() {
        ChannelFixture ch(2,
                          {{"FS2", "5000"},
                           {"CC2C", "100"},
                           {"CC2D", "1000"},
                           {"UN2", "rpm  "},
                           {"CF2", "04000600"}},
                          {{2, "CTUA"}});
        frm_ctua d;
        // The constructor alone has sent these five reads, in this order. take_commands also
        // empties the log, so the next check sees only what the clicks send.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS2", "CC2C", "CC2D", "UN2", "CF2"}));
        QCOMPARE(d.windowTitle(), QString("Calibrate CH2: Frequency Input Module (Model CTUA)"));
        QCOMPARE(d.txt_value[frm_ctua::kFullScale]->text(), QString("5000"));
        QCOMPARE(d.txt_value[frm_ctua::kXdcrValue]->text(), QString("100"));
        QCOMPARE(d.txt_value[frm_ctua::kXdcrFrequency]->text(), QString("1000"));
        // The stored unit is "rpm" with trailing blanks and the label shows it without them. The
        // third box keeps "Hz" whatever unit the channel has.
        QCOMPARE(d.lb_unit[0]->text(), QString("rpm"));
        QCOMPARE(d.lb_unit[1]->text(), QString("rpm"));
        QCOMPARE(d.lb_unit[2]->text(), QString("Hz"));
        QCOMPARE(d.lb_value[2]->text(), QString("Xdcr Frequency"));
        QCOMPARE(d.txt_value[2]->toolTip(),
                 QString("The frequency in Hz, the corresponds to the \"Xdcr Value\""));
        QCOMPARE(d.txt_value[1]->toolTip(),
                 QString("An convienient value in engineering unit to calibrate the Xdcr at"));
        QCOMPARE(vrk::test::items(d.ls_threshold),
                 (QStringList{"TTL", "TTL (Quadrature)", "10mVp-p", "20mVp-p", "50mVp-p",
                              "100mVp-p", "200mVp-p"}));
        QCOMPARE(d.cb_flag[frm_ctua::kFiltered]->text(), QString("Filtered "));
        QCOMPARE(d.fr_zero_return->title(), QString("Lowest Freq."));
        // 0x04000600: filtered, 200mVp-p, 1% of FS.
        QVERIFY(d.cb_flag[frm_ctua::kFiltered]->isChecked());
        QVERIFY(!d.cb_flag[frm_ctua::kInverted]->isChecked());
        QVERIFY(d.rb_zero_return[0]->isChecked());
        // The type is the row number in bits 8 to 15 of the word: 0x0600 gives row 6, the last of
        // the seven.
        QCOMPARE(vrk::test::selected(d.ls_threshold), 6);

        // "TTL (Quadrature)", inverted, not filtered, 0.01% of FS.
        d.cb_flag[frm_ctua::kInverted]->click();
        d.cb_flag[frm_ctua::kFiltered]->click();
        vrk::test::pick_row(d.ls_threshold, 1);
        d.rb_zero_return[1]->click();
        // Each click sends the whole word and then CL2A. In the top byte 4 is filtered, 2 inverted
        // and 1 the second zero return button: 04 becomes 06, then 02 once the filter is off, and
        // 03 at the end. Picking row 1 changes only 0600 to 0100.
        QCOMPARE(ch.take_commands(),
                 (QByteArrayList{"CF206000600", "CL2A", "CF202000600", "CL2A", "CF202000100",
                                 "CL2A", "CF203000100", "CL2A"}));
        QCOMPARE(ch.value("CF2"), QByteArray("03000100"));
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(ch.take_commands(), QByteArrayList());
    }

    // The click under test is the inverted box, which adds 02 to the top byte. In F1FF02FF only 01
    // of the top byte and the type 02 belong to a field, so the word sent is 03000200. A type such
    // as 09 selects no row (-1) but still goes back out unchanged.
    void a_type_the_list_lacks_is_kept_and_other_bits_are_cleared() {
        struct Case {
            QByteArray stored;
            int row;
            QByteArray first_click; // ticking "Inverted Polarity"
        } cases[] = {
            {"00000900", -1, "CF102000900"},
            {"0000FF00", -1, "CF10200FF00"},
            // Bits outside the four fields are shown by nothing and written as 0.
            {"F1FF02FF", 2, "CF103000200"},
            {"00000000", 0, "CF102000000"},
        };
        for (const Case& c : cases) {
            ChannelFixture ch = frequency_channel(1, {{"CF1", c.stored}});
            frm_ctua d;
            QCOMPARE(vrk::test::selected(d.ls_threshold), c.row);
            ch.take_commands();
            d.cb_flag[frm_ctua::kInverted]->click();
            QCOMPARE(ch.take_commands(), (QByteArrayList{c.first_click, "CL1A"}));
            // Once the user picks a type, the list's own value goes.
            vrk::test::pick_row(d.ls_threshold, 4);
            // mid(3, 4) takes the upper half of the word just sent: "CF102000900" gives "0200", so
            // picking row 4 must send CF102000400.
            QCOMPARE(ch.take_commands().value(0), "CF1" + c.first_click.mid(3, 4) + "0400");
            d.btn_exit->click();
        }
    }

    // Focus moves are what drive this test, so the window has to be shown and active first.
    // Without that the boxes would get no focus events and would send nothing.
    void each_value_box_sends_when_left() {
        ChannelFixture ch = frequency_channel(1);
        ScriptedPrompter p;
        frm_ctua d;
        vrk::test::show_active(d);
        QLineEdit* fs = d.txt_value[frm_ctua::kFullScale];
        QLineEdit* value = d.txt_value[frm_ctua::kXdcrValue];
        QLineEdit* hz = d.txt_value[frm_ctua::kXdcrFrequency];
        fs->setFocus(Qt::TabFocusReason);
        // Entering by Tab selects the whole text. The check polls because the selection need not
        // be there as soon as setFocus returns.
        QTRY_COMPARE(fs->selectedText(), fs->text());
        fs->setText("50.0");
        ch.take_commands();
        value->setFocus(Qt::TabFocusReason);
        // Left unchanged, a box sends its value again.
        hz->setFocus(Qt::MouseFocusReason);
        // "FS150" is FS, channel 1 and the value 50, not 150: the text "50.0" goes out as the
        // number 50. The second pair comes from the box that was only passed through.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS150", "CL1A", "CC1C0.5", "CL1A"}));
        QCOMPARE(ch.value("FS1"), QByteArray("50"));

        // Not positive, or taken as 0: told, the focus back, nothing sent.
        for (const char* bad : {"0", "-1", "0.0000001"}) {
            hz->setText(bad);
            p.message_answers.push_back(platform::MsgAnswer::Ok);
            fs->setFocus(Qt::TabFocusReason);
            QCOMPARE(p.messages.back().title, QString("Input error"));
            QCOMPARE(p.messages.back().text, QString("Number must be positive\r\n"));
            QCOMPARE(QApplication::focusWidget(), hz);
            QCOMPARE(ch.take_commands(), QByteArrayList());
        }
        // A window switch is no leaving.
        hz->setText("1e3");
        QWidget other;
        vrk::test::show_active(other);
        QCOMPARE(ch.take_commands(), QByteArrayList());
        vrk::test::show_active(d);
        hz->setFocus(Qt::TabFocusReason);

        // Exit leaves the box first, so its value goes out before the close.
        d.btn_exit->click();
        // click() does not move the focus by itself, so the value can only go out because the exit
        // handler deals with the box still being edited. "1e3" is sent as 1000.
        QVERIFY(d.closed());
        QCOMPARE(ch.take_commands(), (QByteArrayList{"CC1D1000", "CL1A"}));
        VERIFY_PROMPTER_DONE(p);
    }

    void exit_stays_while_the_box_left_is_bad() {
        ChannelFixture ch = frequency_channel(3, {});
        ScriptedPrompter p;
        frm_ctua d;
        vrk::test::show_active(d);
        QLineEdit* value = d.txt_value[frm_ctua::kXdcrValue];
        value->setFocus(Qt::TabFocusReason);
        ch.take_commands();
        value->setText("abc");
        // The red background appears as soon as the text is set, before the box is left; the
        // message waits until then.
        QCOMPARE(value->palette().color(QPalette::Base), QColor(255, 0, 0));
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        d.btn_exit->click();
        // Exactly one message: the refused exit and the box being left must not both report the
        // same text.
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QString("String must be numeric\r\n\r\n"));
        QVERIFY(!d.closed());
        QCOMPARE(QApplication::focusWidget(), value);
        QCOMPARE(ch.take_commands(), QByteArrayList());
        value->setText("2");
        d.btn_exit->click();
        QVERIFY(d.closed());
        // Only writes are compared here, so reads in the log do not matter. "CC3C2" is the value 2
        // for channel 3.
        QCOMPARE(vrk::test::writes_among(ch.take_commands()), (QByteArrayList{"CC3C2", "CL3A"}));
        VERIFY_PROMPTER_DONE(p);
    }

    void locked_shows_and_writes_nothing_but_f12_and_next_work() {
        // The lock is set before the dialog is built, and the dialog must come up disabled with
        // the stored settings still on view. 07000300 is 4 + 2 + 1 in the top byte, so both boxes
        // and the second radio button are set, and type 3.
        vrk::test::set_menus_locked(true);
        ChannelFixture ch = frequency_channel(1, {{"CF1", "07000300"}});
        ScriptedPrompter p;
        TestServices services;
        services.report = QStringLiteral("Technical Information\r\nCH1 CTUA");
        frm_ctua d;
        for (QWidget* w : std::vector<QWidget*>{d.txt_value[0], d.txt_value[1], d.txt_value[2],
                                                d.cb_flag[0], d.cb_flag[1], d.rb_zero_return[0],
                                                d.rb_zero_return[1], d.ls_threshold})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d.cb_flag[0]->isChecked() && d.cb_flag[1]->isChecked());
        QVERIFY(d.rb_zero_return[1]->isChecked());
        QCOMPARE(vrk::test::selected(d.ls_threshold), 3);
        vrk::test::show_active(d);
        ch.take_commands();
        vrk::test::verify_f12_report(d, p, services);
        d.btn_next->click();
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        // The log was emptied before F12, so this covers both the report and the Next button:
        // neither may send a command.
        QCOMPARE(ch.take_commands(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void opened_from_the_main_window_table() {
        ChannelFixture ch = frequency_channel(1, {{"UN1", "l/min"}});
        TestServices services;
        const QString title = vrk::test::open_from_table<frm_ctua>(
            mainwin::Dialog::Ctua, QStringLiteral("frm_ctua.png"),
            [](frm_ctua& d) { d.btn_next->click(); });
        QCOMPARE(title, QString("Calibrate CH1: Frequency Input Module (Model CTUA)"));
        QCOMPARE(services.tunnel_flags, 1);
        // This log has not been emptied since the fixture was built, so it holds the dialog's
        // opening reads too. Filtering for writes leaves nothing if opening and Next changed no
        // setting.
        QCOMPARE(vrk::test::writes_among(ch.link.commands()), QByteArrayList());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included at the end, after the
// full class definition it needs.
VRK_TEST_CLASS(TestFrmCtua)
#include "tst_frm_ctua.moc"

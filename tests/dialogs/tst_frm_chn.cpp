// The channel settings dialog against the simulator: what it shows of the
// stored words, and exactly what its close writes.
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/link/sim_link.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_chn.h"
#include "dialogs/register_dialogs.h"
#include "mainwin/main_services.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

using vrk::test::Channel;
using vrk::test::items;
using vrk::test::save_picture;
using vrk::test::ScriptedPrompter;
using vrk::test::selected;
using vrk::test::sets_of;
using vrk::test::TestServices;

// A test stores the words in a Channel, builds frm_chn, which reads them in its constructor,
// changes widgets and closes. Unlike the calibration dialogs, this one sends nothing at a change,
// so the log is cleared just before the close and then shows only what the close does.
class TestFrmChn : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test slot. Tests here switch the
    // technician mode and the menu lock, and fresh_ brackets each of them.
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

    void shows_the_channel_and_writes_at_close_in_order() {
        Channel ch(1, {{"LC1", "47"},
                       {"CK1", "3A"},
                       {"FL1", "04"},
                       {"HL1", "10000"},
                       {"LL1", "-10000"},
                       {"HH1", "5"},
                       {"LH1", "0"},
                       {"UN1", "lb   "}});
        ScriptedPrompter p;
        frm_chn d;
        // The load is nine queries in a fixed order, with no set among them.
        QCOMPARE(ch.link.commands(),
                 (QByteArrayList{"FS1", "UN1", "HL1", "LL1", "HH1", "LH1", "LC1", "CK1", "FL1"}));
        QCOMPARE(d.windowTitle(), QString("Settings CH1: DC Strain Gage Amplifier (Model DCSB)"));
        QCOMPARE(d.txt_input[frm_chn::kFullScale]->text(), QString("10000"));
        QVERIFY(!d.txt_input[frm_chn::kFullScale]->isEnabled());
        // The stored name is filled up with blanks to five characters, and the box shows it
        // without them.
        QCOMPARE(d.txt_input[frm_chn::kUnitName]->text(), QString("lb"));
        QCOMPARE(d.txt_input[frm_chn::kLowLimit]->text(), QString("-10000"));
        QCOMPARE(d.txt_input[frm_chn::kHighHysteresis]->text(), QString("5"));
        // LC 0x47: absolute, both latches, held data.
        QVERIFY(d.cb_stuff[frm_chn::kAbsolute]->isChecked());
        QVERIFY(d.cb_stuff[frm_chn::kLatchHigh]->isChecked());
        QVERIFY(d.cb_stuff[frm_chn::kLatchLow]->isChecked());
        QVERIFY(!d.cb_stuff[frm_chn::kNoFlash]->isChecked());
        // Bits 4 to 6 of LC hold the limit data option: 0x47 has 4 there, while the low digit 7
        // sets the three ticked boxes.
        QVERIFY(d.rb_limit_data[4]->isChecked());
        // CK 0x3A on a strain gage channel: the counter's box is hidden but kept.
        QVERIFY(d.cb_stuff[frm_chn::kResetKeepsTare]->isChecked());
        QVERIFY(d.cb_stuff[frm_chn::kResetCounter]->isHidden());
        QVERIFY(d.cb_stuff[frm_chn::kResetCounter]->isChecked());
        // The high digit of CK is the resolution row, here 3 of 0x3A. The low digit holds the tick
        // boxes.
        QCOMPARE(selected(d.ls_display), 3);
        QCOMPARE(selected(d.ls_filter), 4);
        // The first filter depends on the module: 1000 Hz here, 200 Hz for the ACUA type in a
        // later test.
        QCOMPARE(d.ls_filter->item(0)->text(), QString("1000 Hz"));

        // A limit changed by 20 parts per million goes out as typed, one by 5
        // does not; 0 over a stored 5 goes out, 0 over a stored 0 does not.
        ch.link.clear_log();
        d.txt_input[frm_chn::kHighLimit]->setText("10000.2");
        d.txt_input[frm_chn::kLowLimit]->setText("-10000.05");
        d.txt_input[frm_chn::kHighHysteresis]->setText("0");
        d.txt_input[frm_chn::kLowHysteresis]->setText("0.0");
        d.txt_input[frm_chn::kUnitName]->setText("kg");
        d.ls_filter->setCurrentRow(6);
        d.cb_stuff[frm_chn::kNoTare]->setChecked(true);
        QTest::mouseClick(d.btn_exit, Qt::LeftButton);
        QVERIFY(d.closed());
        // LC and CK go out without being read first. The filter and each limit are queried again
        // and set only if they differ, so "LL1" and "LH1" stand without a set after them. The unit
        // name goes out without a query. Ticking "no tare" sets bit 0 of CK, which turns 3A into
        // 3B, and row 6 of the filter becomes "06".
        QCOMPARE(ch.link.commands(),
                 (QByteArrayList{"LC147", "CK13B", "FL1", "FL106", "UN1kg", "HL1", "HL110000.2",
                                 "LL1", "HH1", "HH10", "LH1"}));
        QCOMPARE(ch.value("HL1"), QByteArray("10000.2"));
        QCOMPARE(ch.value("FL1"), QByteArray("06"));
        VERIFY_PROMPTER_DONE(p);
    }

    // LC and CK are written back even if nothing was touched, so bits that the dialog cannot show
    // must come back as they were stored. Each case stores two bytes, closes the dialog and
    // compares what is sent.
    void option_bytes_keep_what_the_dialog_cannot_show() {
        struct Case {
            QByteArray lc, ck, type;
            QByteArray lc_out, ck_out;
            int limit_data, resolution;
        } cases[] = {
            {"47", "00", "DCSB", "LC147", "CK100", 4, 0},
            // Bit 7 of LC has no box; it goes back as stored.
            {"C7", "00", "DCSB", "LC1C7", "CK100", 4, 0},
            // Limit data 5 and resolution 8 have no item outside the technician lists.
            {"50", "80", "DCSB", "LC150", "CK180", -1, -1},
            {"07", "F5", "ACUA", "LC107", "CK1F5", 0, -1},
            {"3A", "3A", "UDCA", "LC13A", "CK13A", 3, 3},
        };
        for (const Case& c : cases) {
            Channel ch(1, {{"LC1", c.lc}, {"CK1", c.ck}}, c.type);
            frm_chn d;
            int checked = -1;
            // No button may be checked at all, and then checked stays -1. That is expected for
            // option 5 of 0x50, as the dialog has only buttons 0 to 4.
            for (int i = 0; i < 5; ++i)
                if (d.rb_limit_data[i]->isChecked()) checked = i;
            QCOMPARE(checked, c.limit_data);
            QCOMPARE(selected(d.ls_display), c.resolution);
            // The counter's box is shown for the UDCA type and hidden for the other types of the
            // table.
            QCOMPARE(!d.cb_stuff[frm_chn::kResetCounter]->isHidden(), c.type == "UDCA");
            ch.link.clear_log();
            // The window's own close has to write the same as the Exit button. The dialog may end
            // a little later, hence the waiting check.
            d.close(); // the close box
            QTRY_VERIFY(d.closed());
            const QByteArrayList sets = sets_of(ch.link.commands());
            // value() gives an empty entry if a command is absent, so a short list fails the
            // comparison and does not run past its end.
            QCOMPARE(sets.value(0), c.lc_out);
            QCOMPARE(sets.value(1), c.ck_out);
            // Filter and limits were not changed, so they add no set.
            QCOMPARE(sets.size(), 3); // and the unit name
        }
        // Choosing a resolution and a limit data option replaces only their bits.
        Channel ch(1, {{"LC1", "D3"}, {"CK1", "8F"}});
        frm_chn d;
        d.ls_display->setCurrentRow(2);
        d.rb_limit_data[1]->setChecked(true);
        ch.link.clear_log();
        d.btn_exit->click();
        QCOMPARE(sets_of(ch.link.commands()).mid(0, 2), (QByteArrayList{"LC193", "CK12F"}));
    }

    void a_filter_beyond_the_list_is_kept() {
        // 0C is hex for 12, while the normal list ends at row 10.
        Channel ch(2, {{"FL2", "0C"}});
        ScriptedPrompter p;
        // The prompt comes from the constructor, so the answer has to be queued before the dialog
        // is built.
        p.gmb_answers.push_back(0);
        frm_chn d;
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QString("Filter Setting (12) out of range!"));
        QCOMPARE(p.gmbs[0].buttons, QString("OK"));
        QCOMPARE(p.gmbs[0].style, 16);
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(d.ls_filter->count(), 11);
        QCOMPARE(selected(d.ls_filter), -1);
        ch.link.clear_log();
        d.btn_exit->click();
        // With no row selected, the close neither asks for the filter nor sets it. Writing a row
        // of -1 or 0 here would lose the stored 12.
        for (const QByteArray& c : ch.link.commands())
            QVERIFY2(!c.startsWith("FL"), c);
        QCOMPARE(ch.value("FL2"), QByteArray("0C"));
        VERIFY_PROMPTER_DONE(p);

        // The technician lists hold it, and the extra resolution items.
        vrk::test::set_tech_mode(QStringLiteral("b"));
        // A second dialog is needed, since the lists are filled at construction. Its 14 rows
        // include row 12, so the same stored word selects a row and no prompt is queued for it.
        frm_chn t;
        QCOMPARE(t.ls_filter->count(), 14);
        QCOMPARE(selected(t.ls_filter), 12);
        QCOMPARE(t.ls_filter->item(1)->text(), QString("72.1 Hz"));
        QCOMPARE(t.ls_filter->item(0)->text(), QString("200 Hz")); // ACUA
        // The two extra items follow the seven normal ones. 20.0 is the full scale of 10000
        // divided by 500.
        QCOMPARE(items(t.ls_display).mid(7), (QStringList{"20.0   (1:500)", "None"}));
        // The technician list has a background colour of its own. Outside this mode the next test
        // expects the standard one.
        QCOMPARE(t.ls_display->palette().color(QPalette::Base),
                 platform::twips::color_from_bgr(0x20E0E0));
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        save_picture(&t, QStringLiteral("frm_chn_technician.png"));
        t.btn_exit->click();
        VERIFY_PROMPTER_DONE(p);
    }

    void the_resolution_list_of_full_scale_10000() {
        {
            Channel ch(1);
            frm_chn d;
            // Each item is the full scale divided by its number of parts: 10000 / 100,000 is 0.1
            // and 10000 / 1,000 is 10.0. The row is what goes into the high digit of CK.
            QCOMPARE(items(d.ls_display),
                     (QStringList{"0.1   (1:100,000)", "0.2   (1:50,000)", "0.5   (1:20,000)",
                                  "1.0   (1:10,000)", "2.0   (1:5,000)", "5.0   (1:2,000)",
                                  "10.0   (1:1,000)"}));
            QCOMPARE(items(d.ls_filter),
                     (QStringList{"1000 Hz", "100. Hz", "50.0 Hz", "20.0 Hz", "10.0 Hz", "5.00 Hz",
                                  "2.00 Hz", "1.00 Hz", "0.50 Hz", "0.20 Hz", "0.10 Hz"}));
            QCOMPARE(d.ls_display->palette().color(QPalette::Base),
                     QApplication::palette(d.ls_display).color(QPalette::Base));
            d.btn_exit->click();
        }
        // A full scale that is no number gives a list all the same.
        Channel bad(1, {{"FS1", "---"}});
        // The load must get through without a number to divide. The list keeps its seven rows,
        // filled with zeros, so a stored resolution still has a row to select.
        frm_chn e;
        QCOMPARE(e.ls_display->count(), 7);
        QCOMPARE(e.ls_display->item(0)->text(), QString("0.00000   (1:0)"));
        e.btn_exit->click();
    }

    // Channel 3 is the calculation channel, so the filter list with its label and the two boxes
    // for raw data and the counter are hidden.
    void channel_3_has_no_filter() {
        Channel ch(3);
        frm_chn d;
        QVERIFY(d.ls_filter->isHidden() && d.lb_filter->isHidden());
        QVERIFY(d.cb_stuff[frm_chn::kMaxMinRaw]->isHidden());
        QVERIFY(d.cb_stuff[frm_chn::kResetCounter]->isHidden());
        QCOMPARE(d.windowTitle(), QString("Settings CH3: Calculation"));
        d.btn_exit->click();
        const QByteArrayList all = ch.link.commands();
        // This shows that the close did write, without which the search for "FL" below would pass
        // on a dialog that sent nothing. The log is not cleared here, so the search covers the
        // load as well.
        QVERIFY(all.contains("LC300"));
        for (const QByteArray& c : all)
            QVERIFY2(!c.startsWith("FL"), c);
    }

    void locked_shows_and_writes_nothing() {
        vrk::test::set_menus_locked(true);
        // The stored filter 12 is out of range again, and the prompt for it comes under the lock
        // too, so an answer has to be queued.
        Channel ch(1, {{"LC1", "C7"}, {"CK1", "80"}, {"FL1", "0C"}});
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        TestServices services;
        frm_chn d;
        // A sample of each kind of widget, with the first and the last of the tick boxes and both
        // ends of the text boxes after the full scale.
        for (QWidget* w :
             std::vector<QWidget*>{d.cb_stuff[0], d.cb_stuff[7], d.rb_limit_data[0], d.ls_filter,
                                   d.ls_display, d.txt_input[1], d.txt_input[5]})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d.btn_exit->isEnabled() && d.btn_next->isEnabled());
        ch.link.clear_log();
        d.btn_next->click();
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        // Under the lock the close sends nothing at all, not even LC and CK, which otherwise go
        // out unchanged.
        QCOMPARE(ch.link.commands(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void unit_names_and_bad_fields() {
        Channel ch(1, {{"HH1", "5"}});
        ScriptedPrompter p;
        frm_chn d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A cleared name goes out as one blank.
        d.txt_input[frm_chn::kUnitName]->clear();
        // Texts that are no number, or break their sign rule, stay here.
        d.txt_input[frm_chn::kHighLimit]->setText("abc");
        d.txt_input[frm_chn::kLowLimit]->setText("-2000000");
        d.txt_input[frm_chn::kHighHysteresis]->setText("-5");
        d.txt_input[frm_chn::kLowHysteresis]->setText("-");
        // A lone "-" is not coloured, as a number may still follow it, but it is no value either.
        // The other three boxes are red.
        for (int i = frm_chn::kHighLimit; i <= frm_chn::kLowHysteresis; ++i)
            QCOMPARE(d.txt_input[i]->palette().color(QPalette::Base),
                     i == frm_chn::kLowHysteresis
                         ? QApplication::palette(d.txt_input[i]).color(QPalette::Base)
                         : QColor(255, 0, 0));
        ch.link.clear_log();
        d.btn_exit->click();
        // None of the four bad boxes leads to a query or a set. "FL1" is only the query, since the
        // filter was not changed.
        QCOMPARE(ch.link.commands(), (QByteArrayList{"LC100", "CK100", "FL1", "UN1 "}));
        QCOMPARE(ch.value("UN1"), QByteArray(" "));
        VERIFY_PROMPTER_DONE(p);

        // A name with a character outside its set is told at once and kept here.
        frm_chn e;
        // The one blank written before comes back as an empty box.
        QCOMPARE(e.txt_input[frm_chn::kUnitName]->text(), QString());
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The message comes at the change of the text, without the box being left, so the answer
        // has to be there before setText().
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        e.txt_input[frm_chn::kUnitName]->setText("N;m");
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].title, QString("Input error"));
        QCOMPARE(p.messages[0].text,
                 QString("Unit name may only contain letters, numbers, spaces, and\r\n"
                         " the characters # @ & . % ^ - + / * _"));
        ch.link.clear_log();
        e.btn_exit->click();
        // The close goes through with the bad name in the box, but the stored name is left alone.
        for (const QByteArray& c : ch.link.commands())
            QVERIFY2(!c.startsWith("UN"), c);
        VERIFY_PROMPTER_DONE(p);
    }

    void leaving_a_bad_field_tells_unless_leaving_the_dialog() {
        Channel ch(1);
        ScriptedPrompter p;
        frm_chn d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        QLineEdit* hh = d.txt_input[frm_chn::kHighHysteresis];
        hh->setFocus(Qt::TabFocusReason);
        // The box selects its text a little after it gets the focus. Waiting for that keeps the
        // late selection from mixing with the text set next.
        QTRY_COMPARE(hh->selectedText(), QString("0"));
        hh->setText("-1");
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        // Moving to another box is checked: the message appears inside this call and the focus
        // goes back to the bad box.
        d.txt_input[frm_chn::kLowHysteresis]->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QString("Number must be non-negative\r\n"));
        QCOMPARE(QApplication::focusWidget(), hh);
        // Moving to the Exit button is not checked, so the count of messages stays at 1 and a bad
        // value cannot keep the user in the dialog.
        d.btn_exit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(p.messages.size(), size_t(1));
        d.btn_exit->click();
        VERIFY_PROMPTER_DONE(p);
    }

    void opened_from_the_main_window_table() {
        Channel ch(2);
        TestServices services;
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Chn));
        // The dialog is gone when the opener returns, so the function that runs on the open dialog
        // copies the title out.
        QString title;
        QVERIFY(vrk::test::open_from_table<frm_chn>(mainwin::Dialog::Chn, [&](frm_chn& d) {
            title = d.windowTitle();
            save_picture(&d, QStringLiteral("frm_chn.png"));
            d.btn_next->click();
        }));
        QCOMPARE(title, QString("Settings CH2: AC Strain Gage Amplifier (Model ACUA)"));
        QCOMPARE(services.tunnel_flags, 1);
        // Next writes at the close just as Exit does, and raises the tunnel flag besides.
        QVERIFY(sets_of(ch.link.commands()).contains("LC200"));
        // Takes the dialog out of the main window's table again, so that the entry does not
        // outlive this test.
        mainwin::set_dialog_opener(mainwin::Dialog::Chn, {});
    }

private:
    vrk::test::FreshStart fresh_;
};

// As with the other test classes, the .moc include after this line supplies the code for Q_OBJECT.
VRK_TEST_CLASS(TestFrmChn)
#include "tst_frm_chn.moc"

// The up/down counter dialog against the simulator: the flag word each list
// click writes, which lists show, the field values no list names, the value
// boxes, and a window without a close box.
#include "tests/dialogs/channel_fixture.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_udca.h"
#include "platform/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using vrk::test::ChannelFixture;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {
// Makes an instrument whose given channel is of type UDCA, so a test need only name the stored
// values it cares about.
ChannelFixture counter_channel(Integer channel, std::map<QByteArray, QByteArray> values = {}) {
    return ChannelFixture(channel, values, {{channel, "UDCA"}});
}
} // namespace

// Checks frm_udca against a simulated channel whose CF value is one 32-bit word in eight hex
// digits. Seven lists each own some bits of that word, and choosing an item writes the whole word
// again, followed by a CL command. The tests therefore seed a word, pick rows and compare complete
// words, which shows both the changed field and the ones that had to stay. Value boxes send on
// their own when they lose the focus. Exit and Next Channel both close the dialog and are told
// apart by the tunnel_flags count, 0 or 1.
class TestFrmUdca : public vrk::test::ChannelDialogTest {
    Q_OBJECT
private slots:
    void each_click_sends_the_whole_word() {
        vrk::test::set_tech_mode(QStringLiteral("a"));
        ChannelFixture ch = counter_channel(1, {{"UN1", "mm"}, {"CC1D", "2000"}});
        frm_udca d;
        // Loading is five reads in a fixed order, and taking them here leaves the log empty for
        // the clicks below.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS1", "CC1C", "CC1D", "UN1", "CF1"}));
        QCOMPARE(d.windowTitle(), QString("Calibrate CH1: Up/Down Counter Module (Model UDCA)"));
        QCOMPARE(d.txt_value[frm_udca::kXdcrPulses]->text(), QString("2000"));
        QCOMPARE(d.lb_unit[0]->text(), QString("mm"));
        QCOMPARE(d.lb_unit[1]->text(), QString("mm"));
        QCOMPARE(d.lb_value[frm_udca::kXdcrPulses]->text(), QString("Xdcr Pulses"));
        const char* captions[7] = {"Count Mode",    "+ Direction",    "ResetArm Signal",
                                   "Reset Signal",  "Reset Position", "Count Edge",
                                   "Software Reset"};
        for (int k = 0; k < frm_udca::kListCount; ++k) {
            QCOMPARE(d.lb_udca[k]->text(), QString(captions[k]));
            QCOMPARE(vrk::test::selected(d.ls_udca[k]), 0);
        }
        QCOMPARE(vrk::test::items(d.ls_udca[frm_udca::kCountMode]),
                 (QStringList{"1x (Quadrature)", "2x (Quadrature)", "4x (Quadrature)",
                              "Event (Signal A)"}));
        QCOMPARE(d.ls_udca[frm_udca::kResetPosition]->count(), 10);
        // The technician's list, in the technician's colour.
        QVERIFY(!d.ls_udca[frm_udca::kSoftwareReset]->isHidden());
        QCOMPARE(d.ls_udca[frm_udca::kSoftwareReset]->palette().color(QPalette::Base),
                 platform::twips::color_from_bgr(0x20E0E0));
        // Quadrature: the direction shows, the counted edge does not.
        QVERIFY(!d.ls_udca[frm_udca::kDirection]->isHidden());
        QVERIFY(d.ls_udca[frm_udca::kCountEdge]->isHidden());
        QVERIFY(d.lb_udca[frm_udca::kCountEdge]->isHidden());

        // "A leads B", then events: the direction hides but keeps its item.
        vrk::test::pick_row(d.ls_udca[frm_udca::kDirection], 1);
        // Row 3 is the event mode, the one that swaps the direction list for the count edge list.
        // The direction chosen a line earlier must stay in the word although its list disappears.
        vrk::test::pick_row(d.ls_udca[frm_udca::kCountMode], 3);
        QVERIFY(d.ls_udca[frm_udca::kDirection]->isHidden());
        QVERIFY(d.lb_udca[frm_udca::kDirection]->isHidden());
        QVERIFY(!d.ls_udca[frm_udca::kCountEdge]->isHidden());
        vrk::test::pick_row(d.ls_udca[frm_udca::kCountEdge], 1);
        vrk::test::pick_row(d.ls_udca[frm_udca::kResetSignal], 1);
        vrk::test::pick_row(d.ls_udca[frm_udca::kResetArm], 1);
        vrk::test::pick_row(d.ls_udca[frm_udca::kResetPosition], 7);
        // The item already selected sends too.
        vrk::test::pick_row(d.ls_udca[frm_udca::kSoftwareReset], 0);
        // Each pair is one pick, with the bits adding up: direction is bit 19 (00080000), count
        // mode 3 fills bits 16-17 (000B0000), count edge is bit 18 (000F0000), reset signal 1 is
        // bit 20 (001F0000), reset arm 1 is bit 22 (005F0000) and position 7 goes into bits 24-27
        // (075F0000). The last word repeats because the software reset was picked at the row it
        // already had.
        QCOMPARE(ch.take_commands(),
                 (QByteArrayList{"CF100080000", "CL1A", "CF1000B0000", "CL1A", "CF1000F0000",
                                 "CL1A", "CF1001F0000", "CL1A", "CF1005F0000", "CL1A",
                                 "CF1075F0000", "CL1A", "CF1075F0000", "CL1A"}));
        QCOMPARE(ch.value("CF1"), QByteArray("075F0000"));
        // Back to a quadrature mode: the reverse, and the edge still goes out.
        vrk::test::pick_row(d.ls_udca[frm_udca::kCountMode], 2);
        QVERIFY(!d.ls_udca[frm_udca::kDirection]->isHidden());
        QVERIFY(d.ls_udca[frm_udca::kCountEdge]->isHidden());
        QCOMPARE(vrk::test::selected(d.ls_udca[frm_udca::kDirection]), 1);
        // Mode 2 changes only bits 16-17 from 11 to 10, so F becomes E. Bit 18 is still set, which
        // proves that the edge is sent while its list is hidden.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"CF1075E0000", "CL1A"}));
        d.btn_exit->click();
        QVERIFY(d.closed());
    }

    void ignored_reset_disables_the_position_which_is_still_sent() {
        {
            ChannelFixture ch = counter_channel(2, {{"CF2", "05000000"}});
            frm_udca d;
            QListWidget* position = d.ls_udca[frm_udca::kResetPosition];
            QCOMPARE(vrk::test::selected(position), 5);
            QVERIFY(position->isEnabled() && d.lb_udca[frm_udca::kResetPosition]->isEnabled());
            // No technician: the software reset is neither shown nor lost.
            QVERIFY(d.ls_udca[frm_udca::kSoftwareReset]->isHidden());
            QVERIFY(d.lb_udca[frm_udca::kSoftwareReset]->isHidden());
            ch.take_commands();
            vrk::test::pick_row(d.ls_udca[frm_udca::kResetSignal], 2);
            QVERIFY(!position->isEnabled());
            QVERIFY(!d.lb_udca[frm_udca::kResetPosition]->isEnabled());
            // Reset signal 2 sets bit 21, the 2 in the third digit. The leading 05 is the
            // position, kept in the word although its list has just been disabled.
            QCOMPARE(ch.take_commands(), (QByteArrayList{"CF205200000", "CL2A"}));
            vrk::test::pick_row(d.ls_udca[frm_udca::kResetSignal], 0);
            QVERIFY(position->isEnabled() && d.lb_udca[frm_udca::kResetPosition]->isEnabled());
            QCOMPARE(ch.take_commands(), (QByteArrayList{"CF205000000", "CL2A"}));
            d.btn_exit->click();
        }
        // Loaded with the reset ignored, the position starts disabled.
        ChannelFixture ignored = counter_channel(1, {{"CF1", "03200000"}});
        // No click happens here: the disabled state has to come from loading 03200000, whose
        // signal field is 2 and whose position is 3.
        frm_udca e;
        QVERIFY(!e.ls_udca[frm_udca::kResetPosition]->isEnabled());
        QCOMPARE(vrk::test::selected(e.ls_udca[frm_udca::kResetPosition]), 3);
        e.btn_next->click();
    }

    void values_no_list_names_are_written_back_as_stored() {
        struct Case {
            QByteArray stored;
            int signal, arm, position;
            QByteArray sent; // after choosing "2x (Quadrature)"
        } cases[] = {
            // Positions 10 to 15 have no item; they stay what they were, never
            // the whole mask (15).
            {"0C000000", 0, 0, -1, "CF10C010000"},
            {"0A300000", -1, 0, -1, "CF10A310000"},
            {"00F00000", -1, -1, 0, "CF100F10000"},
            // Bits of no field are shown by nothing and written as 0; the
            // hidden software reset goes back as read.
            {"F000FFFF", 0, 0, 0, "CF110010000"},
        };
        // Each case changes the count mode from 0 to 1 and expects the other known fields back
        // unchanged. In 0A300000 the position is 10 and the signal 3, neither of which has an
        // item, so both lists show -1, yet the word returns as 0A310000. In F000FFFF bit 28, the
        // software reset, survives, while bits 29-31 and the low half become 0.
        for (const Case& c : cases) {
            ChannelFixture ch = counter_channel(1, {{"CF1", c.stored}});
            frm_udca d;
            QCOMPARE(vrk::test::selected(d.ls_udca[frm_udca::kResetSignal]), c.signal);
            QCOMPARE(vrk::test::selected(d.ls_udca[frm_udca::kResetArm]), c.arm);
            QCOMPARE(vrk::test::selected(d.ls_udca[frm_udca::kResetPosition]), c.position);
            ch.take_commands();
            vrk::test::pick_row(d.ls_udca[frm_udca::kCountMode], 1);
            QCOMPARE(ch.take_commands(), (QByteArrayList{c.sent, "CL1A"}));
            d.btn_exit->click();
        }
    }

    void each_value_box_sends_when_left() {
        ChannelFixture ch = counter_channel(3);
        ScriptedPrompter p;
        frm_udca d;
        vrk::test::show_active(d);
        QLineEdit* pulses = d.txt_value[frm_udca::kXdcrPulses];
        QLineEdit* fs = d.txt_value[frm_udca::kFullScale];
        pulses->setFocus(Qt::TabFocusReason);
        ch.take_commands();
        pulses->setText("1000.0");
        fs->setFocus(Qt::TabFocusReason);
        // Moving the focus is what sends, not setText. The number is written in its shortest form,
        // so 1000.0 goes out as 1000 behind the CC3D prefix.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"CC3D1000", "CL3A"}));
        fs->setText("0");
        // The answer is queued before the focus moves, because the message appears while the box
        // is being left and needs its reply at that moment.
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        pulses->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QString("Number must be positive\r\n"));
        // A refused value keeps the focus in its box and sends nothing, so the user has to correct
        // it before moving on.
        QCOMPARE(QApplication::focusWidget(), fs);
        QCOMPARE(ch.take_commands(), QByteArrayList());
        fs->setText("2.50");
        d.btn_exit->click();
        QVERIFY(d.closed());
        // The box still had the focus when Exit was clicked, and click() called from code moves no
        // focus, so closing itself has to send the pending value. 2.50 goes out as 2.5 behind FS3.
        QCOMPARE(ch.take_commands(), (QByteArrayList{"FS32.5", "CL3A"}));
        VERIFY_PROMPTER_DONE(p);
    }

    void no_close_box_and_locked_writes_nothing() {
        vrk::test::set_menus_locked(true);
        ChannelFixture ch = counter_channel(2);
        ScriptedPrompter p;
        TestServices services;
        frm_udca d;
        for (QListWidget* l : d.ls_udca)
            QVERIFY2(!l->isEnabled(), qPrintable(l->objectName()));
        for (QLineEdit* t : d.txt_value)
            QVERIFY2(!t->isEnabled(), qPrintable(t->objectName()));
        // The lock disables the lists and boxes but not this label, which is greyed only when the
        // reset is ignored.
        QVERIFY(d.lb_udca[frm_udca::kResetPosition]->isEnabled());
        vrk::test::show_active(d);
        ch.take_commands();
        // Neither the window manager's close nor Esc closes it.
        d.close();
        QTest::keyClick(&d, Qt::Key_Escape);
        // Lets events still queued by the two attempts run, so that a late close would be noticed
        // by the check below.
        QTest::qWait(20);
        QVERIFY(!d.closed() && d.isVisible());
        vrk::test::verify_f12_report(d, p, services);
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 0);
        QCOMPARE(ch.take_commands(), QByteArrayList());
        VERIFY_PROMPTER_DONE(p);
    }

    void opened_from_the_main_window_table() {
        // Runs once without and once with technician mode, as the software reset list shows only
        // in the latter; the mode also names the picture file, so the two do not overwrite each
        // other.
        for (const char* mode : {"none", "a"}) {
            vrk::test::set_tech_mode(QString::fromLatin1(mode));
            ChannelFixture ch = counter_channel(2, {{"CF2", "03E50000"}});
            TestServices services;
            const QString title = vrk::test::open_from_table<frm_udca>(
                mainwin::Dialog::Udca, QStringLiteral("frm_udca_%1.png").arg(mode),
                [](frm_udca& d) { d.btn_next->click(); });
            QCOMPARE(title, QString("Calibrate CH2: Up/Down Counter Module (Model UDCA)"));
            QCOMPARE(services.tunnel_flags, 1);
            // The reads of loading are expected in this log, so only writes are looked for:
            // opening the dialog and going on to the next channel must not send the stored word
            // back.
            QCOMPARE(vrk::test::writes_among(ch.link.commands()), QByteArrayList());
        }
    }
};

VRK_TEST_CLASS(TestFrmUdca)
#include "tst_frm_udca.moc"

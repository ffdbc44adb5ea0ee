// The system options dialog against the simulator: "SS" into boxes and
// lists, and exactly what each click sends.
#include "tests/dialogs/dialog_test.h"
#include "tests/dialogs/sim_dialog_test.h"
#include "tests/support/scripted_prompter.h"

#include "dialogs/frm_ss.h"
#include "dialogs/register_dialogs.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using vrk::test::Connected;
using vrk::test::items;
using vrk::test::ScriptedPrompter;
using vrk::test::selected;
using vrk::test::TestServices;

// Opens frm_ss on a simulated instrument seeded with a chosen SS word and contrast, then compares
// the widgets with the seed and the commands sent with what each click should change. The boxes
// and lists share the one SS word, so an expected string also shows that the untouched bits
// survived. take_commands empties the log as it reads it, so a call after construction keeps the
// two opening reads, SS and CT, apart from the writes that follow. Later expected words build on
// earlier clicks, so the order of steps within a test matters.
class TestFrmSs : public QObject {
    Q_OBJECT
private slots:
    void init() { fresh_.begin(); }
    void cleanup() { fresh_.end(); }

    void unpacks_the_word_and_sends_each_click() {
        Connected in({{"SS", "2D4B"}, {"CT", "32"}});
        frm_ss d;
        QCOMPARE(in.take_commands(), (QByteArrayList{"SS", "CT"}));
        QCOMPARE(d.windowTitle(), QString("System Options"));
        QCOMPARE(d.cb_pu[frm_ss::kTestMode]->text(), QString("&Power Up in Test Mode"));
        QCOMPARE(d.cb_ss[frm_ss::kMaxMinUnderIo]->text(), QString("&Max/Mins under I/O control "));
        QCOMPARE(d.lb_pu[frm_ss::kChannel]->text(), QString("Power Up Channel"));
        QCOMPARE(items(d.ls_pu[frm_ss::kView]),
                 (QStringList{"2 Channel Display", "Limit Status Display", "I/O Status Display",
                              "1 Channel Display"}));
        QCOMPARE(d.ls_contrast->count(), 100);
        // 0x2D4B: test mode, limits under I/O, backlight, no logo, state
        // machine; view 1, channel 1, data 2.
        const std::vector<bool> pu = {true, true};
        const std::vector<bool> sys = {false, false, true, true, true, false};
        for (int i = 0; i < 2; ++i)
            QCOMPARE(d.cb_pu[i]->isChecked(), pu[i]);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(d.cb_ss[i]->isChecked(), sys[i]);
        // The rows follow from the low byte 0x4B, 0100 1011 in binary: bit 0 is test mode, bits
        // 1-2 the view (01, row 1), bits 3-4 the channel (01, row 1) and bits 5-7 the data (010,
        // row 2).
        QCOMPARE(selected(d.ls_pu[frm_ss::kView]), 1);
        QCOMPARE(selected(d.ls_pu[frm_ss::kChannel]), 1);
        QCOMPARE(selected(d.ls_pu[frm_ss::kData]), 2);
        // CT travels as hex, the rows count from 0 and the caption from 1: 0x32 is 50, hence row
        // 49.
        QCOMPARE(selected(d.ls_contrast), 49);
        QCOMPARE(d.lb_contrast->text(), QString("Contrast=50"));
        // The logo bit is a technician's: hidden, yet sent as read.
        QVERIFY(d.cb_pu[frm_ss::kNoLogo]->isHidden());

        d.cb_ss[frm_ss::kPlusSign]->click();
        QCOMPARE(in.take_commands(), (QByteArrayList{"SS3D4B", "CT32"}));
        // The contrast list sends "CT" alone.
        vrk::test::pick_row(d.ls_contrast, 99);
        QCOMPARE(in.take_commands(), (QByteArrayList{"CT64"}));
        QCOMPARE(d.lb_contrast->text(), QString("Contrast=100"));
        vrk::test::pick_row(d.ls_pu[frm_ss::kView], 3);
        // Row 3 sets both view bits, so 4B becomes 4F. The contrast that follows the word is
        // already 64, the one picked just before, not the 32 that was loaded.
        QCOMPARE(in.take_commands(), (QByteArrayList{"SS3D4F", "CT64"}));
        d.cb_pu[frm_ss::kTestMode]->click();
        QCOMPARE(in.take_commands(), (QByteArrayList{"SS3D4E", "CT64"}));
        QCOMPARE(in.value("SS"), QByteArray("3D4E"));
        QCOMPARE(in.value("CT"), QByteArray("64"));
        // Nothing at close.
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(in.take_commands(), QByteArrayList());
    }

    void what_it_cannot_show_goes_back_as_read() {
        // Bit 15 is dropped at the first click; data code 7 and channel code
        // 3 have no item and stay; a contrast outside 1 to 100 shows 50 and
        // stays until one is chosen.
        struct Case {
            QByteArray ct;
            int shown_row;
            QByteArray ct_sent;
        } cases[] = {{"00", 49, "CT00"},
                     {"65", 49, "CT65"},
                     {"FF", 49, "CTFF"},
                     {"64", 99, "CT64"},
                     {"01", 0, "CT01"}};
        for (const Case& c : cases) {
            // 0x80F8 fills two fields with codes past the end of their lists, channel 3 in bits
            // 3-4 and data 7 in bits 5-7, so both lists start without a selection while the view
            // is 0.
            Connected in({{"SS", "80F8"}, {"CT", c.ct}});
            frm_ss d;
            QCOMPARE(selected(d.ls_contrast), c.shown_row);
            QCOMPARE(selected(d.ls_pu[frm_ss::kData]), -1);
            QCOMPARE(selected(d.ls_pu[frm_ss::kChannel]), -1);
            QCOMPARE(selected(d.ls_pu[frm_ss::kView]), 0);
            in.take_commands();
            d.cb_ss[frm_ss::kBacklight]->click();
            // Backlight is bit 10: 0x80F8 loses bit 15 and gains 0x0400, giving 04F8. The F8 shows
            // that a list without a selection leaves its bits alone, and a stored contrast of FF
            // goes back as FF although row 49 is shown.
            QCOMPARE(in.take_commands(), (QByteArrayList{"SS04F8", c.ct_sent}));
            vrk::test::pick_row(d.ls_pu[frm_ss::kData], 5);
            vrk::test::pick_row(d.ls_contrast, 9);
            d.cb_ss[frm_ss::kBacklight]->click();
            // Three actions are checked at once. Data row 5 turns bits 5-7 from 111 to 101, so F8
            // becomes B8, and the old contrast still goes along. Contrast row 9 is 10, sent as 0A,
            // and replaces the stored value from then on, as the last pair shows.
            QCOMPARE(in.take_commands(),
                     (QByteArrayList{"SS04B8", c.ct_sent, "CT0A", "SS00B8", "CT0A"}));
            d.btn_exit->click();
        }
    }

    void the_logo_box_is_a_technicians() {
        vrk::test::set_tech_mode(QStringLiteral("a"));
        Connected in({{"SS", "0000"}});
        frm_ss d;
        QCOMPARE(d.cb_pu[frm_ss::kNoLogo]->isHidden(), false);
        QCOMPARE(
            d.cb_pu[frm_ss::kNoLogo]->palette().color(d.cb_pu[frm_ss::kNoLogo]->backgroundRole()),
            platform::twips::color_from_bgr(0x20E0E0));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        vrk::test::save_picture(&d, QStringLiteral("frm_ss_technician.png"));
        in.take_commands();
        d.cb_pu[frm_ss::kNoLogo]->click();
        QCOMPARE(in.take_commands(), (QByteArrayList{"SS0800", "CT32"}));
        // A click on the contrast shown for a stored 0 chooses it.
        in.set("CT", "00");
        // A second dialog is needed because d read its contrast before the stored value became 0.
        frm_ss e;
        in.take_commands();
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        const QRect row = e.ls_contrast->visualItemRect(e.ls_contrast->item(49));
        // Row 49 is already the current row, so this click changes no selection, and a handler
        // that listened only for row changes would stay silent. It goes to the viewport, the part
        // of a list view that receives the mouse.
        QTest::mouseClick(e.ls_contrast->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(in.take_commands(), (QByteArrayList{"CT32"}));
        QCOMPARE(in.value("CT"), QByteArray("32"));
        e.btn_exit->click();
        d.btn_exit->click();
    }

    void locked_sends_nothing() {
        vrk::test::set_menus_locked(true);
        Connected in({{"SS", "2D4B"}});
        frm_ss d;
        in.take_commands();
        std::vector<QWidget*> editing(d.cb_pu.begin(), d.cb_pu.end());
        editing.insert(editing.end(), d.cb_ss.begin(), d.cb_ss.end());
        editing.insert(editing.end(), d.ls_pu.begin(), d.ls_pu.end());
        editing.push_back(d.ls_contrast);
        for (QWidget* w : editing)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d.btn_exit->isEnabled());
        // Even a change made behind the disabled controls goes nowhere.
        d.ls_contrast->setCurrentRow(10);
        d.ls_pu[frm_ss::kData]->setCurrentRow(0);
        d.btn_exit->click();
        QVERIFY(d.closed());
        QCOMPARE(in.take_commands(), QByteArrayList());
        QCOMPARE(in.value("SS"), QByteArray("2D4B"));
    }

    void opened_from_the_main_window_table() {
        Connected in({{"SS", "1234"}});
        dialogs::register_dialogs();
        QVERIFY(mainwin::has_dialog(mainwin::Dialog::Ss));
        vrk::test::OnShown<frm_ss> shown([](frm_ss* d) {
            vrk::test::save_picture(d, QStringLiteral("frm_ss.png"));
            // Nothing overlaps E&xit.
            for (QWidget* w : d->findChildren<QWidget*>())
                if (w != d->btn_exit && w->isVisible() && w->parentWidget() == d)
                    QVERIFY2(!w->geometry().intersects(d->btn_exit->geometry()),
                             qPrintable(w->objectName()));
            d->btn_exit->click();
        });
        QWidget owner;
        QVERIFY(mainwin::open_dialog(mainwin::Dialog::Ss, &owner));
        QCOMPARE(shown.runs, 1);
        // The log was not emptied in this test, so two reads and nothing else mean that opening,
        // showing and closing wrote nothing.
        QCOMPARE(in.commands(), (QByteArrayList{"SS", "CT"}));
    }

private:
    vrk::test::FreshStart fresh_;
};

VRK_TEST_CLASS(TestFrmSs)
#include "tst_frm_ss.moc"

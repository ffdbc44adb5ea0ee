/*
 * Exercises the behaviour that instrument dialogs share: closing once, muting handlers during
 * loading, the edit lock, cleaning of commands and checking of entry fields. A small dialog passes
 * its buttons to request_close, which leads to a close routine that can count, wait or refuse. The
 * tests press keys and buttons, then compare the counters, the next-channel flag and the messages
 * recorded by the scripted prompter. The menu lock is shared between tests, so it is cleared
 * before each one.
 */
#include "tests/dialogs/dialog_test.h"
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/layout.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "dialogs/dialog_kit.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using dialogs::EntryField;
using dialogs::InstrumentDialog;
using vrk::test::ScriptedPrompter;
using vrk::test::TestServices;

namespace {

// A dialog whose close routine counts its runs and can stall in an event
// loop, as one that talks to the instrument does.
class KitDialog : public InstrumentDialog {
public:
    // The widgets are children of the dialog, which deletes them. They are moved apart so that a
    // simulated mouse click lands on the intended one. Both buttons use request_close and differ
    // only in the Leave value.
    explicit KitDialog(CloseBox box) : InstrumentDialog(nullptr, "frm_kit", box) {
        btn_exit = new QPushButton(QStringLiteral("E&xit"), this);
        btn_exit->setObjectName(QStringLiteral("btn_exit"));
        btn_next = new QPushButton(QStringLiteral("&Next Channel"), this);
        btn_next->setObjectName(QStringLiteral("btn_next"));
        btn_next->move(0, 40);
        txt_a = new QLineEdit(this);
        txt_a->setObjectName(QStringLiteral("txt_a"));
        txt_a->move(0, 80);
        txt_b = new QLineEdit(this);
        txt_b->setObjectName(QStringLiteral("txt_b"));
        txt_b->move(0, 120);
        cb = new QCheckBox(this);
        connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
        connect(btn_next, &QPushButton::clicked, this,
                [this] { request_close(Leave::NextChannel); });
        // The wrapper drops the call while the dialog is not loaded, so clicks counts only the
        // toggles that a real handler would have acted on.
        connect(cb, &QCheckBox::toggled, this, when_loaded([this](bool) { ++clicks; }));
        resize(300, 200);
    }
    QPushButton* btn_exit;
    QPushButton* btn_next;
    QLineEdit* txt_a;
    QLineEdit* txt_b;
    QCheckBox* cb;
    int runs = 0;
    int clicks = 0;
    bool refuse = false;
    // Runs inside the close routine, so a test can send further close requests while the first is
    // still in progress.
    std::function<void()> during_close;

protected:
    // The count goes up before the stall. A routine entered a second time during the wait would
    // therefore show as 2 even if the first had not finished. Returning false keeps the window
    // open.
    bool close_routine() override {
        ++runs;
        if (during_close) during_close();
        return !refuse;
    }
};

// Runs the event loop for a moment, as the link does while it waits.
void spin(int ms) {
    // The nested loop delivers queued events, so a close request that was merely postponed gets
    // its chance to run before the test looks at the counter.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Base is the palette role behind the text of a line edit, where the entry fields show their red.
QColor base_of(const QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

} // namespace

class TestDialogKit : public QObject {
    Q_OBJECT
private slots:
    // A failed check leaves its test function at once. Without this reset, a failure in the edit
    // lock test would leave the menus locked for the tests after it.
    void init() { vrk::test::set_menus_locked(false); }

    void every_way_of_closing_runs_the_routine_once() {
        for (int way = 0; way < 4; ++way) {
            KitDialog d(InstrumentDialog::CloseBox::Shown);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // More requests while the routine waits on the instrument.
            d.during_close = [&] {
                // Three different requests arrive during the first run, followed by 20 ms of
                // events. With any of them let through, runs would end above 1.
                d.close();
                QTest::keyClick(&d, Qt::Key_Escape);
                d.btn_exit->click();
                spin(20);
            };
            switch (way) {
            case 0:
                QTest::mouseClick(d.btn_exit, Qt::LeftButton);
                break;
            case 1:
                QTest::keyClick(&d, Qt::Key_Escape);
                break;
            case 2:
                d.close(); // the close box and the window manager's close
                break;
            case 3:
                d.btn_next->click();
                break;
            }
            QTRY_VERIFY(d.closed());
            QVERIFY(!d.isVisible());
            // A request that was queued instead of dropped would come due here, after the window
            // has closed and before the count is compared.
            spin(20);
            QCOMPARE(d.runs, 1);
            // A closed dialog must also ignore later requests, so the routine is not run again on
            // a window that has finished.
            d.close();
            d.btn_exit->click();
            QCOMPARE(d.runs, 1);
        }
    }

    void a_refused_close_keeps_the_window_and_asks_no_next_channel() {
        TestServices services;
        KitDialog d(InstrumentDialog::CloseBox::Shown);
        d.show();
        d.refuse = true;
        d.btn_next->click();
        QCOMPARE(d.runs, 1);
        QVERIFY(d.isVisible() && !d.closed());
        // The next channel is asked for only after the routine has agreed. Setting the flag at the
        // click would move on while this window is still open.
        QCOMPARE(services.tunnel_flags, 0);
        d.refuse = false;
        d.btn_next->click();
        QCOMPARE(d.runs, 2);
        QVERIFY(d.closed());
        QCOMPARE(services.tunnel_flags, 1);
        // Exit asks for no next channel.
        KitDialog e(InstrumentDialog::CloseBox::Shown);
        e.show();
        e.btn_exit->click();
        QCOMPARE(services.tunnel_flags, 1);
    }

    void no_close_box_ignores_the_window_manager_and_esc() {
        // Without a close box both the window manager's close and Esc are ignored, but the
        // dialog's own Exit button still works. The run count of 0 shows that the routine was not
        // even tried.
        KitDialog d(InstrumentDialog::CloseBox::None);
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.close();
        QTest::keyClick(&d, Qt::Key_Escape);
        spin(20);
        QVERIFY(d.isVisible());
        QCOMPARE(d.runs, 0);
        d.btn_exit->click();
        QCOMPARE(d.runs, 1);
        QVERIFY(!d.isVisible());
        // With an escape button Esc clicks it.
        KitDialog e(InstrumentDialog::CloseBox::None);
        int clicked = 0;
        // A second handler on the same button shows that Esc arrives as a real click. The button's
        // own handler then closes the dialog, which the last check confirms.
        QObject::connect(e.btn_next, &QPushButton::clicked, &e, [&] { ++clicked; });
        e.set_escape_button(e.btn_next);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTest::keyClick(&e, Qt::Key_Escape);
        QCOMPARE(clicked, 1);
        QVERIFY(e.closed());
    }

    void the_loaded_flag_mutes_handlers() {
        KitDialog d(InstrumentDialog::CloseBox::Shown);
        d.begin_load();
        // A check box signals only when its state changes, so the test alternates between true and
        // false. Of the four changes, the first and third are muted and the second and fourth
        // counted, giving 0, 1, 1, 2.
        d.cb->setChecked(true);
        QCOMPARE(d.clicks, 0);
        d.end_load();
        d.cb->setChecked(false);
        QCOMPARE(d.clicks, 1);
        {
            // The guard mutes the handlers for its own scope and puts the loaded state back when
            // it is destroyed, so an early return cannot leave them muted.
            InstrumentDialog::Unloaded mute(d);
            d.cb->setChecked(true);
        }
        QCOMPARE(d.clicks, 1);
        QVERIFY(d.loaded());
        d.cb->setChecked(false);
        QCOMPARE(d.clicks, 2);
    }

    void the_edit_lock_sends_nothing() {
        vrk::test::set_menus_locked(true);
        KitDialog d(InstrumentDialog::CloseBox::Shown);
        d.begin_load();
        QVERIFY(!d.edit_allowed());
        d.enable_for_editing({d.cb, d.txt_a});
        QVERIFY(!d.cb->isEnabled() && !d.txt_a->isEnabled());
        // No port is open: a command that went out would end in the failure prompt.
        ScriptedPrompter p;
        // Both calls must report false and show no prompt, so a caller can tell that nothing went
        // out.
        QVERIFY(!d.send_channel(QStringLiteral("LC07")));
        QVERIFY(!d.send_system(QStringLiteral("SS0400")));
        VERIFY_PROMPTER_DONE(p);
        vrk::test::set_menus_locked(false);
        KitDialog e(InstrumentDialog::CloseBox::Shown);
        e.begin_load();
        QVERIFY(e.edit_allowed());
        e.enable_for_editing({e.cb});
        QVERIFY(e.cb->isEnabled());
    }

    void commands_keep_to_the_alphabet() {
        struct {
            const char* in;
            const char* out;
        } cases[] = {
            {"UN1lb", "UN1lb"},           {"UN1a;b", "UN1ab"},
            {"UN1a\tb;c", "UN1abc"},      {"HL11,000", "HL11000"},
            {"UN1a\r\nb", "UN1ab"},       {"UN1 ", "UN1 "},
            {"UN1[\\]`^_", "UN1[\\]`^_"}, {"HL1-1.5E+05", "HL1-1.5E+05"},
        };
        // Separators, tabs, line ends and characters outside ASCII are dropped, not replaced:
        // "HL11,000" becomes "HL11000". Spaces stay, even at the end, as in "UN1 ", and so do the
        // sign, point and exponent of a number.
        for (const auto& c : cases)
            QCOMPARE(dialogs::command_alphabet_only(c.in), QString(c.out));
        QCOMPARE(dialogs::command_alphabet_only(QString(QChar(0xB5)) + "m"), QString("m"));
    }

    void entry_fields() {
        ScriptedPrompter p;
        KitDialog d(InstrumentDialog::CloseBox::Shown);
        EntryField limit(&d, d.txt_a);
        limit.number(tolz::kNonNegative);
        EntryField unit(&d, d.txt_b);
        unit.characters(QStringLiteral("abc "), QStringLiteral("only a, b and c"));
        d.let_leave_unchecked(d.btn_exit);
        // The normal colour is taken before any text is set, as the later checks need something to
        // compare with once a field has been red.
        const QColor normal = base_of(d.txt_b);
        // While loading a bad text turns red and says nothing.
        d.begin_load();
        // -5 is a number but breaks the non-negative rule, and x is not among the allowed
        // characters. Each field turns red for its own reason.
        d.txt_a->setText(QStringLiteral("-5"));
        d.txt_b->setText(QStringLiteral("x"));
        QCOMPARE(base_of(d.txt_a), QColor(255, 0, 0));
        QCOMPARE(base_of(d.txt_b), QColor(255, 0, 0));
        QVERIFY(!limit.valid() && !unit.valid());
        d.end_load();
        QVERIFY(p.messages.empty());
        // Numbers being begun are fine while typing but are no value.
        for (const char* begun : {"", "+", "-", ".", "+.", "-."}) {
            d.txt_a->setText(begun);
            QVERIFY2(base_of(d.txt_a) == normal, begun);
            QVERIFY(!limit.valid());
        }
        // Blanks around the number are accepted and left out of the text to send. A tiny number
        // such as 0.0000001 counts as 0, and 2000000 is beyond the limit of 1000000.
        d.txt_a->setText(QStringLiteral(" 12.5 "));
        QVERIFY(limit.valid());
        QCOMPARE(*limit.value(), 12.5f);
        QCOMPARE(limit.text_to_send(), QString("12.5"));
        d.txt_a->setText(QStringLiteral("0.0000001"));
        QCOMPARE(*limit.value(), 0.0f);
        d.txt_a->setText(QStringLiteral("2000000"));
        QCOMPARE(base_of(d.txt_a), QColor(255, 0, 0));
        // A bad character, once loaded, is told at once.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The message appears inside setText, so its answer must be queued first.
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        d.txt_b->setText(QStringLiteral("ab;"));
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].title, QString("Input error"));
        QCOMPARE(p.messages[0].text, QString("only a, b and c"));
        d.txt_b->setText(QStringLiteral("ab c"));
        QVERIFY(base_of(d.txt_b) == normal);
        // Entering a field selects its text.
        d.activateWindow();
        // The text is out of range, yet no message comes while it is being set. A number field
        // waits until it is left, unlike the character field above, which speaks at once.
        d.txt_a->setText(QStringLiteral("1e9"));
        d.txt_a->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(d.txt_a->selectedText(), QString("1e9"));
        // Leaving a bad number tells and comes back; leaving for Exit does not.
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        // Moving the focus away triggers the check, which shows the second message and puts the
        // focus back on the number field. Exit was registered with let_leave_unchecked, so moving
        // there with the same bad number adds no third message.
        d.txt_b->setFocus(Qt::TabFocusReason);
        QCOMPARE(p.messages.size(), size_t(2));
        QCOMPARE(p.messages[1].text, QString("Number must be between -1000000 and 1000000\r\n"));
        QCOMPARE(QApplication::focusWidget(), d.txt_a);
        d.btn_exit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(p.messages.size(), size_t(2));
        VERIFY_PROMPTER_DONE(p);
    }

    void f12_shows_the_technical_report_and_the_technician_colour() {
        TestServices services;
        services.report = QStringLiteral("CH1 DCSB");
        ScriptedPrompter p;
        p.gmb_answers.push_back(0);
        KitDialog d(InstrumentDialog::CloseBox::Shown);
        d.enable_technical_report();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        d.txt_a->setFocus();
        // The key goes to the text field, so the dialog has to catch F12 while one of its children
        // has the focus.
        QTest::keyClick(d.txt_a, Qt::Key_F12);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QString("CH1 DCSB"));
        QCOMPARE(p.gmbs[0].buttons, QString("OK"));
        QCOMPARE(p.gmbs[0].style, 0);
        QCOMPARE(p.gmbs[0].title, QString());
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        QCOMPARE(p.gmbs[0].wait_s, 0.0);
        QCOMPARE(p.gmbs[0].min_font, 8);
        QCOMPARE(p.gmbs[0].max_font, 36);
        VERIFY_PROMPTER_DONE(p);
        // The two kinds of widget are read back differently: the check box through its palette,
        // the button through the layout helper.
        dialogs::highlight_for_technician(d.cb);
        QCOMPARE(d.cb->palette().color(QPalette::Window),
                 platform::twips::color_from_bgr(vrk_mode::tech_highlight_color()));
        dialogs::highlight_for_technician(d.btn_next);
        QCOMPARE(layout::back_color(d.btn_next), std::optional<Long>(0x20E0E0));
    }
};

VRK_TEST_CLASS(TestDialogKit)
#include "tst_dialog_kit.moc"

/*
 * Plays keystrokes and clicks into the password dialogs and checks what they return, then checks
 * the menu lock and the tech mode that are built on them. The calls under test block while their
 * dialog is open, so a test queues its answers in a PasswordDriver first, and the driver's timer
 * plays them from inside the dialog's event loop. Message boxes are answered in the same way from
 * lists filled in a ScriptedPrompter beforehand. The password digest and the lock state live in
 * the settings store and outlast a test, so they are cleared before the next one starts.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/frm_password.h"
#include "common/layout.h"
#include "common/password.h"
#include "common/passwordzorplus.h"
#include "common/tolz_digest.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace {
using platform::MsgAnswer;
const QString kApp = QStringLiteral("MZorPlus");
const QString kOther = QStringLiteral("Other");

// The key contains the program version, so a state saved under one version is not found by
// another. lock_state_per_version_key depends on this.
QString state_key() {
    return "Unlocked Password v" + tolz::version_text();
}
// An absent key gives no value, which lets a test tell a key that was never written from one that
// holds an empty text.
std::optional<QString> stored(const QString& key) {
    return platform::settings::get(kApp, kOther, key);
}

// Answers the password dialogs as they come up: each step fills the rows and
// presses a button of the modal dialog that is open.
class PasswordDriver : public QObject {
public:
    // Ok and Cancel are mouse clicks on the buttons. Enter and Esc go through the keyboard
    // instead, Enter to the first field and Esc to the dialog itself, so the default button and
    // the reject path get exercised too.
    enum Button { Ok, Enter, Cancel, Esc };
    // The texts go into the rows from the top down. Rows without a text are left as they are, and
    // texts beyond the last row are ignored. The optional look callback gets the dialog before
    // anything is typed.
    struct Step {
        QStringList texts;
        Button button;
        std::function<void(frm_password*)> look;
    };
    // Polling starts at once and goes on for the life of the driver, so the driver has to exist
    // before the call that opens a dialog. Otherwise that call would wait with nobody to answer.
    PasswordDriver() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &PasswordDriver::tick);
        timer_.start();
    }
    // Steps are played first in, first out, one for each answer and not one for each dialog: a
    // dialog that stays open after Ok takes the next step as well.
    void add(QStringList texts, Button b, std::function<void(frm_password*)> look = {}) {
        steps_.push_back({std::move(texts), b, std::move(look)});
    }
    // Checked at the end of a test, this shows that no expected dialog failed to appear. A step
    // counts as done when it is taken from the queue, just before it is played.
    bool done() const { return steps_.empty(); }
    // What the dialogs looked like when they were answered.
    QStringList titles, captions;

private:
    // Waits until a visible frm_password is the active modal widget. While there is none, the tick
    // returns without using up a step, so steps cannot be lost between two dialogs.
    void tick() {
        auto* dlg = qobject_cast<frm_password*>(QApplication::activeModalWidget());
        if (!dlg || steps_.empty() || !dlg->isVisible()) return;
        // This has to be a copy, because pop_front destroys the element. Removing it before acting
        // means the queue has already moved on when the click runs the dialog's own code.
        const Step s = steps_.front();
        steps_.pop_front();
        titles << dlg->windowTitle();
        QStringList rows;
        // The captions of one dialog become a single entry joined by "|", with "-" standing for a
        // null label, so titles and captions grow by one entry per step and share their index.
        for (QLabel* l : dlg->lb_title)
            rows << (l ? l->text() : QString("-"));
        captions << rows.join("|");
        if (s.look) s.look(dlg);
        // Stops at the shorter of the texts and the rows. Each field is cleared first because
        // keyClicks adds to what is there, and a dialog that was refused may be answered a second
        // time.
        for (int i = 0; i < s.texts.size() && i < int(dlg->txt_password.size()); ++i) {
            dlg->txt_password[size_t(i)]->clear();
            QTest::keyClicks(dlg->txt_password[size_t(i)], s.texts[i]);
        }
        switch (s.button) {
        case Ok:
            QTest::mouseClick(dlg->btn_ok, Qt::LeftButton);
            break;
        case Enter:
            // A line edit passes Return on to its dialog, which then presses its default button.
            // enter_mode_window checks that this is btn_ok.
            QTest::keyClick(dlg->txt_password[0], Qt::Key_Return);
            break;
        case Cancel:
            QTest::mouseClick(dlg->btn_cancel, Qt::LeftButton);
            break;
        case Esc:
            QTest::keyClick(dlg, Qt::Key_Escape);
            break;
        }
    }
    QTimer timer_;
    std::deque<Step> steps_;
};

// Compares each pair once and is true for a list of none or one. The rectangles are relative to
// the parent widget, so the widgets passed in must share the same parent for the result to mean
// anything.
bool no_overlap(const std::vector<QWidget*>& ws) {
    for (size_t i = 0; i < ws.size(); ++i)
        for (size_t j = i + 1; j < ws.size(); ++j)
            if (ws[i]->geometry().intersects(ws[j]->geometry())) return false;
    return true;
}
} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. With the sections gone, the code under test
    // falls back to its initial password, and the empty code takes back a tech mode that an
    // earlier test switched on.
    void init() {
        platform::settings::delete_section(kApp, kOther);
        platform::settings::delete_section("VRK-Shared", "Settings");
        vrk_mode::apply_tech_code(QString(), false);
    }

    void enter_mode_returns_the_typed_text() {
        PasswordDriver d;
        d.add({"s3cret"}, PasswordDriver::Enter);
        // The start values show that both arguments are written: the second must come back empty,
        // as the dialog has just one row in this mode.
        QString t1 = "x", t2 = "y";
        QVERIFY(password::password_dialog(false, t1, t2, "Caption A"));
        QCOMPARE(t1, QString("s3cret"));
        QCOMPARE(t2, QString(""));
        QCOMPARE(d.titles, QStringList{"Caption A"});
        QCOMPARE(d.captions, QStringList{"Enter password"});

        // Cancel and Esc leave the caller's texts alone.
        d.add({"typed"}, PasswordDriver::Cancel);
        d.add({"typed"}, PasswordDriver::Esc);
        QString keep = "kept";
        // The first call takes the Cancel step and the second the Esc step. Both have to report
        // false.
        QVERIFY(!password::ask_password(keep, "c"));
        QVERIFY(!password::ask_password(keep, "c"));
        QCOMPARE(keep, QString("kept"));
        QVERIFY(d.done());
    }

    void enter_mode_window() {
        password::pwd_set_result(true, "old", "old"); // a new dialog starts without a result
        QString t1, t2;
        frm_password dlg;
        // Opened with show and not as a modal call, so the test keeps control and needs no driver.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.lb_title.size(), size_t(1));
        QCOMPARE(dlg.txt_password[0]->objectName(), QString("txt_password_0"));
        QCOMPARE(dlg.lb_title[0]->objectName(), QString("lb_title_0"));
        QCOMPARE(dlg.txt_password[0]->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.btn_ok->text(), QString("O&k"));
        QCOMPARE(dlg.btn_cancel->text(), QString("&Cancel"));
        QVERIFY(dlg.btn_ok->isDefault());
        QCOMPARE(layout::left(dlg.lb_title[0]), 60.0);
        QCOMPARE(layout::top(dlg.lb_title[0]), 60.0);
        QCOMPARE(layout::height(dlg.lb_title[0]), layout::height(dlg.txt_password[0]));
        // Positions are in layout units, not pixels. The label starts at 60 and the field at 60 +
        // 2175 + 60 = 2295.
        QCOMPARE(layout::left(dlg.txt_password[0]), 60.0 + 2175 + 60);
        QVERIFY(no_overlap({dlg.lb_title[0], dlg.txt_password[0], dlg.btn_ok, dlg.btn_cancel}));
        QVERIFY(dlg.rect().contains(dlg.btn_cancel->geometry()));
        dlg.grab().save(vrk::test::output_dir() + "/frm_password_enter.png");
        dlg.reject();
    }

    void change_mode_window() {
        QString t1, t2;
        PasswordDriver d;
        // Starts as false, so the test also fails if the callback never runs. The callback gathers
        // its findings here because a QVERIFY inside it would leave just the callback and not the
        // test.
        bool fine = false;
        // Render the three-row dialog while it is up, then cancel it.
        d.add({}, PasswordDriver::Cancel, [&fine](frm_password* dlg) {
            dlg->grab().save(vrk::test::output_dir() + "/frm_password_change.png");
            std::vector<QWidget*> all = {dlg->btn_ok, dlg->btn_cancel};
            for (auto* l : dlg->lb_title)
                all.push_back(l);
            for (auto* t : dlg->txt_password)
                all.push_back(t);
            // Two buttons, three labels and three fields make 8 widgets, or 28 pairs to compare.
            // If the count is wrong, fine turns false and the && in the loops below keeps them
            // from touching the rows.
            fine = all.size() == 8 && no_overlap(all);
            for (QWidget* w : all)
                fine = fine && w->isVisible() && dlg->rect().contains(w->geometry());
            for (int i = 0; i < 3; ++i)
                fine = fine && dlg->txt_password[size_t(i)]->echoMode() == QLineEdit::Password &&
                       dlg->txt_password[size_t(i)]->objectName() ==
                           QString("txt_password_%1").arg(i) &&
                       dlg->lb_title[size_t(i)]->objectName() == QString("lb_title_%1").arg(i);
        });
        QVERIFY(!password::ask_password_change(t1, t2, "Change"));
        QVERIFY(fine);
        QCOMPARE(d.captions, QStringList{"Current password|New password|Retype New password"});
    }

    void change_mode_checks() {
        vrk::test::ScriptedPrompter p;
        PasswordDriver d;
        // Retype differs: message, dialog stays; corrected: accepted.
        d.add({"cur", "newpass", "newpasz"}, PasswordDriver::Ok);
        d.add({"cur", "newpass", "newpass"}, PasswordDriver::Ok);
        // Two steps but one message answer: the mismatch raises a message, the corrected entry
        // does not.
        p.message_answers = {MsgAnswer::Ok};
        QString cur, neu;
        QVERIFY(password::ask_password_change(cur, neu, "Change"));
        QCOMPARE(cur, QString("cur"));
        QCOMPARE(neu, QString("newpass"));
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text,
                 QString("Passwords are not the same!\r\nNOT changing password"));
        QCOMPARE(p.messages[0].icon, platform::MsgIcon::Critical);
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::Ok);
        // One call gave two titles, since the same dialog was answered twice.
        QCOMPARE(d.titles.size(), 2);

        // Short password: Yes abandons, No accepts.
        d.add({"cur", "ab", "ab"}, PasswordDriver::Ok);
        d.add({"cur", "ab", "ab"}, PasswordDriver::Ok);
        p.message_answers = {MsgAnswer::Yes, MsgAnswer::No};
        cur = neu = "untouched";
        QVERIFY(!password::ask_password_change(cur, neu, "Change"));
        QCOMPARE(neu, QString("untouched"));
        QVERIFY(password::ask_password_change(cur, neu, "Change"));
        QCOMPARE(neu, QString("ab"));
        // The prompter's list was not emptied in between: one message for the mismatch and two for
        // the short password make 3, so index 1 is the first message about the length.
        QCOMPARE(p.messages.size(), size_t(3));
        QCOMPARE(p.messages[1].text, QString("Password should be 3 characters minimum\r\n\r\n"
                                             "Do you want to choose a new password?"));
        QCOMPARE(p.messages[1].buttons, platform::MsgButtons::YesNo);
        QCOMPARE(p.messages[1].icon, platform::MsgIcon::Critical);
        QVERIFY(d.done());
        VERIFY_PROMPTER_DONE(p);
    }

    void fresh_store_is_unlocked_with_the_initial_password() {
        // This call must come before the checks below. The store was empty, and asking for the
        // lock state is what writes the digest of the initial password. It writes neither a lock
        // state nor the initial password itself.
        QVERIFY(passwordzorplus::menus_unlocked());
        QCOMPARE(stored("Users Password Encrypted").value_or(""), tolz::text_digest("pamrot"));
        QVERIFY(!stored(state_key()).has_value());
        QVERIFY(!stored("Initial Password").has_value());
    }

    void site_initial_password() {
        // This entry holds plain text and is turned into a digest when the password is first
        // needed. It takes effect here because init left no stored digest behind.
        platform::settings::save(kApp, kOther, "Initial Password", "Site-Pw");
        QCOMPARE(passwordzorplus::stored_password_digest(), tolz::text_digest("Site-Pw"));
    }

    void lock_and_unlock() {
        vrk::test::ScriptedPrompter p;
        PasswordDriver d;
        d.add({"pamrot"}, PasswordDriver::Ok);
        p.gmb_answers = {0};
        passwordzorplus::toggle_menu_lock();
        QCOMPARE(d.titles, QStringList{"Enter Password - J7 on ROZU"});
        QCOMPARE(p.gmbs.back().prompt, QString("Menus are Locked"));
        QCOMPARE(p.gmbs.back().buttons, QString("OK"));
        QCOMPARE(p.gmbs.back().font, QString("Courier New"));
        QVERIFY(!passwordzorplus::menus_unlocked());
        // The stored state is a digest of the password digest with "Locked" or "UnLocked"
        // appended. It is therefore tied to the password and has to be written again whenever the
        // password changes.
        QCOMPARE(stored(state_key()).value_or(""),
                 tolz::text_digest(tolz::text_digest("pamrot") + "Locked"));

        // Wrong password and wrong case: refused, state kept. Cancel: nothing.
        d.add({"wrong"}, PasswordDriver::Ok);
        d.add({"PAMROT"}, PasswordDriver::Ok);
        d.add({"pamrot"}, PasswordDriver::Cancel);
        // Two answers for three calls: the cancelled dialog shows no message, so the list of
        // messages grows from 1 to 3.
        p.gmb_answers = {0, 0};
        passwordzorplus::toggle_menu_lock();
        passwordzorplus::toggle_menu_lock();
        passwordzorplus::toggle_menu_lock();
        QCOMPARE(p.gmbs.size(), size_t(3));
        QCOMPARE(p.gmbs[1].prompt, QString("Invalid Password entered"));
        QCOMPARE(p.gmbs[2].prompt, QString("Invalid Password entered"));
        QVERIFY(!passwordzorplus::menus_unlocked());

        d.add({"pamrot"}, PasswordDriver::Ok);
        p.gmb_answers = {0};
        passwordzorplus::toggle_menu_lock();
        QCOMPARE(p.gmbs.back().prompt, QString("Menus are UnLocked"));
        QVERIFY(passwordzorplus::menus_unlocked());
        QVERIFY(d.done());
        VERIFY_PROMPTER_DONE(p);
    }

    void change_keeps_the_lock_state() {
        vrk::test::ScriptedPrompter p;
        PasswordDriver d;
        p.gmb_answers = {0, 0, 0};
        // The first argument says whether the menus are unlocked, so false locks them. The call
        // shows a message too, which takes the first of the three answers.
        passwordzorplus::save_menu_lock(false, passwordzorplus::stored_password_digest());
        QCOMPARE(p.gmbs[0].prompt, QString("Menus are Locked"));
        // The two new passwords agree, so the dialog itself accepts this entry. The wrong current
        // password is noticed afterwards, by change_menu_password.
        d.add({"wrong", "fresh1", "fresh1"}, PasswordDriver::Ok);
        d.add({"pamrot", "fresh1", "fresh1"}, PasswordDriver::Ok);
        passwordzorplus::change_menu_password();
        QCOMPARE(p.gmbs[1].prompt, QString("Incorrect password entered"));
        QCOMPARE(passwordzorplus::stored_password_digest(), tolz::text_digest("pamrot"));
        passwordzorplus::change_menu_password();
        QCOMPARE(d.titles.back(), QString("Change Password - J7 on ROZU"));
        // The lock message appears again because the state is saved anew with the new digest.
        // Without that, the stored state would no longer fit the password.
        QCOMPARE(p.gmbs[2].prompt, QString("Menus are Locked"));
        QCOMPARE(passwordzorplus::stored_password_digest(), tolz::text_digest("fresh1"));
        QVERIFY(!passwordzorplus::menus_unlocked());

        // The old password is refused now, the new one accepted.
        d.add({"pamrot"}, PasswordDriver::Ok);
        d.add({"fresh1"}, PasswordDriver::Ok);
        d.add({""}, PasswordDriver::Ok);
        // Two answers serve three checks, as the accepted password shows no message.
        p.gmb_answers = {0, 0};
        QVERIFY(!passwordzorplus::check_password());
        QVERIFY(passwordzorplus::check_password());
        QVERIFY(!passwordzorplus::check_password()); // "" is compared like any text
        // Cancel in the change dialog changes nothing.
        d.add({"fresh1", "x12", "x12"}, PasswordDriver::Cancel);
        passwordzorplus::change_menu_password();
        QCOMPARE(passwordzorplus::stored_password_digest(), tolz::text_digest("fresh1"));
        QVERIFY(d.done());
        VERIFY_PROMPTER_DONE(p);
    }

    void lock_state_per_version_key() {
        const QString digest = passwordzorplus::stored_password_digest();
        // A lock of an older version does not reach this one.
        platform::settings::save(kApp, kOther, "Unlocked Password v0.0.1",
                                 tolz::text_digest(digest + "Locked"));
        QVERIFY(passwordzorplus::menus_unlocked());
        // An empty state counts as unlocked, just like a missing one.
        platform::settings::save(kApp, kOther, state_key(), "");
        QVERIFY(passwordzorplus::menus_unlocked());
        platform::settings::save(kApp, kOther, state_key(), tolz::text_digest(digest + "UnLocked"));
        QVERIFY(passwordzorplus::menus_unlocked());
        // The password digest changed by other means: reads locked.
        platform::settings::save(kApp, kOther, "Users Password Encrypted", tolz::text_digest("o"));
        // The stored state was built from the former digest plus "UnLocked". Built from the new
        // digest, the expected value differs, so the comparison fails and the menus count as
        // locked.
        QVERIFY(!passwordzorplus::menus_unlocked());
        platform::settings::save(kApp, kOther, state_key(), "garbage");
        QVERIFY(!passwordzorplus::menus_unlocked());
    }

    void enter_tech_mode_asks_for_a_code() {
        PasswordDriver d;
        d.add({"hZ4nq9Es"}, PasswordDriver::Ok);
        passwordzorplus::enter_tech_mode(true);
        QCOMPARE(d.titles, QStringList{"Enter Password"});
        QCOMPARE(int(vrk_mode::tech_mode_word()), 20);
        // Cancel: nothing changes.
        d.add({"wrong"}, PasswordDriver::Cancel);
        passwordzorplus::enter_tech_mode(true);
        QCOMPARE(int(vrk_mode::tech_mode_word()), 20);
        // Without asking: the stored mode is re-evaluated.
        vrk_mode::apply_tech_code(QString(), false);
        platform::settings::save("VRK-Shared", "Settings", "Tech Mode",
                                 tolz::text_digest("K2pfW7yu"));
        passwordzorplus::enter_tech_mode(false);
        QCOMPARE(int(vrk_mode::tech_mode_word()), 24);
        // A wrong code switches the mode off.
        d.add({"nope"}, PasswordDriver::Ok);
        passwordzorplus::enter_tech_mode(true);
        QCOMPARE(int(vrk_mode::tech_mode_word()), 0);
        QVERIFY(d.done());
    }
};

VRK_TEST_CLASS(TestPassword)
#include "tst_password.moc"

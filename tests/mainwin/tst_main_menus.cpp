// The main window's menus, front-panel keys, test mode and logic I/O clicks
// against a simulated instrument: the menus as designed with their
// shortcuts, the rules of their tasks, the Edit walk through the real
// dialogs, the File tasks with the printer hand-off, the locks and blocks
// that refuse tasks, and pictures of each open menu.
#include "tests/mainwin/main_fixture.h"

#include "common/gib.h"
#include "common/passwordzorplus.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "dialogs/register_dialogs.h"
#include "link/szor.h"
#include "mainwin/lamp.h"
#include "mainwin/main_menus.h"
#include "mainwin/main_services.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <vector>

namespace task = mainwin::task;
namespace menus = mainwin::menus;
using mainwin::Dialog;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;

namespace {

// Acts on each modal window as it shows: the n-th gets step n; a window
// beyond the steps is closed. Notes the class and the command layer's
// current channel of each.
class DialogScript {
public:
    using Step = std::function<void(QWidget*)>;
    // The timer fires inside the event loop of the modal dialog itself, so a script must exist
    // before the task that opens the dialog is dispatched. The dispatch returns only once that
    // dialog has closed. The timer is a member, so the watching ends with the object's scope.
    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    // Class names as Qt's meta-object gives them, in the order the windows showed. Entry n here
    // and entry n of channels belong to the same window.
    QStringList shown;
    QList<Integer> channels;

private:
    // Runs every 10 ms while an event loop turns, and handles at most one window per tick.
    void look() {
        QWidget* m = QApplication::activeModalWidget();
        // The dynamic property marks a window already handled. Without it the same dialog would
        // get a second step on the next tick, since a step such as later() leaves it open for a
        // while.
        if (!m || !m->isVisible() || m->property("vrk_script_seen").toBool()) return;
        m->setProperty("vrk_script_seen", true);
        shown << QString::fromLatin1(m->metaObject()->className());
        channels << modelzorp::current_channel();
        // The count moves on for windows beyond the steps too. An empty script therefore closes
        // whatever shows and still records it, which is how tests prove that no dialog opened.
        const size_t i = next_++;
        if (i < steps_.size())
            steps_[i](m);
        else
            m->close();
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

// The button is looked up by object name when the step runs, as the dialog does not exist yet when
// the step is made. Only the pointer to the name is captured, so pass a string literal.
DialogScript::Step click(const char* button) {
    return [button](QWidget* d) {
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    };
}
// The step, a while after the window showed.
DialogScript::Step later(DialogScript::Step s, int ms) {
    // The window is the timer's context object: if it is destroyed before the delay is over, Qt
    // drops the call and the step never touches a dead widget.
    return [s, ms](QWidget* d) { QTimer::singleShot(ms, d, [s, d] { s(d); }); };
}
const DialogScript::Step kNext = click("btn_next");
const DialogScript::Step kExit = click("btn_exit");

// Separators become "-" so that they keep their place in the list. A missing or shifted separator
// then fails the comparison just as a wrong caption does.
QStringList captions_of(const std::vector<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
// The same form for the design tables, so that a table and a built menu compare entry by entry.
QStringList captions_of(const std::vector<menus::Item>& items) {
    QStringList out;
    for (const menus::Item& i : items)
        out << (i.is_separator() ? QStringLiteral("-") : QString::fromLatin1(i.caption));
    return out;
}

// save_menu_lock() takes the unlocked state, hence the negation. The stored digest is handed back
// as it is, so locking here leaves the password alone.
void lock_menus(bool locked) {
    ScriptedPrompter p; // the "Menus are ..." box
    p.gmb_answers.push_back(0);
    passwordzorplus::save_menu_lock(!locked, passwordzorplus::stored_password_digest());
}

// The commands the poll cycle and the layout send by themselves.
QByteArrayList without_polls(const QByteArrayList& sent) {
    // How many of these go out depends on timing, so exact lists would fail at random with them
    // in. "T?" is dropped, but "T0" and "T1" stay, because tests check that a task switches the
    // test mode off.
    static const QByteArrayList own = {"EC0", "ST0", "T?",  "AS",  "IO", "FS1",
                                       "CK1", "FS2", "CK2", "FS3", "CK3"};
    QByteArrayList out;
    for (const QByteArray& c : sent)
        if (!own.contains(c)) out << c;
    return out;
}

// A key that was never saved reads as "(none)", which keeps it apart from one saved as an empty
// text.
QString setting(const char* app, const char* section, const char* key) {
    return platform::settings::get(app, section, key).value_or(QStringLiteral("(none)"));
}

// What a refresh of all three channels asks, four queries to a channel and in this order. The walk
// tests look for it as one unbroken block.
const QByteArrayList kRefresh = {"TY1", "UN1", "HL1", "LL1", "TY2", "UN2",
                                 "HL2", "LL2", "TY3", "UN3", "HL3", "LL3"};

} // namespace

// Nothing runs the task queue by itself here. A test triggers an action, takes the posted code
// with next_task(), and hands it to dispatch_task(), which returns when the task is over. Posting
// and running can so be checked apart, and a task can be dispatched that the menus would not have
// let through.
class TestMainMenus : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> guard;

    // A loaded window whose loop has not started, every dialog registered,
    // no task waiting and an empty log.
    void ready(const std::function<void(sim::Instrument&)>& setup = {}) {
        // A question no test expects gets an answer instead of a real box.
        guard = std::make_unique<ScriptedPrompter>();
        // Registration comes before load(): the window decides while loading which entries are
        // enabled, and a dialog without an opener gets a disabled one.
        dialogs::register_dialogs();
        // The instrument is changed before the window loads, so that the first read of the slots
        // already finds the types the test wants.
        if (setup) link->with(setup);
        load();
        // Loading leaves tasks in the queue and commands in the log. Both are emptied so that a
        // test's exact comparisons see its own actions alone.
        drain_tasks();
        link->clear_log();
    }
    // Reading empties the log, so each call gives just what was sent since the last one. Some
    // tests call it and drop the result to begin a new stretch.
    QByteArrayList take() {
        const QByteArrayList c = link->commands();
        link->clear_log();
        return c;
    }
    // Looks into the simulated instrument directly. No command crosses the link, so the log stays
    // as it was.
    QByteArray value(const char* key) {
        QByteArray v;
        link->with([&](sim::Instrument& in) { v = in.value(key); });
        return v;
    }
    // The test mode the instrument reports, read as the poll cycle does.
    void read_status() {
        QTest::qWait(260); // the status group runs at most every 250 ms
        w->poll_cycle();
    }

private slots:
    void init() { set_up(); }
    void cleanup() {
        // Tests of the plain rules never call ready(), so there may be no guard. Its list is
        // checked before the reset that destroys it.
        if (guard) QVERIFY2(guard->unexpected.isEmpty(), qPrintable(guard->report()));
        guard.reset();
        tear_down();
        // The openers are global and outlive the window. Cleared here, a test that wants dialogs
        // has to register them itself and cannot lean on the test before it.
        for (int d = 0; d < int(Dialog::Count); ++d)
            mainwin::set_dialog_opener(Dialog(d), {});
    }

    // ---- Rules -----------------------------------------------------------------------------

    void next_instrument_id() {
        // The identifiers run A to Z, then a to z, then back to A. Whatever is not a single
        // letter, such as "*", an empty text or "AB", starts again at "A".
        const std::pair<const char*, const char*> cases[] = {{"A", "B"}, {"Y", "Z"}, {"Z", "a"},
                                                             {"a", "b"}, {"y", "z"}, {"z", "A"},
                                                             {"*", "A"}, {"", "A"},  {"AB", "A"}};
        for (const auto& [from, to] : cases)
            QCOMPARE(menus::next_instrument_id(QString::fromLatin1(from)), QString::fromLatin1(to));
    }

    void walk_order_and_dialog_by_type() {
        // The walk stays within its group of three: 0 to 2, 4 to 6 and 8 to 10, one member for
        // each channel. The third wraps to the first of its own group, so 6 goes to 4 and not on
        // to the separator at 7.
        QCOMPARE(menus::next_walk_member(0), 1);
        QCOMPARE(menus::next_walk_member(2), 0);
        QCOMPARE(menus::next_walk_member(5), 6);
        QCOMPARE(menus::next_walk_member(6), 4);
        QCOMPARE(menus::next_walk_member(10), 8);
        // The channel is the place within the group, counted from 1: member 6 is the third of 4 to
        // 6 and gives channel 3, member 8 the first of 8 to 10 and gives channel 1.
        QCOMPARE(menus::walk_channel(6), Integer(3));
        QCOMPARE(menus::walk_channel(8), Integer(1));
        // The first three letters of the module type choose the dialog, and ACU, DCV and DCS share
        // one. An unknown or empty prefix gives no dialog, not a default.
        const std::pair<const char*, std::optional<Dialog>> types[] = {
            {"DCI", Dialog::Dcia}, {"ACU", Dialog::Acua}, {"DCV", Dialog::Acua},
            {"DCS", Dialog::Acua}, {"CTU", Dialog::Ctua}, {"UDC", Dialog::Udca},
            {"CAL", Dialog::Calc}, {"XYZ", std::nullopt}, {"", std::nullopt}};
        for (const auto& [prefix, dialog] : types)
            QCOMPARE(menus::calibration_dialog(QString::fromLatin1(prefix)), dialog);
        // The type counts only in the calibration group, 4 to 6. Member 1 opens the channel
        // settings even for "CTU", and member 10 opens the logic I/O even for "XYZ", while member
        // 5 with "XYZ" is reported as unknown.
        QCOMPARE(menus::walk_step(1, "CTU").dialog, Dialog::Chn);
        QCOMPARE(menus::walk_step(5, "CTU").dialog, Dialog::Ctua);
        QCOMPARE(menus::walk_step(5, "XYZ").kind, menus::WalkStep::Unknown);
        QCOMPARE(menus::walk_step(10, "XYZ").dialog, Dialog::Io);
        // 3, 7 and 11 are separators, 12 and 13 lie past the three groups. None of them is a step
        // of a walk.
        for (int i : {3, 7, 11, 12, 13})
            QCOMPARE(menus::walk_step(i, "ACU").kind, menus::WalkStep::Nothing);
    }

    void blocked_reasons_and_forced_words() {
        QCOMPARE(menus::edit_blocked_reasons(false, false), QString());
        QCOMPARE(menus::edit_blocked_reasons(true, false), QStringLiteral("Stop running test"));
        QCOMPARE(menus::edit_blocked_reasons(false, true), QStringLiteral("Stop saving to disk"));
        QCOMPARE(menus::edit_blocked_reasons(true, true),
                 QStringLiteral("Stop running test and\r\nStop saving to disk"));
        // Member n flips bit n of the word: 3 turns 0 into 0x0008 and the same click again gives
        // 0.
        QCOMPARE(menus::toggled_output_word(0, 3), Integer(0x0008));
        QCOMPARE(menus::toggled_output_word(0x0008, 3), Integer(0));
        QCOMPARE(menus::toggled_output_word(0, 11), Integer(0x0800));
        // Bit 11 is the last output. 12 and 13 return the word as it came, here 0x0123, so a click
        // on an input's lamp cannot set a bit outside the outputs.
        QCOMPARE(menus::toggled_output_word(0x0123, 13), Integer(0x0123));
        QCOMPARE(menus::toggled_output_word(0x0123, 12), Integer(0x0123));
    }

    // ---- The menus as designed ---------------------------------------------------------------

    void menus_as_designed() {
        ready();
        QCOMPARE(w->menu_bar->actions().size(), 4);
        QCOMPARE(w->mn_file_main->title(), QStringLiteral("&File"));
        QCOMPARE(w->mn_edit_main->title(), QStringLiteral("&Edit"));
        QCOMPARE(w->menu_view_main->title(), QStringLiteral("Vie&w"));
        QCOMPARE(w->mn_misc_main->title(), QStringLiteral("Misc"));
        // Compares the built menu with its design table, so it shows that the two agree, not that
        // the table is right. The literal captions below pin single entries of the tables
        // themselves.
        QCOMPARE(captions_of(w->mn_file), captions_of(menus::file_items()));
        QCOMPARE(captions_of(w->mn_edit), captions_of(menus::edit_items()));
        QCOMPARE(captions_of(w->menu_view), captions_of(menus::view_items()));
        QCOMPARE(captions_of(w->mn_misc), captions_of(menus::misc_items()));
        QCOMPARE(w->mn_file[3]->text(), QStringLiteral("Printzorplus.exe"));
        QCOMPARE(w->mn_edit[20]->text(), QStringLiteral("A&nalog Outputs..."));
        // Object names are the menu's name, an underscore and the member number. Tests and other
        // lookups by name depend on this form.
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("mn_edit_16")), w->mn_edit[16]);
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("menu_view_24"))->text(),
                 QStringLiteral("About"));
        // Separators take up a member number. The numbers in the task codes count them, so
        // removing one would shift the codes of all items after it.
        for (int sep : {4, 8, 11})
            QVERIFY(w->mn_file[size_t(sep)]->isSeparator());
        for (int sep : {3, 7, 11, 13, 15, 18, 21})
            QVERIFY(w->mn_edit[size_t(sep)]->isSeparator());
        for (int sep : {4, 8, 12, 14, 20, 23})
            QVERIFY(w->menu_view[size_t(sep)]->isSeparator());

        // Shortcuts are set for hidden items as well: Ctrl+A and F7 belong to technicians' entries
        // that are not visible at this point.
        const std::pair<QAction*, const char*> keys[] = {
            {w->mn_edit[0], "Shift+F1"}, {w->mn_edit[1], "Shift+F2"}, {w->mn_edit[2], "Shift+F3"},
            {w->mn_edit[4], "Ctrl+F1"},  {w->mn_edit[5], "Ctrl+F2"},  {w->mn_edit[6], "Ctrl+F3"},
            {w->mn_edit[8], "Shift+F4"}, {w->mn_edit[9], "Shift+F5"}, {w->mn_edit[10], "Shift+F6"},
            {w->mn_edit[12], "Ctrl+I"},  {w->mn_edit[22], "Ctrl+S"},  {w->mn_edit[19], "Ctrl+A"},
            {w->mn_file[5], "Ctrl+K"},   {w->mn_misc[2], "F7"},       {w->menu_view[22], "F12"}};
        for (const auto& [a, key] : keys)
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(key)));

        // Every dialog is there and every slot fitted: all shown and usable;
        // the technicians' items stay hidden for the ordinary user.
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 20, 22}) {
            QVERIFY2(w->mn_edit[size_t(i)]->isVisible(), qPrintable(QString::number(i)));
            QVERIFY2(w->mn_edit[size_t(i)]->isEnabled(), qPrintable(QString::number(i)));
        }
        // The fixture starts with the ordinary user, so member 19 and the whole Misc menu have to
        // be hidden until a technician mode is set.
        QVERIFY(!w->mn_edit[19]->isVisible());
        QVERIFY(!w->mn_misc_main->menuAction()->isVisible());
        for (QAction* a : w->mn_misc)
            QVERIFY(!a->isVisible());
        QVERIFY(w->mn_file[5]->isEnabled());
        QVERIFY(w->mn_edit_main->menuAction()->isEnabled());

        // Each item posts its menu's first code plus its member; a checkable
        // item keeps its mark until its task runs.
        vrk::test::set_tech_mode(QStringLiteral("a"));
        // Brings the actions in line with the mode just set. The checks after the loop expect Misc
        // and member 19 to be visible from here on.
        w->show_technician_menus();
        const std::pair<const std::vector<QAction*>*, Long> all[] = {
            {&w->mn_file, task::kFileFirst},
            {&w->mn_edit, task::kEditFirst},
            {&w->menu_view, task::kViewFirst},
            {&w->mn_misc, task::kMiscFirst}};
        for (const auto& [actions, first] : all) {
            for (size_t i = 0; i < actions->size(); ++i) {
                // The index runs over separators too, so the code is the menu's first code plus
                // the place in the vector: Edit's last item, member 22, posts 722.
                QAction* a = (*actions)[i];
                if (a->isSeparator()) continue;
                const bool checked = a->isChecked();
                // Qt flips the mark of a checkable action when it is triggered. The comparison at
                // the end of the loop body shows that the window puts it back.
                a->trigger();
                QCOMPARE(w->next_task(), first + Long(i));
                // A second read must find the queue empty, which proves that one trigger posts one
                // task and no more.
                QCOMPARE(w->next_task(), task::kNone);
                QCOMPARE(a->isChecked(), checked);
            }
        }
        QVERIFY(w->mn_misc_main->menuAction()->isVisible());
        QVERIFY(w->mn_edit[19]->isVisible());
        // The tasks were taken from the queue but not dispatched, so nothing may have reached the
        // instrument.
        QVERIFY(take().isEmpty());
    }

    void shortcuts_post_their_tasks() {
        ready();
        w->resize(900, 650);
        w->show();
        w->activateWindow();
        // Qt matches shortcuts against the active window, so the keys would go nowhere before this
        // wait succeeds.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::qWait(20);
        drain_tasks(); // the relayout of the resize
        // Gives the first task a key posted and throws away the rest, so that a leftover cannot be
        // taken for the result of the next key. A key that posts nothing gives 0.
        const auto pressed = [this](Qt::Key key, Qt::KeyboardModifiers mods) {
            QTest::keyClick(w.get(), key, mods);
            const Long code = w->next_task();
            drain_tasks();
            return code;
        };
        // The codes are written as plain numbers on purpose of comparison with the menu's members:
        // Ctrl+F2 is Edit member 5 and gives 705, F12 is View member 22 and gives 122.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            Long code;
        } cases[] = {
            {Qt::Key_F1, Qt::ShiftModifier, 700},
            {Qt::Key_F3, Qt::ShiftModifier, 702},
            {Qt::Key_F2, Qt::ControlModifier, 705},
            {Qt::Key_F4, Qt::ShiftModifier, 708},
            {Qt::Key_F6, Qt::ShiftModifier, 710},
            {Qt::Key_I, Qt::ControlModifier, 712},
            {Qt::Key_S, Qt::ControlModifier, 722},
            {Qt::Key_K, Qt::ControlModifier, 505},
            {Qt::Key_F12, Qt::NoModifier, 122},
            // Hidden for the ordinary user, so their keys do nothing.
            {Qt::Key_A, Qt::ControlModifier, 0},
            {Qt::Key_F7, Qt::NoModifier, 0},
        };
        for (const auto& c : cases)
            QCOMPARE(pressed(c.key, c.mods), c.code);
        vrk::test::set_tech_mode(QStringLiteral("a"));
        w->show_technician_menus();
        // The same two keys as in the last rows of the table. Qt ignores the shortcut of an
        // invisible action, so showing the entries is what makes the keys work.
        QCOMPARE(pressed(Qt::Key_A, Qt::ControlModifier), Long(719));
        QCOMPARE(pressed(Qt::Key_F7, Qt::NoModifier), Long(602));
        // Locked, the keyboard's item and its key are off.
        lock_menus(true);
        // Carries the stored lock over to the actions. Ctrl+K then does nothing because Qt also
        // ignores the shortcut of a disabled action.
        w->update_menu_enabling();
        QCOMPARE(pressed(Qt::Key_K, Qt::ControlModifier), Long(0));
        w->hide();
    }

    // ---- Keys, test mode and lamps ------------------------------------------------------------

    void front_panel_keys() {
        ready();
        for (int k = 0; k < 6; ++k) {
            // Key k posts code k + 1, as 0 already means that no task waits. The click itself
            // sends nothing; the command goes out when the task is dispatched.
            w->btn_key[size_t(k)]->click();
            const Long code = w->next_task();
            QCOMPARE(code, Long(k + 1));
            w->dispatch_task(code);
        }
        // The first three keys send the KY commands, the last three the AS commands. One list in
        // click order shows both the mapping and that a key sends one command.
        QCOMPARE(take(), QByteArrayList({"KYD", "KYE", "KYF", "ASA", "ASB", "ASC"}));
    }

    void test_mode_sends_only_a_change() {
        ready();
        // The mode is off after loading, so asking for off has nothing to change and sends
        // nothing.
        w->set_test_mode(false);
        QCOMPARE(take(), QByteArrayList());
        w->set_test_mode(true);
        QCOMPARE(take(), QByteArrayList({"T1"}));
        // The box follows the instrument at the next status read, not the click.
        QVERIFY(!w->cb_test->isChecked());
        // test_mode() holds what the instrument last reported. Without this read the window would
        // still believe the mode is off, and the checks below would fail.
        read_status();
        QVERIFY(w->test_mode());
        QVERIFY(w->cb_test->isChecked());
        // While a test runs, the fourth key and the title of the Edit menu are off. Both follow
        // the reported mode, not the request.
        QVERIFY(!w->btn_key[3]->isEnabled());
        QVERIFY(!w->mn_edit_main->menuAction()->isEnabled());
        // Drops what the status read sent, so that the next comparison with an empty list is about
        // set_test_mode() alone.
        take();
        w->set_test_mode(true);
        QCOMPARE(take(), QByteArrayList());

        // A press on the box asks for the other mode; the box itself stays.
        QTest::mouseClick(w->cb_test, Qt::LeftButton);
        // A plain check box would have lost its mark on the press. It keeps it, since the mark
        // shows the instrument's state and the press has only posted a task.
        QVERIFY(w->cb_test->isChecked());
        QCOMPARE(w->next_task(), task::kTestMode);
        QCOMPARE(w->next_task(), task::kNone);
        // The task sends the opposite of the reported mode. The mode is on here, so it sends "T0";
        // at the end of this test it is off, and the same task sends "T1".
        w->dispatch_task(task::kTestMode);
        QCOMPARE(take(), QByteArrayList({"T0"}));
        read_status();
        QVERIFY(!w->cb_test->isChecked());
        QVERIFY(w->mn_edit_main->menuAction()->isEnabled());
        take();
        // A typed key does the same; Tab keeps moving the focus.
        w->cb_test->setFocus();
        QTest::keyClick(w->cb_test, Qt::Key_Space);
        QVERIFY(!w->cb_test->isChecked());
        QCOMPARE(w->next_task(), task::kTestMode);
        // Tab must not count as a key that presses the box, or moving through the window by
        // keyboard would start and stop tests.
        QTest::keyClick(w->cb_test, Qt::Key_Tab);
        QCOMPARE(w->next_task(), task::kNone);
        w->dispatch_task(task::kTestMode);
        QCOMPARE(take(), QByteArrayList({"T1"}));
    }

    void forced_outputs() {
        ready();
        // One whole click: the lamp posts its own code, the first forced output plus k, and the
        // task runs at once. Afterwards the window must be enabled and the gate open again, or the
        // next click would be refused.
        const auto click_lamp = [this](int k) {
            QTest::mouseClick(w->pic_io[size_t(k)], Qt::LeftButton);
            const Long code = w->next_task();
            QCOMPARE(code, task::kForcedOutputFirst + k);
            w->dispatch_task(code);
            QVERIFY(w->isEnabled());
            QVERIFY(w->gate().is_open());
        };
        // Lamp 3 is bit 3, so the first click sends 0008 and the second clears it to 0000. The
        // window keeps the word between clicks.
        click_lamp(3);
        QCOMPARE(take(), QByteArrayList({"IO0008"}));
        QCOMPARE(w->forced_output(), Integer(8));
        click_lamp(3);
        QCOMPARE(take(), QByteArrayList({"IO0000"}));
        click_lamp(11);
        click_lamp(0);
        // The second click adds to the first: 0x0800 from lamp 11, then 0x0801 with lamp 0. The
        // whole word goes out each time, in four hex digits.
        QCOMPARE(take(), QByteArrayList({"IO0800", "IO0801"}));
        // A logic input's lamp sends the word unchanged.
        click_lamp(13);
        QCOMPARE(take(), QByteArrayList({"IO0801"}));
        // Read from the instrument, to show that the word also arrived and was taken over.
        QCOMPARE(value("IO"), QByteArray("0801"));
        // Locked menus force nothing.
        lock_menus(true);
        // The lamp still posts its task, which click_lamp() checks. The lock is found when the
        // task runs, so nothing is sent and the word stays 0801.
        click_lamp(5);
        QCOMPARE(take(), QByteArrayList());
        QCOMPARE(w->forced_output(), Integer(0x0801));
    }

    // ---- Refusals -------------------------------------------------------------------------------

    void a_test_or_a_saving_run_blocks_editing() {
        ready();
        ScriptedPrompter p;
        // Two steps are needed to be in test mode: the command, and the status read through which
        // the window learns of it. The commands of both are then dropped.
        w->set_test_mode(true);
        read_status();
        take();
        // A File item says why and posts nothing; so does an Edit task.
        p.gmb_answers = {0, 0};
        // The two refusals sit in different places. The File item checks when it is triggered and
        // posts no task; the Edit task is dispatched here directly and checks when it runs. Each
        // shows one box, hence the two answers.
        w->mn_file[3]->trigger();
        QCOMPARE(w->next_task(), task::kNone);
        w->dispatch_task(task::kEditFirst + menus::edit::kSystemOptions);
        QCOMPARE(take(), QByteArrayList());
        QCOMPARE(p.gmbs.size(), size_t(2));
        for (const platform::GmbRequest& r : p.gmbs) {
            // The headline is passed as the prompt and the reason as the title, so a search for
            // the reason has to look at the title.
            QCOMPARE(r.prompt, QStringLiteral("Unable to Edit"));
            QCOMPARE(r.title, QStringLiteral("Stop running test"));
            QCOMPARE(r.buttons, QStringLiteral("OK"));
            QCOMPARE(r.style, 0);
            QCOMPARE(r.font, QStringLiteral("Courier New"));
        }
        // Saving as well: both reasons; Exit is refused too, closing is not.
        w->dispatch_task(task::kToggleSaving);
        QVERIFY(w->saving_active());
        p.gmb_answers = {0};
        // Exit goes through the same check as the other File items, so it says why and queues
        // nothing while a test or a saving run is on.
        w->mn_file[menus::file::kExit]->trigger();
        QCOMPARE(w->next_task(), task::kNone);
        QCOMPARE(p.gmbs.back().title,
                 QStringLiteral("Stop running test and\r\nStop saving to disk"));
        // close() is turned down for the moment, but leaves a shutdown task in the queue. The
        // window's close button thus ends the program through the queue, even when the Exit item
        // is refused.
        QVERIFY(!w->close());
        QCOMPARE(w->next_task(), task::kShutdown);
        VERIFY_PROMPTER_DONE(p);

        // The Edit menu's title is off; opened all the same (between two
        // status reads), the menu goes and the box says why.
        QVERIFY(!w->mn_edit_main->menuAction()->isEnabled());
        // Forces the state that can exist for up to one status interval: the menu title is still
        // enabled although a test has begun.
        w->mn_edit_main->menuAction()->setEnabled(true);
        p.gmb_answers = {0};
        w->mn_edit_main->popup(QPoint(0, 0));
        // The box comes from the event loop after popup() has returned, so the check has to wait.
        // It is the fourth: two for the test alone, one for Exit, one for this menu.
        QTRY_COMPARE(p.gmbs.size(), size_t(4));
        QCOMPARE(p.gmbs.back().prompt, QStringLiteral("Unable to Edit"));
        QTRY_VERIFY(!w->mn_edit_main->isVisible());
        QCOMPARE(w->next_task(), task::kNone);
        VERIFY_PROMPTER_DONE(p);
    }

    void locked_menus_refuse_their_file_tasks() {
        ready();
        lock_menus(true);
        w->update_menu_enabling();
        // The lock covers members 0, 1, 2 and 5 of the File menu. The others, with Exit among
        // them, stay usable, so a locked program can still be left.
        for (int m : {0, 1, 2, 5})
            QVERIFY(!w->mn_file[size_t(m)]->isEnabled());
        for (int m : {3, 6, 7, 9, 10, 12})
            QVERIFY(w->mn_file[size_t(m)]->isEnabled());
        // Tasks already queued find the lock when they run.
        ScriptedPrompter p;
        p.gmb_answers = {0, 0};
        // With no steps it would close any dialog that slipped through and note its class, so the
        // test fails on the empty list further down and does not hang on an open window.
        DialogScript none({});
        w->dispatch_task(task::kFileFirst + menus::file::kOpen);
        w->dispatch_task(task::kFileFirst + menus::file::kKeyboard);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Menus are Locked"));
        QVERIFY(none.shown.isEmpty());
        QCOMPARE(take(), QByteArrayList());
        // A refused task must leave the gate as open as a finished one, or no later task could
        // run.
        QVERIFY(w->gate().is_open());
        VERIFY_PROMPTER_DONE(p);
        lock_menus(false);
        w->update_menu_enabling();
        QVERIFY(w->mn_file[5]->isEnabled());
    }

    void technician_tasks_recheck_the_mode() {
        ready();
        ScriptedPrompter p;
        // Dispatched directly for the ordinary user, whose menus do not show this entry. The task
        // checks the mode again by itself and ends with no command, box or dialog.
        w->dispatch_task(task::kMiscPersonality);
        QCOMPARE(take(), QByteArrayList());
        DialogScript none({});
        w->dispatch_task(task::kEditFirst + menus::edit::kAdjustAnalog);
        QVERIFY(none.shown.isEmpty());
        QVERIFY(p.gmbs.empty());
        VERIFY_PROMPTER_DONE(p);
    }

    // ---- The Edit walk through the real dialogs ------------------------------------------------

    void settings_walk_with_next_channel_and_its_wrap() {
        ready();
        // Three times Next and then Exit: from channel 1 the walk goes to 2 and 3, wraps to 1 and
        // stops there. Each step meets a new window, as one already seen would not be counted
        // again.
        DialogScript script({kNext, kNext, kNext, kExit});
        w->dispatch_task(task::kEditFirst + 0);
        QCOMPARE(script.shown, QStringList(4, QStringLiteral("frm_chn")));
        QCOMPARE(script.channels, (QList<Integer>{1, 2, 3, 1}));
        // The flag is up only during a walk. Left set, it would still mark a walk after the last
        // dialog has closed.
        QVERIFY(!w->tunnel_flag());
        QVERIFY(w->config_modified());
        const QByteArrayList sent = without_polls(take());
        // A walk begins by switching the test mode off, then asks for the type of its first
        // channel before it opens a dialog.
        QCOMPARE(sent.mid(0, 2), QByteArrayList({"T0", "TY1"}));
        QCOMPARE(sent.count("TY2"), 2); // the walk's and the refresh's
        // After the walk: the channels again, then the non-volatile save.
        const qsizetype refresh = sent.lastIndexOf("TY1");
        // The walk asks for channel 1 as well, so the last "TY1" is the one that starts the
        // refresh. From there the twelve queries must follow without a gap.
        QCOMPARE(sent.mid(refresh, kRefresh.size()), kRefresh);
        // The save command and the query after it come last, once the channels have been read
        // again, so the refresh is complete before the settings are made permanent.
        QCOMPARE(sent.mid(refresh + kRefresh.size(), 2), QByteArrayList({"@@", "@@?"}));
        QVERIFY(w->gate().is_open());
    }

    void the_walk_skips_empty_slots() {
        ready([](sim::Instrument& in) { in.set_channel_type(3, "NONE"); });
        // Members 2, 6 and 10 are the settings, calibration and logic I/O entries of channel 3. An
        // empty slot hides them, while a missing dialog only disables its entry.
        QVERIFY(!w->mn_edit[2]->isVisible());
        QVERIFY(!w->mn_edit[6]->isVisible());
        QVERIFY(!w->mn_edit[10]->isVisible());
        DialogScript script({kNext, kExit});
        w->dispatch_task(task::kEditFirst + 1);
        // The walk starts at channel 2. Next would lead to 3, which is empty, so the second dialog
        // is already that of channel 1.
        QCOMPARE(script.channels, (QList<Integer>{2, 1}));
        const QByteArrayList sent = without_polls(take());
        // The empty slot was asked for its type before it was passed over, so the walk goes by the
        // instrument's answer at that moment.
        QVERIFY(sent.indexOf("TY3") < sent.lastIndexOf("TY1"));

        // Three empty slots in a row end the walk.
        link->with([](sim::Instrument& in) {
            // Channel 3 has been empty since the start, so with these two no slot is left.
            in.set_channel_type(1, "NONE");
            in.set_channel_type(2, "NONE");
        });
        // Lets the window learn of the changed slots; its commands are then dropped so that the
        // list below begins with the walk.
        w->refresh_channels();
        take();
        DialogScript nothing({});
        w->dispatch_task(task::kEditFirst + 9);
        QVERIFY(nothing.shown.isEmpty());
        // From channel 2 the walk asks 2, 3 and 1, finds all three empty and gives up. Without
        // that limit it would circle among empty slots forever.
        QCOMPARE(without_polls(take()).mid(0, 4), QByteArrayList({"T0", "TY2", "TY3", "TY1"}));
    }

    void calibration_walk_follows_the_module_type() {
        ready();
        // Channel 2 "ACUA", 3 "CALC", 1 "DCSB".
        DialogScript script({kNext, kNext, kExit});
        // Member 5 is the calibration of channel 2. The dialog is chosen anew at each step, so the
        // class changes from channel to channel, and "ACUA" and "DCSB" lead to the same one.
        w->dispatch_task(task::kEditFirst + 5);
        QCOMPARE(script.shown, QStringList({"frm_acua", "frm_calc", "frm_acua"}));
        QCOMPARE(script.channels, (QList<Integer>{2, 3, 1}));
    }

    void calibration_dialog_by_type_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("DCIA") << QByteArray("DCIA") << "frm_dcia";
        QTest::newRow("DCVA") << QByteArray("DCVA") << "frm_acua";
        QTest::newRow("CTUA") << QByteArray("CTUA") << "frm_ctua";
        QTest::newRow("UDCA") << QByteArray("UDCA") << "frm_udca";
        // An empty dialog name marks the row that expects the box for an unknown type and no
        // window at all.
        QTest::newRow("XYZA") << QByteArray("XYZA") << QString();
    }
    void calibration_dialog_by_type() {
        QFETCH(QByteArray, type);
        QFETCH(QString, dialog);
        // The type goes into channel 1, whose calibration is member 4, the task dispatched below.
        ready([&](sim::Instrument& in) { in.set_channel_type(1, type); });
        ScriptedPrompter p;
        // An answer is queued only in the row that shows a box. In the other rows a box would be
        // unexpected and fail the test.
        if (dialog.isEmpty()) p.gmb_answers.push_back(0);
        DialogScript script({kExit});
        w->dispatch_task(task::kEditFirst + 4);
        QCOMPARE(script.shown, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        if (dialog.isEmpty()) {
            QCOMPARE(p.gmbs.size(), size_t(1));
            // The box names the whole type with its fourth letter, although three letters decide
            // about the dialog.
            QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Unknown Channel Type:XYZA"));
            QCOMPARE(p.gmbs[0].style, 16);
        }
        VERIFY_PROMPTER_DONE(p);
    }

    void logic_io_walk() {
        ready();
        DialogScript script({kNext, kExit});
        // Member 10 is the logic I/O of channel 3, the last of its group, so Next wraps to member
        // 8 and channel 1.
        w->dispatch_task(task::kEditFirst + 10);
        QCOMPARE(script.shown, QStringList(2, QStringLiteral("frm_io")));
        QCOMPARE(script.channels, (QList<Integer>{3, 1}));
    }

    void an_unregistered_dialog_is_a_disabled_entry() {
        // ready() cannot be used here: the openers have to be taken out after the registration and
        // before the window loads.
        dialogs::register_dialogs();
        // An empty function takes an opener out of the registry, the same way cleanup() does for
        // all of them.
        mainwin::set_dialog_opener(Dialog::Io, {});
        mainwin::set_dialog_opener(Dialog::Calc, {});
        mainwin::set_dialog_opener(Dialog::Ss, {});
        mainwin::set_dialog_opener(Dialog::Key, {});
        load();
        drain_tasks();
        for (int i : {8, 9, 10, 6, 22}) {
            // The entries stay visible since their slots are filled. Members 8 to 10 miss the
            // logic I/O dialog, 6 the one for "CALC" in channel 3, and 22 the system options.
            QVERIFY2(w->mn_edit[size_t(i)]->isVisible(), qPrintable(QString::number(i)));
            QVERIFY2(!w->mn_edit[size_t(i)]->isEnabled(), qPrintable(QString::number(i)));
        }
        // Channel 3 holds "CALC": its calibration is off, the others' on.
        QVERIFY(w->mn_edit[4]->isEnabled() && w->mn_edit[5]->isEnabled());
        QVERIFY(w->mn_file[5]->isVisible() && !w->mn_file[5]->isEnabled());
        // Updating for the lock must not switch the keyboard entry on again: unlocked menus alone
        // are not enough while its dialog is missing.
        w->update_menu_enabling();
        QVERIFY(!w->mn_file[5]->isEnabled());
        // A task that comes anyway shows no window and ends its walk.
        link->clear_log();
        DialogScript nothing({});
        w->dispatch_task(task::kEditFirst + 8);
        w->dispatch_task(task::kEditFirst + menus::edit::kSystemOptions);
        w->dispatch_task(task::kFileFirst + menus::file::kKeyboard);
        QVERIFY(nothing.shown.isEmpty());
        const QByteArrayList sent = without_polls(take());
        // The walk did start: it switched the test mode off and asked for channel 1, then found no
        // dialog to open and ended.
        QCOMPARE(sent.mid(0, 2), QByteArrayList({"T0", "TY1"}));
        // The dialog lands: its entries follow the slots from then on.
        dialogs::register_dialogs();
        // Refreshing the channels is enough to enable the entries; the window need not be loaded
        // again.
        w->refresh_channels();
        for (int i : {8, 9, 10, 6, 22})
            QVERIFY(w->mn_edit[size_t(i)]->isEnabled());
    }

    void system_dialogs() {
        ready();
        {
            // Every dialog has a block and a script of its own. The script's timer stops at the
            // end of the block, so two scripts never act on the same window.
            DialogScript script({kExit});
            w->dispatch_task(task::kEditFirst + menus::edit::kPatterns);
            QCOMPARE(script.shown, QStringList({"frm_patt"}));
            QVERIFY(w->config_modified());
        }
        // Clears the mark of a change, so that the next check of config_modified() speaks for the
        // next dialog alone.
        w->config_file_saved(path_of(QStringLiteral("a.zorp")));
        {
            DialogScript script({kExit});
            w->dispatch_task(task::kEditFirst + menus::edit::kSystemOptions);
            QCOMPARE(script.shown, QStringList({"frm_ss"}));
            QVERIFY(w->config_modified());
        }
        w->config_file_saved(path_of(QStringLiteral("a.zorp")));
        {
            // The analog outputs' dialog marks a change itself, when it makes one.
            DialogScript script({kExit});
            w->dispatch_task(task::kEditFirst + menus::edit::kAnalogOutputs);
            QCOMPARE(script.shown, QStringList({"frm_anachn"}));
            QVERIFY(!w->config_modified());
        }
        {
            // The delay keeps the keypad open long enough for it to ask for the display. Closed at
            // once, it might send no "L1" and the check below would fail by chance.
            DialogScript script({later(kExit, 300)});
            take();
            w->dispatch_task(task::kFileFirst + menus::file::kKeyboard);
            QCOMPARE(script.shown, QStringList({"frm_key"}));
            // The keypad read the display while it was open.
            QVERIFY(take().contains("L1"));
        }
        {
            // The DAC trim, for technicians: its grid answered Cancel.
            vrk::test::set_tech_mode(QStringLiteral("a"));
            ScriptedPrompter p;
            p.gmb_answers = {23};
            w->dispatch_task(task::kEditFirst + menus::edit::kAdjustAnalog);
            QVERIFY(!p.gmbs.empty());
            VERIFY_PROMPTER_DONE(p);
        }
        QVERIFY(w->gate().is_open());
    }

    void show_limits_and_the_lock() {
        ready();
        QVERIFY(!w->view().show_limits);
        w->dispatch_task(task::kEditFirst + menus::edit::kShowLimits);
        QVERIFY(w->view().show_limits);
        QVERIFY(w->mn_edit[14]->isChecked());
        // This test never shows the window, so isVisible() would be false for all its children.
        // isVisibleTo() asks whether the label would show together with the window.
        QVERIFY(w->lb_show_limits->isVisibleTo(w.get()));
        // The expected text is put together from the instrument's own values, high before low for
        // each channel. The last line ends with a line break as well.
        QCOMPARE(w->lb_show_limits->text(),
                 QStringLiteral("1H:") + QString::fromLatin1(value("HL1")) +
                     QStringLiteral("\r\n1L:") + QString::fromLatin1(value("LL1")) +
                     QStringLiteral("\r\n2H:") + QString::fromLatin1(value("HL2")) +
                     QStringLiteral("\r\n2L:") + QString::fromLatin1(value("LL2")) +
                     QStringLiteral("\r\n3H:") + QString::fromLatin1(value("HL3")) +
                     QStringLiteral("\r\n3L:") + QString::fromLatin1(value("LL3")) +
                     QStringLiteral("\r\n"));
        // This setting is kept under a name with the port in it, unlike the data directory or the
        // identifier, which are saved under the plain "MZorPlus".
        QCOMPARE(setting("MZorPlus-COM1", "Graphing Settings", "Show Limits"),
                 QStringLiteral("True"));
        const QByteArrayList sent = without_polls(take());
        // Switching the limits on runs like an edit: the test mode goes off first and the
        // non-volatile save follows.
        QCOMPARE(sent.first(), QByteArray("T0"));
        QVERIFY(sent.contains("@@"));

        // The lock asks for the password; the initial one locks.
        ScriptedPrompter p;
        p.gmb_answers.push_back(0); // "Menus are Locked"
        // Held by pointer so that it can be destroyed before the next script is made. Two living
        // scripts would both wait for the second password window.
        auto password =
            std::make_unique<DialogScript>(std::vector<DialogScript::Step>{[](QWidget* d) {
                auto* box = d->findChild<QLineEdit*>(QStringLiteral("txt_password_0"));
                QVERIFY(box);
                box->setText(QStringLiteral("pamrot"));
                d->findChild<QPushButton*>(QStringLiteral("btn_ok"))->click();
            }});
        w->dispatch_task(task::kEditFirst + menus::edit::kLock);
        password.reset();
        QVERIFY(!passwordzorplus::menus_unlocked());
        QVERIFY(w->mn_edit[16]->isChecked());
        // The test does not call update_menu_enabling() here, so the lock task itself has to bring
        // the File menu in line.
        QVERIFY(!w->mn_file[0]->isEnabled());
        VERIFY_PROMPTER_DONE(p);

        // Changing the password asks for three; Cancel changes nothing.
        const QString digest = passwordzorplus::stored_password_digest();
        DialogScript change({[](QWidget* d) {
            // The first field is number 0, so number 2 is the third. Finding it shows that the
            // window opened in its form for a change of password.
            QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("txt_password_2")));
            d->findChild<QPushButton*>(QStringLiteral("btn_cancel"))->click();
        }});
        w->dispatch_task(task::kEditFirst + menus::edit::kChangePassword);
        QCOMPARE(change.shown, QStringList({"frm_password"}));
        QCOMPARE(passwordzorplus::stored_password_digest(), digest);
        QVERIFY(!passwordzorplus::menus_unlocked());
    }

    // ---- File tasks
    // ------------------------------------------------------------------------------

    void print_hands_the_file_to_the_printer() {
        // A data folder with a blank in its name: the path is one argument.
        const QString dir = path_of(QStringLiteral("my data"));
        QDir().mkpath(dir);
        // Saved before ready(), so that the window finds this folder when it loads.
        platform::settings::save("MZorPlus", "Directories", "Data Directory", dir);
        ready();
        const QString printer = path_of(QStringLiteral("printer-stand-in"));
        const QString record = path_of(QStringLiteral("printer.txt"));
        // A record left from an earlier run would let the comparison pass without the printer
        // having run.
        QFile::remove(record);
        vrk::test::write_bytes(printer, "#!/bin/sh\n"
                                        "printf '%s\\n' \"$#\" \"$1\" > \"" +
                                            record.toLocal8Bit() +
                                            "\"\n"
                                            "sleep 0.3\n"
                                            "echo ended >> \"" +
                                            record.toLocal8Bit() + "\"\n");
        // Without the right to execute, the script could not be started and the test would end up
        // in the case of a missing printer.
        QFile::setPermissions(printer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Checked before it is replaced: by default the printer program is looked for next to the
        // application.
        QCOMPARE(w->printer_program(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/vrk-printzorplus"));
        w->set_printer_program(printer);

        // Timers go on while the printer runs.
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        // 0.3 s would give about fifteen ticks. The check asks for five, which leaves room for a
        // slow machine but still fails if the task blocks the event loop while it waits.
        clock.start(20);
        ScriptedPrompter p;
        w->dispatch_task(task::kFileFirst + menus::file::kPrint);
        clock.stop();
        VERIFY_PROMPTER_DONE(p);
        // Printing first writes the configuration to this file in the data folder, and this file
        // also becomes the current one, as the title shows.
        const QString path = dir + QStringLiteral("/current.zorp");
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(vrk::test::file_bytes(path).startsWith(";; Zor Series configuration file"));
        QVERIFY(vrk::test::file_bytes(path).contains("\nSS\t0400"));
        // One argument, the path as it is; the task waited for the end.
        QCOMPARE(QString::fromLocal8Bit(vrk::test::file_bytes(record)),
                 QStringLiteral("1\n") + path + QStringLiteral("\nended\n"));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(w->current_config_file(), path);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" -- ") + path +
                                          QStringLiteral(" (unmodified)")));
        QVERIFY(w->gate().is_open());
        // The printed values were asked for during the task, so the file holds the instrument's
        // state at that time.
        QVERIFY(without_polls(take()).contains("SS"));

        // A printer that is not there is reported; the task still ends.
        w->set_printer_program(path_of(QStringLiteral("no-such-printer")));
        // One answer for one message box. After the failed start the gate must be open again, as
        // after a successful print.
        p.message_answers.push_back(platform::MsgAnswer::Ok);
        w->dispatch_task(task::kFileFirst + menus::file::kPrint);
        QCOMPARE(p.messages.size(), size_t(1));
        QVERIFY(p.messages[0].text.startsWith(QStringLiteral("Error Can't find: \"")));
        QVERIFY(w->gate().is_open());
        VERIFY_PROMPTER_DONE(p);
    }

    void save_writes_the_current_file() {
        ready();
        const QString fn = path_of(QStringLiteral("bench.zorp"));
        // Makes the path the current file, although nothing has been written there yet. The change
        // marked next gives Save something to do.
        w->config_file_saved(fn);
        w->config_changed();
        ScriptedPrompter p;
        w->dispatch_task(task::kFileFirst + menus::file::kSave);
        VERIFY_PROMPTER_DONE(p);
        // The heading names the model and the modules of the three slots, so the content comes
        // from the simulated instrument.
        QVERIFY(vrk::test::file_bytes(fn).contains("Model 1200+ v1.32  DCSB,ACUA,CALC"));
        QVERIFY(!w->config_modified());
        // Save As and Open ask for the file; a cancelled dialog does nothing.
        p.file_answers = {std::nullopt, std::nullopt};
        // An empty answer stands for a cancelled file dialog. The recorded requests show that Save
        // As asked with the saving kind of dialog and Open with the opening kind.
        w->dispatch_task(task::kFileFirst + menus::file::kSaveAs);
        w->dispatch_task(task::kFileFirst + menus::file::kOpen);
        QCOMPARE(p.files.size(), size_t(2));
        QCOMPARE(p.files[0].kind, platform::FileDialogRequest::Kind::Save);
        QCOMPARE(p.files[1].kind, platform::FileDialogRequest::Kind::Open);
        VERIFY_PROMPTER_DONE(p);
    }

    void next_id_wraps_between_cases_data() {
        QTest::addColumn<char>("from");
        QTest::addColumn<char>("to");
        QTest::newRow("Z to a") << 'Z' << 'a';
        QTest::newRow("z to A") << 'z' << 'A';
    }
    void next_id_wraps_between_cases() {
        QFETCH(char, from);
        QFETCH(char, to);
        // Two instruments share the link, and only the second has an empty slot 2. The state of
        // that slot in the menu later tells which of the two the window has read.
        link->with_sim([&](sim::Simulator& s) {
            s.instrument().set_id(from);
            s.add_instrument(to).set_channel_type(2, "NONE");
        });
        // Set before the window loads, so that it talks to the first instrument from the start.
        szor::set_comm_id(QString(QChar(from)));
        ready();
        QVERIFY(w->mn_edit[1]->isVisible());
        w->dispatch_task(task::kFileFirst + menus::file::kNextId);
        QCOMPARE(szor::comm_id(), QString(QChar(to)));
        // The new identifier is saved as well, so it holds beyond this window.
        QCOMPARE(setting("MZorPlus", "Communications", "ID"), QString(QChar(to)));
        // The other instrument answers now; its empty slot hides its items.
        QByteArrayList sent;
        // Takes the raw frames, since the identifier in front of each command is what matters
        // here. Trimming removes the line end, which leaves for example "aVR".
        for (const QByteArray& f : link->sim.simulator().received())
            sent << f.trimmed();
        QVERIFY(sent.contains(QByteArray(1, to) + "VR"));
        QVERIFY(sent.contains(QByteArray(1, to) + "TY2"));
        // An empty slot is asked for its type but not for the data of its display.
        QVERIFY(!sent.contains(QByteArray(1, to) + "FS2"));
        QVERIFY(!w->mn_edit[1]->isVisible());
        QVERIFY(w->windowTitle().contains(QStringLiteral("Setup ID:") + QChar(to)));
    }

    void hide_windows_exit_and_the_save_tasks() {
        ready();
        // The mark means hidden, the setting means visible, so the two are always opposite: marked
        // at the start with visible_windows false, unmarked with "True" saved.
        QVERIFY(w->mn_file[6]->isChecked());
        w->dispatch_task(task::kFileFirst + menus::file::kHideWindows);
        QVERIFY(w->view().visible_windows);
        QVERIFY(!w->mn_file[6]->isChecked());
        QCOMPARE(setting("MZorPlus", "Other", "Visible Windows"), QStringLiteral("True"));
        w->dispatch_task(task::kFileFirst + menus::file::kHideWindows);
        QCOMPARE(setting("MZorPlus", "Other", "Visible Windows"), QStringLiteral("False"));

        take();
        w->dispatch_task(task::kFileFirst + menus::file::kSaveNonvolatile);
        // This entry saves at once, with no test mode command and no refresh in front, unlike the
        // end of a walk.
        QCOMPARE(without_polls(take()).mid(0, 2), QByteArrayList({"@@", "@@?"}));

        // Save Options: the dialog, then a new graph file in its folder.
        const QString old_graph = w->graph_file_path();
        DialogScript options({click("btn_exit")});
        w->dispatch_task(task::kFileFirst + menus::file::kSaveOptions);
        QCOMPARE(options.shown, QStringList({"frm_data_dir"}));
        // The graph file lies in the data folder and has the port in its name. It is open and on
        // disk, and the count of plotted points starts at zero again.
        QCOMPARE(w->graph_file_path(), data_dir + QStringLiteral("/zorgraphfile-COM1.dat"));
        QVERIFY(w->graph_file_number() != 0);
        QVERIFY(QFileInfo::exists(w->graph_file_path()));
        QCOMPARE(w->points_plotted(), Long(0));

        // Exit queues the shutdown through the close request; with the
        // shutdown already waiting, the window goes and stays gone.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::qWait(20);
        drain_tasks(); // the relayout of the show
        // The first Exit only asks the window to close, which is put off: the window stays and a
        // shutdown waits in the queue. The second finds that shutdown waiting and lets the window
        // go.
        w->dispatch_task(task::kFileFirst + menus::file::kExit);
        QVERIFY(w->isVisible());
        QCOMPARE(w->peek_task(), task::kShutdown);
        w->dispatch_task(task::kFileFirst + menus::file::kExit);
        QVERIFY(!w->isVisible());
        // Two requests have left one shutdown in the queue, so the program would not try to end
        // twice.
        QCOMPARE(w->next_task(), task::kShutdown);
        QCOMPARE(w->next_task(), task::kNone);
        QVERIFY(w->gate().is_open());
    }

    // ---- Misc and the report
    // ---------------------------------------------------------------------

    void misc_entries_reach_their_tasks() {
        ready();
        vrk::test::set_tech_mode(QStringLiteral("d")); // Misc, nothing else
        w->show_technician_menus();
        // This mode opens Misc but not the analog trim, so the two technicians' rights are
        // separate and must not be tested as one.
        QVERIFY(w->mn_misc_main->menuAction()->isVisible());
        QVERIFY(!w->mn_edit[19]->isVisible());
        ScriptedPrompter p;
        p.gmb_answers = {2}; // "Set Personality": Cancel
        w->mn_misc[3]->trigger();
        const Long code = w->next_task();
        QCOMPARE(code, task::kMiscPersonality);
        w->dispatch_task(code);
        QCOMPARE(p.gmbs.at(0).prompt, QStringLiteral("Set Personality"));
        // One query goes out before the box, and Cancel sends nothing after it.
        QCOMPARE(without_polls(take()), QByteArrayList({"LB"}));

        // F12's entry shows the report as the instrument gives it now.
        p.gmb_answers = {0};
        w->menu_view[menus::view::kTechnicalInfo]->trigger();
        w->dispatch_task(w->next_task());
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY(p.gmbs[1].prompt.contains(QStringLiteral("DCSB")));
        // Compared with the text the window gives on demand, after a check that it names the
        // module "DCSB", so two empty texts could not pass.
        QCOMPARE(p.gmbs[1].prompt, w->technical_info_text());
        QCOMPARE(p.gmbs[1].font, QStringLiteral("Courier New"));
        VERIFY_PROMPTER_DONE(p);
    }

    // ---- Pictures -----------------------------------------------------------------------------

    void pictures_of_the_open_menus() {
        ready();
        vrk::test::set_tech_mode(QStringLiteral("a"));
        w->apply_graph_colors();
        w->resize(1000, 720);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The relayout of the resize would wait in the queue, which nobody runs here, so it is
        // done directly.
        w->layout_main_window();
        const bool x = QGuiApplication::platformName() == QLatin1String("xcb");
        // Under a real X server the window with the menu open, as the
        // screen shows it.
        const auto picture = [&](QMenu* m, const QString& name) {
            // Opens the menu from the bar as a click would, with its title marked.
            w->menu_bar->setActiveAction(m->menuAction());
            QTRY_VERIFY(m->isVisible());
            // A real server paints the menu after Qt calls it visible, so the screen needs more
            // time than the offscreen platform.
            QTest::qWait(x ? 300 : 50);
            const QString path = vrk::test::output_dir() + u'/' + name;
            if (x) {
                // A menu is a window of its own and may reach beyond the main window, so the
                // picture covers both rectangles.
                const QRect r = w->frameGeometry().united(m->geometry());
                w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path);
            } else {
                // Without a real screen to copy from, the menu draws itself into the picture,
                // without the window behind it.
                m->grab().save(path);
            }
            // Every member fits the menu's width.
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator())
                    QVERIFY2(m->actionGeometry(a).right() <= m->width(), qPrintable(a->text()));
            // An open menu would stay in the next picture, so the next one waits until this one is
            // gone.
            m->hide();
            QTRY_VERIFY(!m->isVisible());
        };
        for (QMenu* m : {w->mn_file_main, w->mn_edit_main, w->menu_view_main, w->mn_misc_main})
            picture(m, QStringLiteral("main_menu_") + m->objectName() + QStringLiteral(".png"));
        // With a dialog missing and a slot empty, for the ordinary user.
        vrk::test::set_tech_mode(QStringLiteral("none"));
        mainwin::set_dialog_opener(Dialog::Io, {});
        link->with([](sim::Instrument& in) { in.set_channel_type(3, "NONE"); });
        // Applies both changes at once: the entries of channel 3 disappear, while the logic I/O
        // entries of the other channels stay and are greyed.
        w->refresh_channels();
        w->layout_main_window();
        picture(w->mn_edit_main, QStringLiteral("main_menu_edit_io_missing.png"));
        w->hide();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included here at the end, after the class is complete.
VRK_TEST_CLASS(TestMainMenus)
#include "tst_main_menus.moc"

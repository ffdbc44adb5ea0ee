// The parts the program installs on the bus monitor's window: the ID dialog
// against simulated instruments, the limits dialogs (their checks, the
// stored values, the colour draw, the titles, the multiplier), saving from
// the window's button through real poll cycles, and pictures of each dialog.
#include "tests/support/real_input.h"
#include "tests/support/registry.h"

#include "busmon/bus_parts.h"
#include "busmon/frm_id.h"
#include "busmon/frm_limit.h"
#include "busmon/frm_limit2.h"
#include "common/tolz_text.h"
#include "platform/settings_store.h"
#include "platform/twips.h"
#include "tests/busmon/bus_fixture.h"
#include "tests/busmon/data_lines.h"
#include "tests/busmon/fake_line.h"
#include "tests/busmon/stand_in.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

using bustest::Bus;
using bustest::lines_of;
using bustest::save_picture;
using bustest::start_window;
using demobuszor_bas::ChannelRecord;
using demobuszor_bas::RecordTable;
using platform::MsgAnswer;

namespace {

constexpr int kSkip = 2; // the failure prompt's "Skip"

// An absent key comes back as "<missing>", so a test can tell "nothing was stored" from a value
// that was stored empty.
QString stored(const QString& key) {
    return tolz::get_setting(names::kMZorPlus, "buszor-Demo", key, "<missing>");
}

// Texts in row order, so a comparison with this list checks the order of the entries as well as
// their presence.
QStringList list_of(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Clicks the one entry whose whole text matches, as a mouse would. A failed QVERIFY here leaves
// only this helper: the test is marked as failed but its caller runs on.
void click_entry(QListWidget* l, const QString& text) {
    const auto items = l->findItems(text, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    // visualItemRect gives viewport coordinates, so an entry further down the list must be
    // scrolled into view first or the click would land outside the viewport. Item views take mouse
    // events on the viewport, hence the target of the click.
    l->scrollToItem(items[0]);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(items[0]).center());
}

// "AB" with A's channel 2 an empty slot, without a line.
RecordTable table_of(const QString& ids, bool none_in_a2 = false) {
    // The table is built from scripted replies, so the dialogs can be tested without a Bus.
    // Records come three to a letter, then the ratios: "AB" gives A at 0 to 2, B at 3 to 5 and B/A
    // at 6. Settings a test wants in the table must be saved before this call, because the rebuild
    // reads them.
    bustest::FakeLine line;
    // The empty slot keeps its record, so the indices after it do not move: B still starts at 3.
    if (none_in_a2) line.replies["ATY2"] = "NONE";
    RecordTable t;
    bustest::rebuild(t, ids, true, line);
    return t;
}

// Runs act on the modal dialog of the kind once it shows; act must close it.
template <class D> void when_shown(const std::function<void(D&)>& act) {
    // A modal dialog blocks the code that opens it, so act has to be armed beforehand and run from
    // a timer inside the dialog's own event loop. The timer has no parent and lives until it has
    // found its dialog.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null when no modal widget is up or when it is of another class, so the
        // poll just waits for its next tick.
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        // Stopped before act runs, because act may enter an event loop of its own, and a further
        // tick there would run act a second time on the same dialog.
        poll->stop();
        // Qt carries out this deletion once control is back in the loop that delivered the tick,
        // so the lambda and its captured act outlive whatever nested loop act starts.
        poll->deleteLater();
        act(*d);
    });
    poll->start();
}

// Every control inside the window and none over another: "" or what is wrong.
QString layout_fault(const QWidget& window) {
    // Faults are gathered into one string instead of stopping at the first, so a failed comparison
    // with an empty string prints them all by object name.
    QString fault;
    QList<QWidget*> controls;
    // Direct children only, since geometry is relative to the parent and deeper widgets could not
    // be compared with these. A scrolled panel therefore needs a call of its own. Hidden controls
    // are left out: an empty slot's row shares its place with the next row and would be reported
    // as an overlap.
    for (QWidget* c : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(&window)) controls << c;
    for (const QWidget* a : controls) {
        if (!window.rect().contains(a->geometry())) fault += a->objectName() + " sticks out; ";
        // Comparing the pointers takes each pair once and never sets a control against itself.
        for (const QWidget* b : controls)
            if (a < b && a->geometry().intersects(b->geometry()))
                fault += a->objectName() + " overlaps " + b->objectName() + "; ";
    }
    return fault;
}

// Converts the widget's background to the same Long form that palette_colour returns, so the two
// compare directly.
Long back_of(const QWidget* w) {
    return platform::twips::bgr_from_color(w->palette().color(QPalette::Window));
}

} // namespace

// Each private slot is a test, apart from init and the slots ending in _data, which supply the
// rows for the test they are named after. The tests share the settings store and nothing else that
// lasts, so what one saves would reach the next if init did not clear it.
class TestParts : public QObject {
    Q_OBJECT

    QString folder_;
    // Counts the runs of init, which Qt Test calls before each test and each data row. Every run
    // thus gets its own data folder, and the saving tests can rely on their first file being
    // Demobus.0.csv.
    int folders_ = 0;

private slots:
    // Clears the settings sections the tests write to, so that for example "Event Save" set by one
    // test does not turn the next one's saving into event saving.
    void init() {
        for (const char* s : {"buszor-Demo", "Settings", "Directories"})
            platform::settings::delete_section(names::kMZorPlus, s);
        // Incremented before use, so the folders are data1, data2 and so on.
        folder_ = vrk::test::work_dir() + QStringLiteral("/data%1").arg(++folders_);
        QVERIFY(QDir().mkpath(folder_));
        // Has to follow the deletion above, which removes the "Directories" section as a whole.
        tolz::save_setting(names::kMZorPlus, "Directories", "Data Directory", folder_);
    }

    // ---- The ID dialog ---------------------------------------------------------------

    void the_id_lists() {
        // The second argument chooses the mode: false offers the letters still free, true offers
        // the ones in use. For "AcC" the free list has 24 entries, the alphabet without A and C.
        frm_id add("AcC", false);
        QCOMPARE(add.windowTitle(), QString("Add Zor Id"));
        QStringList free;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (c != 'A' && c != 'C') free << QString(QChar(c));
        QCOMPARE(list_of(add.ls_id), free); // once each; "c" does not take "C"
        QCOMPARE(add.ls_id->currentRow(), 0);
        // The letters in use are listed in the order of the ID string, not sorted: "CAB" gives C,
        // A, B.
        frm_id del("CAB", true);
        QCOMPARE(del.windowTitle(), QString("Delete Zor Id"));
        QCOMPARE(list_of(del.ls_id), (QStringList{"C", "A", "B"}));
        frm_id none("", true); // an empty list opens all the same
        QCOMPARE(none.ls_id->count(), 0);
        // With nothing picked the new ID is an empty string, which is also what a cancelled dialog
        // returns.
        QCOMPARE(none.new_id(), QString());
    }

    void a_pick_counts_when_the_instrument_answers() {
        Bus bus("AD");
        // There is no bus window in this test to open the link, so the test does it before the
        // dialog can ask an instrument.
        bus.link.connect();
        vrk::test::ScriptedPrompter prompter;
        frm_id dialog("A", false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        bus.clear_log();
        // Opening checked nothing; a click asks once.
        click_entry(dialog.ls_id, "D");
        // A click on an unselected entry both moves the selection and counts as a click. Exactly
        // one frame, the letter followed by "VR", shows that the two together ask once.
        QCOMPARE(bus.frames(), QStringList{"DVR"});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.new_id(), QString("D"));
        // The keyboard's selection change asks too.
        frm_id other("AB", false); // C, D, E, ...
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        bus.clear_log();
        other.ls_id->setFocus();
        // The list opens on row 0, which is C here, so one step down selects D, an instrument that
        // is on the bus.
        QTest::keyClick(other.ls_id, Qt::Key_Down);
        QCOMPARE(bus.frames(), QStringList{"DVR"});
        QCOMPARE(other.new_id(), QString("D"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_letter_to_delete_is_taken_without_asking() {
        // D has gone silent: deleting it must not depend on its answer.
        Bus bus("AD");
        bus.link.connect();
        bus.add_fault(sim::Fault::silence().only_id('D').count(-1));
        vrk::test::ScriptedPrompter prompter; // no prompt may come
        // Mouse and keyboard reach the dialog by different routes, a click and a selection change,
        // and neither may query the instrument when deleting.
        for (const bool keyboard : {false, true}) {
            frm_id del("AD", true);
            del.show();
            QVERIFY(QTest::qWaitForWindowExposed(&del));
            bus.clear_log();
            if (keyboard) {
                del.ls_id->setFocus();
                // From A, the row selected on opening, down to D.
                QTest::keyClick(del.ls_id, Qt::Key_Down);
            } else {
                click_entry(del.ls_id, "D");
            }
            QVERIFY(!del.isVisible());
            QCOMPARE(del.result(), int(QDialog::Accepted));
            QCOMPARE(del.new_id(), QString("D"));
            // An empty log is the point of the test: the letter was accepted without a single
            // frame sent.
            QCOMPARE(bus.frames(), QStringList());
        }
        VERIFY_PROMPTER_DONE(prompter);
    }

    void delete_id_from_the_window_removes_a_silent_instrument() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter; // no prompt may come
        BusParts parts;
        auto w = start_window("AB", &parts);
        // Added after the window has started, so that B still answers while the window sets itself
        // up and falls silent afterwards.
        bus.add_fault(sim::Fault::silence().only_id('B').count(-1));
        // The command comes between two cycles; this pass has no cycle, so
        // that the silent instrument's own poll prompts play no part.
        w->polling_enabled = false;
        // Armed before the pass, because the dialog opens inside it and the pass does not return
        // until the dialog has closed.
        when_shown<frm_id>([](frm_id& d) { click_entry(d.ls_id, "B"); });
        w->mn_file[1]->trigger();
        bus.clear_log();
        QVERIFY(bustest::pass(*w));
        QCOMPARE(w->id_string(), QString("A"));
        // "BVR" is the question the dialog puts to an instrument when adding; deleting B must not
        // send it.
        QVERIFY(!bus.frames().contains(QStringLiteral("BVR")));
        QCOMPARE(tolz::get_setting(names::kMZorPlus, "buszor-Demo", "ID String", "?"),
                 QString("A"));
        // The cycles that follow ask only A.
        w->polling_enabled = true;
        bus.clear_log();
        QVERIFY(bustest::pass(*w));
        QVERIFY(!bus.frames().isEmpty());
        for (const QString& f : bus.frames())
            QVERIFY2(f.startsWith(u'A'), qPrintable(f));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_silent_id_is_reported_and_the_dialog_stays() {
        Bus bus("A");
        bus.link.connect();
        vrk::test::ScriptedPrompter prompter;
        // Two prompts follow one failed pick: first the link's own failure prompt, answered with
        // Skip, then the dialog's message box, answered with Ok. Each has its own queue of
        // answers.
        prompter.gmb_answers.push_back(kSkip); // the link gives up on E
        prompter.message_answers.push_back(MsgAnswer::Ok);
        frm_id dialog("AC", false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A and C are in use, so E is the third free letter. It is not on the bus, which holds A
        // alone.
        QCOMPARE(list_of(dialog.ls_id).mid(0, 3), (QStringList{"B", "D", "E"}));
        bus.clear_log();
        click_entry(dialog.ls_id, "E");
        // One question and two repeats go out before the link brings up its failure prompt.
        QCOMPARE(bus.frames(), (QStringList{"EVR", "EVR", "EVR"}));
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text,
                 QString("Can't communicate with the Zor whose id is E"));
        QCOMPARE(prompter.messages[0].buttons, platform::MsgButtons::Ok);
        QVERIFY(dialog.isVisible());
        // A letter that did not answer must not be left behind as the result, or a later cancel
        // would still hand it to the caller.
        QCOMPARE(dialog.new_id(), QString());
        // A hand's click on the entry, now the selected one, asks again.
        bus.clear_log();
        prompter.gmb_answers.push_back(kSkip);
        prompter.message_answers.push_back(MsgAnswer::Ok);
        const auto e = dialog.ls_id->findItems("E", Qt::MatchExactly);
        QVERIFY(e.size() == 1 && e[0]->isSelected());
        // The entry is already selected, so no selection change happens and the click itself has
        // to trigger the question. Otherwise the user could not retry after switching the
        // instrument on without first picking another letter.
        QVERIFY(vrk::test::click_row(dialog.ls_id, dialog.ls_id->row(e[0])));
        QCOMPARE(bus.frames(), (QStringList{"EVR", "EVR", "EVR"}));
        QCOMPARE(prompter.messages.size(), size_t(2));
        QVERIFY(dialog.isVisible());
        dialog.btn_cancel->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.new_id(), QString());
        VERIFY_PROMPTER_DONE(prompter);
    }

    void add_id_from_the_window() {
        // The bus holds both instruments but the window starts with A alone, so B is there to
        // answer once it is picked.
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        BusParts parts;
        auto w = start_window("A", &parts);
        QVERIFY(w->mn_file[0]->isEnabled());
        when_shown<frm_id>([](frm_id& d) { click_entry(d.ls_id, "B"); });
        w->mn_file[0]->trigger();
        QVERIFY(bustest::pass(*w));
        QCOMPARE(w->id_string(), QString("AB"));
        // Three records each for A and B, and one for their ratio.
        QCOMPARE(int(w->record_table().records.size()), 7);
        VERIFY_PROMPTER_DONE(prompter);
    }

    // ---- The limits dialog for all records --------------------------------------------

    void the_limits_dialog_checks_every_field_data() {
        // The object name of the edit to change; the number at its end is the record index,
        // counted from 0.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lower_text"); // the same row's lower limit, when set
        QTest::addColumn<QString>("message");    // "" when OK goes through
        QTest::newRow("seconds") << "txt_sec_per_screen"
                                 << "fast"
                                 << ""
                                 << "Seconds per screen must be numeric";
        // The decimal separator is a point whatever the locale, so "2,5" does not count as a
        // number.
        QTest::newRow("seconds with a comma") << "txt_sec_per_screen"
                                              << "2,5"
                                              << ""
                                              << "Seconds per screen must be numeric";
        QTest::newRow("upper") << "txt_ulimit_2"
                               << "abc"
                               << ""
                               << "Upper Limit value must be numeric";
        // Row 6 is the ratio B/A, so this also shows that ratio rows are checked like channel
        // rows. The empty text is the value under test.
        QTest::newRow("lower") << "txt_llimit_6"
                               << ""
                               << ""
                               << "Lower Limit value must be numeric";
        // A Single reaches about 3.4e38, so 1e39 is a number that does not fit and is refused with
        // the same message as text.
        QTest::newRow("too large for a Single") << "txt_ulimit_0"
                                                << "1e39"
                                                << ""
                                                << "Upper Limit value must be numeric";
        // The channel in the message is the record index plus one, counted across all instruments:
        // index 3, the first channel of B, is reported as channel 4.
        QTest::newRow("equal texts") << "txt_ulimit_3"
                                     << "5"
                                     << "5"
                                     << "Upper and Lower graphing limits on channel 4 should be "
                                        "different";
        // The check compares the texts, not the values, so "5" and "5.0" pass although the numbers
        // are equal. Storing then pulls them apart by raising the upper limit.
        QTest::newRow("equal numbers") << "txt_ulimit_3"
                                       << "5"
                                       << "5.0"
                                       << "";
        // Record 1 is the empty slot made by table_of. Its row is hidden, so the user could not
        // correct it, and equal texts there do not hold up OK.
        QTest::newRow("an empty slot's equal texts") << "txt_ulimit_1"
                                                     << "7"
                                                     << "7"
                                                     << "";
    }
    void the_limits_dialog_checks_every_field() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, lower_text);
        QFETCH(QString, message);
        vrk::test::ScriptedPrompter prompter;
        RecordTable table = table_of("AB", true);
        frm_limit dialog(table);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(text);
        // The lower edit of the same row is found by name: txt_ulimit_3 becomes txt_llimit_3. An
        // empty lower_text leaves the edit as the dialog filled it.
        if (!lower_text.isEmpty())
            dialog.findChild<QLineEdit*>(QString(field).replace("ulimit", "llimit"))
                ->setText(lower_text);
        if (!message.isEmpty()) prompter.message_answers.push_back(MsgAnswer::Ok);
        dialog.btn_ok->click();
        if (message.isEmpty()) {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(prompter.messages.empty());
        } else {
            QCOMPARE(prompter.messages.size(), size_t(1));
            QCOMPARE(prompter.messages[0].text, message);
            QCOMPARE(prompter.messages[0].icon, platform::MsgIcon::Critical);
            QVERIFY(dialog.isVisible());
            // The focus goes to the rejected field, so the user can correct it straight away.
            QCOMPARE(dialog.focusWidget(), edit);
            // Nothing was stored.
            QCOMPARE(stored("Seconds Per Screen"), QString("<missing>"));
            // This is the entry the rebuild wrote for a channel without settings. The fields are
            // colour index, lower limit, upper limit, a flag and the multiplier. Had OK stored the
            // row, the flag would read False and the upper limit would no longer be 0.
            QCOMPARE(stored("A-CHANNEL-1"), QString("0,0,0,True,0"));
        }
        VERIFY_PROMPTER_DONE(prompter);
    }

    void the_limits_dialog_stores_every_row() {
        vrk::test::ScriptedPrompter prompter;
        // Saved before the table is built so that the rebuild picks them up. The colour indices 5
        // and 9 are not 0, which is what makes a record graphed.
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "A-CHANNEL-2", "5,-1,9,True,0");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "B-CHANNEL-3", "9,0,100,True,0");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Seconds Per Screen", "10");
        RecordTable table = table_of("AB", true);
        frm_limit dialog(table);
        // The empty slot counts as a row although it is hidden, so row numbers stay equal to
        // record indices.
        QCOMPARE(dialog.row_count(), 7);
        // The empty slot's row is hidden and the next one takes its place.
        QVERIFY(dialog.lb_name[1]->isHidden());
        QCOMPARE(dialog.lb_name[2]->y(), dialog.lb_name[1]->y());
        QVERIFY(dialog.lb_name[2]->y() > dialog.lb_name[0]->y());
        QCOMPARE(dialog.lb_name[6]->text(), QString("EFF-B/A"));
        QCOMPARE(dialog.lb_name[3]->text(), QString("B-1"));
        QCOMPARE(dialog.btn_mzor[3]->text(), QString("&Edit Zor #B"));
        QCOMPARE(dialog.btn_mzor[6]->text(), QString("Mult:1"));
        QVERIFY(dialog.cb_graphit[5]->isChecked());
        QCOMPARE(dialog.lb_full_scale[0]->text(), QString("10000"));
        QVERIFY(!dialog.lb_full_scale[0]->isEnabled());
        dialog.txt_sec_per_screen->setText("2.5");
        // Equal as numbers but not as texts, so OK accepts them. The upper limit is then raised by
        // 1, which gives the 5 and 6 expected below.
        dialog.txt_ulimit[0]->setText("5");
        dialog.txt_llimit[0]->setText("5.0");
        dialog.txt_llimit[4]->setText("-2.25");
        dialog.cb_graphit[5]->click(); // B's channel 3 no longer graphed
        dialog.btn_ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("Seconds Per Screen"), QString("2.5")); // as typed
        QCOMPARE(stored("A-CHANNEL-1"), QString("0,5,6,False,0"));
        // The hidden row is written too: its limits -1 and 9 survive, while its colour 5 becomes
        // 0.
        QCOMPARE(stored("A-CHANNEL-2"), QString("0,-1,9,False,0")); // the empty slot
        QCOMPARE(stored("B-CHANNEL-2"), QString("0,-2.25,1,False,0"));
        QCOMPARE(stored("B-CHANNEL-3"), QString("0,0,100,False,0"));
        QCOMPARE(stored("EFF-CHANNEL-B/A"), QString("0,0,1,False,1"));
        // OK updates the records in memory along with the settings, including the upper limit
        // raised from 5 to 6.
        QCOMPARE(table.records[0].lower_limit, 5.0f);
        QCOMPARE(table.records[0].upper_limit, 6.0f);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void ticking_draws_a_colour_from_the_seeded_source() {
        vrk::test::ScriptedPrompter prompter;
        RecordTable table = table_of("A");
        frm_limit dialog(table);
        // The dialog's draw and the local generator start from the same seed, so the n-th tick
        // must give the n-th number of the local one.
        demobuszor_bas::seed_colour_draw(99);
        QRandomGenerator same(99);
        QCheckBox* box = dialog.cb_graphit[2];
        box->click();
        const Integer first = demobuszor_bas::colour_index_of(same.generateDouble());
        QCOMPARE(dialog.working_index(2), first);
        const Long colour = demobuszor_bas::palette_colour(first);
        for (QWidget* w :
             std::initializer_list<QWidget*>{dialog.lb_name[2], box, dialog.lb_full_scale[2]})
            QCOMPARE(back_of(w), colour);
        box->click();
        // A cleared box has index 0, yet the controls are painted with palette entry 7, so the
        // colour on screen is not the one index 0 stands for.
        QCOMPARE(dialog.working_index(2), Integer(0));
        QCOMPARE(back_of(dialog.lb_name[2]), demobuszor_bas::palette_colour(7)); // light grey
        box->click();
        // The second number of the sequence, which shows that clearing the box drew nothing from
        // the source.
        const Integer second = demobuszor_bas::colour_index_of(same.generateDouble());
        QCOMPARE(dialog.working_index(2), second);
        dialog.btn_ok->click();
        QCOMPARE(stored("A-CHANNEL-3"), QString("%1,0,1,True,0").arg(second));
        QCOMPARE(table.records[2].colour, demobuszor_bas::palette_colour(second));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void more_than_31_records_leave_the_rest_alone() {
        vrk::test::ScriptedPrompter prompter;
        RecordTable table = table_of("ABCDEFGHIJK"); // 33 channels and 11 ratios
        // Saved after the table was built, so the table does not know these values. If the dialog
        // wrote record 31 from the table, the entry would change.
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "K-CHANNEL-2", "3,1,2,True,0");
        frm_limit dialog(table);
        // Of 44 records the dialog takes indices 0 to 30. With three records a letter, K starts at
        // 10 x 3 = 30, so the limit falls between K's first and second channel.
        QCOMPARE(dialog.row_count(), 31);
        // Taller than the screen: the rows scroll, the dialog fits.
        QVERIFY(dialog.height() < dialog.screen()->availableGeometry().height());
        QVERIFY(dialog.rows_area->height() < dialog.rows_panel->height());
        // The buttons stand to the right of the scrolled area, not in it, so they stay in reach
        // however many rows there are.
        QVERIFY(dialog.btn_cancel->x() >= dialog.rows_area->geometry().right());
        dialog.btn_ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("K-CHANNEL-1"), QString("0,0,1,False,0")); // record 30
        QCOMPARE(stored("K-CHANNEL-2"), QString("3,1,2,True,0"));  // record 31 kept
        VERIFY_PROMPTER_DONE(prompter);
    }

    void the_row_button_of_a_ratio_asks_its_multiplier() {
        vrk::test::ScriptedPrompter prompter;
        // "x" is not a number, so the question is put a second time and "0.5" is taken; hence two
        // inputs for one click.
        prompter.input_answers = {QString("x"), QString("0.5")};
        RecordTable table = table_of("ABC");
        frm_limit dialog(table);
        // Three letters give nine channel records, 0 to 8, so the ratios start at 9 with B/A and
        // index 10 is C/B.
        dialog.btn_mzor[10]->click(); // C/B
        QCOMPARE(prompter.inputs.size(), size_t(2));
        QVERIFY(prompter.inputs[0].prompt.contains("Zor+-C) / ("));
        QCOMPARE(dialog.btn_mzor[10]->text(), QString("Mult:0.5"));
        dialog.btn_ok->click();
        // The multiplier is the last field of the stored entry. It reaches the settings with OK,
        // not with the click on the button.
        QCOMPARE(stored("EFF-CHANNEL-C/B"), QString("0,0,1,False,0.5"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    // ---- The limits dialog for one record ---------------------------------------------

    void one_record_titles_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("0") << 0 << "Change Graphing Limits ID:A CH1"
                           << "&Edit Zor+ #A";
        // Index 7 is 2 x 3 + 1, so the third letter, C, and its second channel. From index 9 on,
        // the title counts the ratios from 1 instead.
        QTest::newRow("7") << 7 << "Change Graphing Limits ID:C CH2"
                           << "&Edit Zor+ #C";
        QTest::newRow("9") << 9 << "Change Graphing Limits Calc:1 B/A"
                           << "Mult:1";
        QTest::newRow("10") << 10 << "Change Graphing Limits Calc:2 C/B"
                            << "Mult:1";
    }
    void one_record_titles() {
        QFETCH(int, record);
        QFETCH(QString, title);
        QFETCH(QString, button);
        RecordTable table = table_of("ABC");
        frm_limit2 dialog(table, record);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.btn_mzorp->text(), button);
        // The full scale is 10000 for a channel and 100 for a ratio, and is shown but not
        // editable. Edits 1 and 2 hold the upper and the lower limit.
        QCOMPARE(dialog.txt_input[0]->text(), record < 9 ? QString("10000") : QString("100"));
        QVERIFY(!dialog.txt_input[0]->isEnabled());
        QCOMPARE(dialog.txt_input[1]->text(), QString("1"));
        QCOMPARE(dialog.txt_input[2]->text(), QString("0"));
    }

    void one_record_ok() {
        vrk::test::ScriptedPrompter prompter;
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "B-CHANNEL-1", "12,0,50,True,0");
        RecordTable table = table_of("AB");
        // Index 3 is B's first channel, the record whose settings were saved above.
        frm_limit2 dialog(table, 3);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.cb_graphit->isChecked());
        QCOMPARE(back_of(dialog.cb_graphit), demobuszor_bas::palette_colour(12));
        for (const auto& [upper, lower, message] :
             {std::tuple<const char*, const char*, const char*>{
                  "abc", "0", "Upper Limit value must be numeric"},
              {"10", "", "Lower Limit value must be numeric"}}) {
            dialog.txt_input[1]->setText(upper);
            dialog.txt_input[2]->setText(lower);
            prompter.message_answers.push_back(MsgAnswer::Ok);
            dialog.btn_ok->click();
            QCOMPARE(prompter.messages.back().text, QString(message));
            QCOMPARE(prompter.messages.back().icon, platform::MsgIcon::Critical);
            QVERIFY(dialog.isVisible());
            // Tells the two cases apart by the first letter: "abc" is the bad upper limit, so the
            // focus belongs in edit 1; in the other case the lower limit is at fault, so in edit
            // 2.
            QCOMPARE(dialog.focusWidget(), dialog.txt_input[*upper == 'a' ? 1 : 2]);
            QCOMPARE(stored("B-CHANNEL-1"), QString("12,0,50,True,0"));
        }
        // Equal limits are taken and made to differ; a cleared box stores no colour.
        dialog.txt_input[1]->setText("7.5");
        // Identical texts, which the dialog for all records would refuse. This one accepts them
        // and adds 1 to the upper limit, so 7.5 and 7.5 are stored as 7.5 and 8.5.
        dialog.txt_input[2]->setText("7.5");
        // The box was ticked because of the stored colour 12, so this click clears it.
        dialog.cb_graphit->click();
        QCOMPARE(dialog.working_index(), Integer(0));
        dialog.btn_ok->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored("B-CHANNEL-1"), QString("0,7.5,8.5,False,0"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void one_ratio_multiplier_and_cancel() {
        vrk::test::ScriptedPrompter prompter;
        prompter.input_answers = {QString("2.5")};
        RecordTable table = table_of("AB");
        // Index 6 is the ratio B/A, so the button asks for a multiplier instead of opening an
        // instrument.
        frm_limit2 dialog(table, 6);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.btn_mzorp->click();
        QCOMPARE(dialog.btn_mzorp->text(), QString("Mult:2.5"));
        QCOMPARE(table.records[6].multiplier, 2.5f); // in memory at once
        QVERIFY(dialog.isVisible());
        demobuszor_bas::seed_colour_draw(5);
        QRandomGenerator same(5);
        dialog.cb_graphit->click();
        QCOMPARE(dialog.working_index(), demobuszor_bas::colour_index_of(same.generateDouble()));
        dialog.btn_cancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Still the entry written by the rebuild: neither the drawn colour nor the multiplier 2.5
        // reached the settings, though the record in memory already had the multiplier.
        QCOMPARE(stored("EFF-CHANNEL-B/A"), QString("0,0,0,True,1")); // nothing stored
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_value_label_opens_its_record_from_the_window() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        BusParts parts;
        auto w = start_window("AB", &parts);
        QVERIFY(w->btn_function[5]->isEnabled() && w->btn_function[6]->isEnabled());
        when_shown<frm_limit2>([](frm_limit2& d) {
            d.txt_input[1]->setText("500");
            d.txt_input[2]->setText("-500");
            d.btn_ok->click();
        });
        // The click only asks for the dialog; it opens during the next pass, between poll cycles.
        // Index 4 is B's second channel.
        w->lb_data_Click(4);
        QVERIFY(bustest::pass(*w));
        // The rebuild read the stored settings back.
        const ChannelRecord& r = w->record_table().records[4];
        QCOMPARE(r.upper_limit, 500.0f);
        QCOMPARE(r.lower_limit, -500.0f);
        QCOMPARE(stored("B-CHANNEL-2"), QString("0,-500,500,False,0")); // its box was clear
        // The "Settings" button opens the dialog of every record.
        when_shown<frm_limit>([](frm_limit& d) {
            d.txt_sec_per_screen->setText("4");
            d.btn_ok->click();
        });
        w->btn_function[5]->click();
        QVERIFY(bustest::pass(*w));
        QCOMPARE(stored("Seconds Per Screen"), QString("4"));
        VERIFY_PROMPTER_DONE(prompter);
    }

    void an_instrument_to_the_main_program_and_back() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        bustest::StandIn stand_in(bustest::tty_of(bus.link));
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "Base-Executable", stand_in.path);
        BusParts parts;
        auto w = start_window("AB", &parts);
        // Counts how often the port is open while the window runs, as the yardstick for the two
        // checks below.
        const int open_before = bustest::open_on(bustest::tty_of(bus.link));
        bool shown_after = false;
        // Capturing by reference is fine here, because the pass that shows the dialog ends before
        // these locals go out of scope.
        when_shown<frm_limit2>([&](frm_limit2& d) {
            QCOMPARE(d.btn_mzorp->text(), QString("&Edit Zor+ #B"));
            d.btn_mzorp->click(); // runs the main program at once and waits for it
            // Read as soon as the click returns: the dialog must still be up after the main
            // program has ended.
            shown_after = d.isVisible();
            d.btn_cancel->click();
        });
        w->lb_data_Click(5); // B's channel 3
        QVERIFY(bustest::pass(*w));
        QVERIFY(shown_after);
        // One run, given the letter of the record's instrument. It saw the port open one time
        // fewer than before, so the window had let go of it before starting the program; two
        // programs must not talk on the line together.
        QCOMPARE(stand_in.runs(), (QStringList{"args 1", "arg [-nologo]", "id B",
                                               QString("tty %1").arg(open_before - 1)}));
        // Back: the port is open again and both instruments are polled.
        QCOMPARE(bustest::open_on(bustest::tty_of(bus.link)), open_before);
        bus.clear_log();
        QVERIFY(bustest::pass(*w));
        // One pass asks each instrument for "DC0" once, in the order of the ID string.
        QCOMPARE(bus.frames_of({"DC0"}), (QStringList{"ADC0", "BDC0"}));
        VERIFY_PROMPTER_DONE(prompter);
    }

    // ---- Saving from the window's button ------------------------------------------------

    void real_time_rows_from_the_poll_cycle() {
        Bus bus("AB");
        vrk::test::ScriptedPrompter prompter;
        BusParts parts;
        auto w = start_window("AB", &parts);
        QPushButton* save = w->btn_function[6];
        QCOMPARE(save->text(), QString("Sa&ve Data"));
        save->click();
        QVERIFY(bustest::pass(*w)); // the start, between two cycles
        const QString path = folder_ + "/Demobus.0.csv";
        QCOMPARE(parts.saver.save_file_path, path);
        QCOMPARE(save->text(), QString("Saving Data"));
        QCOMPARE(save->toolTip(), "Save data to file " + path + " at 0 Sec/Sample");
        for (int i = 0; i < 3; ++i)
            QVERIFY(bustest::pass(*w));
        const QStringList lines = lines_of(path);
        // Three header lines, then one row for each of the three passes. At 0 seconds a sample
        // every cycle gives a row.
        QCOMPARE(lines.size(), 3 + 3);
        QCOMPARE(lines[2],
                 QString("\"Time\",\"lb\",\"lb\",\"lb\",\"lb\",\"lb\",\"lb\",\" EFF-B/A\""));
        const QStringList first = lines[3].split(',');
        // The time, six channels and one ratio.
        QCOMPARE(first.size(), 1 + 6 + 1);
        // The first row comes less than a second after the start, and the time is written without
        // a leading zero, for example ".123".
        QVERIFY2(QRegularExpression("^\\.\\d{3}$").match(first[0]).hasMatch(),
                 qPrintable(first[0]));
        const QStringList last = lines[5].split(',');
        const auto& recs = w->record_table().records;
        // The file must hold the very values of the last cycle. The text is narrowed to Single
        // before comparing, because the records keep Singles and a double would differ in the last
        // digits.
        for (int r = 0; r < 6; ++r)
            QCOMPARE(Single(last[1 + r].toDouble()), recs[size_t(r)].previous_value);
        // The ratio column is a percentage of the third channels: B's, index 5, over A's, index 2.
        QCOMPARE(last[7], demobuszor_bas::dot_pattern(
                              100.0f * recs[5].previous_value / recs[2].previous_value, "0.00"));
        // Reordered while saving: the rows go on in the next file, under its own header.
        w->lb_name_DragDrop(0, 1);
        // The first pass still writes a row in the old order and then carries out the reordering;
        // the second writes the first row of the new file. That is why the old file ends with four
        // rows and the new one has one.
        QVERIFY(bustest::pass(*w));
        QVERIFY(bustest::pass(*w));
        QCOMPARE(lines_of(path).size(), 3 + 4); // the cycle before the reordering
        const QString next = folder_ + "/Demobus.1.csv";
        QCOMPARE(save->toolTip(), "Save data to file " + next + " at 0 Sec/Sample");
        QCOMPARE(lines_of(next).size(), 3 + 1);
        QCOMPARE(lines_of(next)[2],
                 QString("\"Time\",\"lb\",\"lb\",\"lb\",\"lb\",\"lb\",\"lb\",\" EFF-A/B\""));
        save->click();
        QVERIFY(bustest::pass(*w));
        QCOMPARE(save->text(), QString("Sa&ve"));
        // Counted after the stop has taken effect, so the next pass can show that no row is added
        // any more.
        const int rows = int(lines_of(next).size());
        QVERIFY(bustest::pass(*w));
        QCOMPARE(int(lines_of(next).size()), rows);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void event_rows_one_a_press() {
        Bus bus("A");
        vrk::test::ScriptedPrompter prompter;
        // Has to be set before the window starts saving; it switches from a row per cycle to a row
        // per press.
        tolz::save_setting(names::kMZorPlus, "Settings", "Event Save", "1");
        BusParts parts;
        auto w = start_window("A", &parts);
        QPushButton* save = w->btn_function[6];
        save->click();
        QVERIFY(bustest::pass(*w));
        QCOMPARE(save->text(), QString("E&vent Sv"));
        const QString path = folder_ + "/Demobus.0.csv";
        QCOMPARE(save->toolTip(), "Event save data to file " + path);
        // Three cycles but one press, so a single row may appear.
        for (int i = 0; i < 3; ++i)
            QVERIFY(bustest::pass(*w));
        QCOMPARE(lines_of(path).size(), 3 + 1); // the row after the start
        QCOMPARE(lines_of(path)[0], QString("# Event Saved Data     #"));
        // While event saving is on, a further press does not stop it but asks for one more row.
        save->click();
        QVERIFY(bustest::pass(*w));
        QVERIFY(bustest::pass(*w));
        QVERIFY(bustest::pass(*w));
        QCOMPARE(lines_of(path).size(), 3 + 2);
        // The time and three channels; a single instrument has no ratio.
        QCOMPARE(lines_of(path)[4].split(',').size(), 4);
        VERIFY_PROMPTER_DONE(prompter);
    }

    // ---- Pictures -----------------------------------------------------------------------

    void pictures_of_the_dialogs() {
        vrk::test::ScriptedPrompter prompter;
        // Colours and limits are saved first so that the pictures show ticked and coloured rows
        // beside plain ones, and the empty slot in A leaves a hidden row to lay out around.
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "A-CHANNEL-1", "12,0,10000,True,1");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "B-CHANNEL-3", "1,-50,50,True,1");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "C-CHANNEL-2", "14,0,2000,True,1");
        tolz::save_setting(names::kMZorPlus, "buszor-Demo", "EFF-CHANNEL-C/A", "9,50,150,True,1");
        RecordTable table = table_of("ABC", true);
        frm_id add("AC", false);
        add.show();
        QVERIFY(QTest::qWaitForWindowExposed(&add));
        QCOMPARE(layout_fault(add), QString());
        save_picture(add, "busmon-frm_id.png");
        frm_limit all(table);
        all.show();
        QVERIFY(QTest::qWaitForWindowExposed(&all));
        QCOMPARE(layout_fault(all), QString());
        // The rows sit in a panel of their own, which the check of the dialog does not descend
        // into.
        QCOMPARE(layout_fault(*all.rows_panel), QString());
        save_picture(all, "busmon-frm_limit.png");
        frm_limit2 one(table, 0);
        one.show();
        QVERIFY(QTest::qWaitForWindowExposed(&one));
        QCOMPARE(layout_fault(one), QString());
        save_picture(one, "busmon-frm_limit2.png");
        // Index 11 is the last of the three ratios, after nine channels and two other ratios.
        frm_limit2 ratio(table, 11);
        ratio.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ratio));
        save_picture(ratio, "busmon-frm_limit2-ratio.png");
        VERIFY_PROMPTER_DONE(prompter);
    }
};

// The class is declared in a source file, not a header, so the code moc generates for Q_OBJECT has
// to be included here, below the class it refers to.
VRK_TEST_CLASS(TestParts)
#include "tst_parts.moc"

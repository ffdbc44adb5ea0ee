// The settings cleaner: which stored sections it lists, in which order and
// where, and that it deletes exactly the ticked ones.
#include "tests/support/registry.h"

#include "common/end_program.h"
#include "common/frm_gib.h"
#include "common/layout.h"
#include "platform/settings_store.h"
#include "resetreg/frm_vrk_reset_reg.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTimer>

using vrk::test::ScriptedPrompter;

namespace {

// Removes the whole directory, so neither stored values nor a hand-written file such as
// ZorPlus.ini can reach the next test.
void clear_store() {
    QDir dir(platform::settings::store_dir());
    if (dir.exists()) dir.removeRecursively();
}

// Storing one value is enough to make a section exist. Tests that care only about which sections
// are listed take the default key and value.
void put(const QString& app, const QString& section, const QString& key = "k",
         const QString& value = "v") {
    platform::settings::save(app, section, key, value);
}

// Keeps the order of listed_boxes(), so one comparison checks both which entries are listed and
// their order.
QStringList captions(const frm_vrk_reset_reg& f) {
    QStringList out;
    for (QCheckBox* b : f.listed_boxes())
        out << b->text();
    return out;
}

// Returns null for a caption that is not listed. Callers use the result directly, so the entry
// must be in the list at that moment.
QCheckBox* box_named(const frm_vrk_reset_reg& f, const QString& caption) {
    for (QCheckBox* b : f.listed_boxes())
        if (b->text() == caption) return b;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot except init() as a test of its own. The form tests fill the
// store, call form_load() on a fresh form, and then check both the form and what is left in the
// store.
class TestResetReg : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this by its name before each test function, so each one starts with an empty
    // store.
    void init() { clear_store(); }

    void the_lists_and_the_probed_forms() {
        // The empty last entry is kept on purpose: the probing loop further down takes it as the
        // end of the list.
        const QStringList apps =
            frm_vrk_reset_reg::application_list_text().split(u'|', Qt::KeepEmptyParts);
        QCOMPARE(apps.size(), 26); // 25 names and the empty entry after the closing "|"
        QCOMPARE(apps.last(), QString());
        for (const char* own : {"MZorPlus", "VRK-Shared", "Demobus"})
            QVERIFY2(apps.contains(QString::fromLatin1(own)), own);
        // Being absent from this list is what keeps an application's sections from being offered
        // for deletion.
        QVERIFY(!apps.contains(QStringLiteral("VRK-Platform")));
        const QStringList sections = frm_vrk_reset_reg::section_list_text().split(u'|');
        // The first eighteen names are compared in order; whatever follows them is not checked
        // here.
        QCOMPARE(sections.mid(0, 18),
                 QStringList({"Communications", "Directories", "Graphing", "DataDir Settings",
                              "Info", "System Settings", "Busdemo", "buszor-Demo", "Other Settings",
                              "Graphing Settings", "Other", "SaveData", "Print-Settings",
                              "Settings", "Splash", "Splash-v2", "Upgrade", "User-Input"}));

        // Port 0 yields the name's own spellings as well as its COM0 form. A name with a separator
        // gets both the dash and the underscore form, then the prefixed forms, even if it already
        // begins with VRK: 2 + 3 + 1 = 6 names.
        QCOMPARE(frm_vrk_reset_reg::probe_applications("VRK-Shared", 0),
                 QStringList({"VRK-Shared", "VRK_Shared", "VRK_VRK_Shared", "VRK-VRK-Shared",
                              "VRK_VRK-Shared", "VRK-Shared-COM0"}));
        // Without a separator there is only one spelling and two prefixed forms, so 1 + 2 + 1 = 4
        // names.
        QCOMPARE(frm_vrk_reset_reg::probe_applications("MZorPlus", 0),
                 QStringList({"MZorPlus", "VRK-MZorPlus", "VRK_MZorPlus", "MZorPlus-COM0"}));
        QCOMPARE(frm_vrk_reset_reg::probe_applications("Zor_Print", 0),
                 QStringList({"Zor_Print", "Zor-Print", "VRK-Zor-Print", "VRK-Zor_Print",
                              "VRK_Zor_Print", "Zor_Print-COM0"}));
        // A higher port adds just its COM name; repeating the spellings here would list their
        // sections again for that port.
        QCOMPARE(frm_vrk_reset_reg::probe_applications("MZorPlus", 16),
                 QStringList({"MZorPlus-COM16"}));

        // No stored application is probed twice, so no section is listed twice.
        QSet<QString> seen;
        // The set spans all applications and ports, so it also catches a spelling of one
        // application that equals a probed name of another.
        for (const QString& a : apps) {
            if (a.isEmpty()) break;
            // The last port itself is included.
            for (int j = 0; j <= frm_vrk_reset_reg::kLastPort; ++j)
                for (const QString& name : frm_vrk_reset_reg::probe_applications(a, j)) {
                    QVERIFY2(!seen.contains(name), qPrintable(name));
                    seen.insert(name);
                }
        }
    }

    // The entries are stored in an order unlike the expected one: Demobus goes in first and is
    // listed last. The list must therefore follow the application list and, within MZorPlus, put
    // the plain name before its port. Of the eight values stored, four are listed.
    void lists_what_holds_a_value_in_scan_order() {
        put("Demobus", "DataDir Settings");
        // One of the probed spellings of VRK-Shared. The caption shows the name as it is stored,
        // not as the application list spells it.
        put("VRK_Shared", "Splash");
        put("MZorPlus-COM3", "Graphing Settings");
        put("MZorPlus", "Communications", "Baud", "");  // an empty value is still a value
        put("MZorPlus-COM17", "Graphing Settings");     // beyond the last port number
        put("MZorPlus", "No Such Section");             // not in the section list
        put("SomeoneElse", "Settings");                 // not in the application list
        put("VRK-Platform", "Ports", "COM1", "/dev/x"); // the port map is not the maker's
        // A section header without a key holds no value.
        QDir().mkpath(platform::settings::store_dir());
        {
            // The enclosing block closes the file and so flushes it before form_load() reads the
            // store.
            QFile f(platform::settings::store_dir() + "/ZorPlus.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Info]\n");
        }

        frm_vrk_reset_reg form;
        form.form_load();
        QCOMPARE(captions(form),
                 QStringList({"MZorPlus/Communications", "MZorPlus-COM3/Graphing Settings",
                              "VRK_Shared/Splash", "Demobus/DataDir Settings"}));
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" Version 1.0.0")));
        QCOMPARE(form.btn_cmd.size(), size_t(2));
        QCOMPARE(form.btn_cmd[0]->text(), QStringLiteral("Cancel / Exit"));
        QCOMPARE(form.btn_cmd[1]->text(), QStringLiteral("Delete Selected Entries"));
        // Nothing is ticked after loading, so an entry is deleted only once the user has chosen
        // it.
        for (QCheckBox* b : form.listed_boxes())
            QVERIFY(!b->isHidden() && b->isEnabled() && !b->isChecked());

        // One column, the buttons to its right, the window fitted round them.
        const Integer g = layout::layout_gap();
        // The casts to double give both sides of the comparison the same type.
        QCOMPARE(layout::top(form.cb_reg[0]), double(g));
        QCOMPARE(layout::left(form.cb_reg[0]), double(g));
        // Each box starts one gap below the end of the box above. With a gap of 10 and boxes 20
        // high, the tops are 10, 40, 70 and 100.
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(layout::top(form.cb_reg[i]),
                     layout::top(form.cb_reg[i - 1]) + layout::height(form.cb_reg[i - 1]) + g);
            QCOMPARE(layout::left(form.cb_reg[i]), double(g));
        }
        QCOMPARE(layout::top(form.btn_cmd[0]), layout::top(form.cb_reg[0]));
        QCOMPARE(layout::left(form.btn_cmd[0]),
                 layout::left(form.cb_reg[0]) + layout::width(form.cb_reg[0]) + g);
        QCOMPARE(layout::left(form.btn_cmd[1]), layout::left(form.btn_cmd[0]));
        QCOMPARE(layout::top(form.btn_cmd[1]),
                 layout::top(form.btn_cmd[0]) + layout::height(form.btn_cmd[0]) + g);
        // The menu bar stands above the drawing area, which ends one gap
        // below the lowest control.
        QCOMPARE(layout::scale_height(&form),
                 std::max(layout::top(form.cb_reg[3]) + layout::height(form.cb_reg[3]),
                          layout::top(form.btn_cmd[1]) + layout::height(form.btn_cmd[1])) +
                     g);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A menu bar at 0
        // with a height of 22 has its bottom at 21, and the client area starts at 22.
        QCOMPARE(form.client->geometry().top(), form.menu_bar->geometry().bottom() + 1);
        QCOMPARE(form.client->height(), form.contentsRect().height());
        form.grab().save(vrk::test::output_dir() + "/reset_reg_four.png");
    }

    // Both applications that lose a section also keep one, so removing a whole settings file
    // instead of one section would fail the test.
    void deletes_only_the_ticked_sections_and_lists_the_rest() {
        put("MZorPlus", "Communications", "Port Number", "2");
        put("MZorPlus", "Directories", "Data Directory", "/d");
        put("MZorPlus-COM2", "Graphing Settings", "Scale", "5");
        put("VRK-Shared", "Settings", "Tech Mode", "NONE");
        put("VRK-Shared", "Splash", "Display-Time-ms", "3000");

        frm_vrk_reset_reg form;
        form.form_load();
        QCOMPARE(form.listed_count(), 5);
        box_named(form, "MZorPlus/Directories")->setChecked(true);
        QTest::mouseClick(box_named(form, "VRK-Shared/Splash"), Qt::LeftButton);
        // Checked before the deletion, so that a click that missed the box is not mistaken for a
        // deletion that failed.
        QVERIFY(box_named(form, "VRK-Shared/Splash")->isChecked());
        QTest::mouseClick(form.btn_cmd[1], Qt::LeftButton);

        using platform::settings::get;
        QVERIFY(!get("MZorPlus", "Directories", "Data Directory"));
        QVERIFY(!get("VRK-Shared", "Splash", "Display-Time-ms"));
        // A missing value becomes "-", which fails the comparison with a readable text instead of
        // reading an empty optional.
        QCOMPARE(get("MZorPlus", "Communications", "Port Number").value_or("-"), "2");
        QCOMPARE(get("MZorPlus-COM2", "Graphing Settings", "Scale").value_or("-"), "5");
        QCOMPARE(get("VRK-Shared", "Settings", "Tech Mode").value_or("-"), "NONE");

        // The form has listed the store again by itself; form_load() is not called a second time.
        QCOMPARE(captions(form),
                 QStringList({"MZorPlus/Communications", "MZorPlus-COM2/Graphing Settings",
                              "VRK-Shared/Settings"}));
        for (QCheckBox* b : form.listed_boxes())
            QVERIFY(!b->isChecked() && !b->isHidden() && b->isEnabled());
        // The boxes no longer listed are hidden and disabled.
        for (size_t i = 3; i < form.cb_reg.size(); ++i)
            QVERIFY(form.cb_reg[i]->isHidden() && !form.cb_reg[i]->isEnabled());
        // A widget has the focus only while its window is active, so the focus is asked for only
        // in that case.
        QVERIFY(form.btn_cmd[0]->hasFocus() || !form.isActiveWindow());
    }

    void a_section_gone_meanwhile_is_skipped() {
        put("MZorPlus", "Communications");
        put("MZorPlus", "Settings");
        frm_vrk_reset_reg form;
        form.form_load();
        // Select All ticks both entries, including the one that is about to vanish.
        form.mn_select[0]->trigger();
        // Another program removed one of them before the click.
        platform::settings::delete_section("MZorPlus", "Communications");
        // Stored after the list was built, so its caption can come only from a new scan. It also
        // keeps the store from running empty, which would end the program with a message.
        put("Demobus", "Info");
        form.btn_cmd_Click(1);
        QVERIFY(platform::settings::section_entries("MZorPlus", "Settings").empty());
        QCOMPARE(captions(form), QStringList({"Demobus/Info"}));
    }

    // The click on the delete button does not return until the message box is answered. The timer
    // is therefore set up first, and it finds, pictures and closes the box while the click is
    // still being handled.
    void a_deletion_that_cannot_be_written_is_reported_and_still_listed() {
        put("MZorPlus", "Communications", "Port Number", "2");
        put("MZorPlus", "Directories", "Data Directory", "/d");
        // A second application brings in a second settings file, so the message has to name the
        // right file for each section.
        put("Demobus", "Info");
        frm_vrk_reset_reg form;
        form.form_load();
        box_named(form, "MZorPlus/Communications")->setChecked(true);
        box_named(form, "Demobus/Info")->setChecked(true);
        ScriptedPrompter p;
        p.gmb_answers = {std::nullopt}; // the real box, pictured and clicked
        QPixmap picture;
        QTimer clicker;
        clicker.setInterval(5);
        connect(&clicker, &QTimer::timeout, this, [&] {
            // The cast gives null both when no modal window is open and when it is of another
            // type; the timer then simply tries again 5 ms later.
            auto* box = qobject_cast<frm_gib*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // Stopped before the click, so that the timer cannot fire again while the box is
            // closing.
            clicker.stop();
            picture = box->grab();
            box->btn_arr.at(0)->click();
        });
        clicker.start();
        {
            // The disk is full while the sections are deleted.
            vrk::test::FileSizeLimit full(0);
            // The limit lasts only for this block, so the picture can be written afterwards.
            QTest::mouseClick(form.btn_cmd[1], Qt::LeftButton);
        }
        // A null picture means that the timer never found the box.
        QVERIFY(!picture.isNull());
        picture.save(vrk::test::output_dir() + "/reset_reg_not_deleted.png");
        // Two failed deletions share one box.
        QCOMPARE(p.gmbs.size(), size_t(1));
        const platform::GmbRequest& box = p.gmbs[0];
        // The failed entries appear in list order, each with its file. MZorPlus/Directories was
        // not ticked and must not be named.
        QCOMPARE(box.prompt, QStringLiteral("These entries could not be deleted:\r\n"
                                            "  MZorPlus/Communications  (") +
                                 platform::settings::file_path("MZorPlus") +
                                 QStringLiteral(")\r\n"
                                                "  Demobus/Info  (") +
                                 platform::settings::file_path("Demobus") +
                                 QStringLiteral(")\r\n\r\n"
                                                "Their settings file could not be written."));
        QCOMPARE(box.buttons, QStringLiteral("OK"));
        QCOMPARE(box.style, 48);
        QCOMPARE(box.font, QStringLiteral("Courier New"));
        VERIFY_PROMPTER_DONE(p);
        // Still listed, and still on disk for the next start.
        QCOMPARE(captions(form),
                 QStringList({"MZorPlus/Communications", "MZorPlus/Directories", "Demobus/Info"}));
        // A separate process reads the file, so the test sees what is on disk and not something
        // this process still holds in memory.
        QProcess cat;
        cat.start("cat", {platform::settings::file_path("MZorPlus")});
        QVERIFY(cat.waitForFinished(5000));
        QVERIFY(cat.readAllStandardOutput().contains("[Communications]"));

        // With room on the disk again the same click deletes them.
        box_named(form, "MZorPlus/Communications")->setChecked(true);
        // Only MZorPlus/Communications was ticked again. Demobus/Info stays listed, which shows
        // that the ticks of the failed attempt do not carry over.
        QTest::mouseClick(form.btn_cmd[1], Qt::LeftButton);
        QCOMPARE(captions(form), QStringList({"MZorPlus/Directories", "Demobus/Info"}));
        // Still the one box from before: a deletion that works shows no message.
        QCOMPARE(p.gmbs.size(), size_t(1));
    }

    void the_select_menu_acts_on_listed_boxes_only() {
        for (const char* s : {"Communications", "Directories", "Graphing"})
            put("MZorPlus", QString::fromLatin1(s));
        frm_vrk_reset_reg form;
        form.form_load();
        QCOMPARE(form.listed_count(), 3);
        // A box left over from an earlier, longer list.
        QCheckBox* spare = layout::load_member(form.cb_reg, 3);
        // The three listed boxes have the indexes 0 to 2, so index 3 lies outside the list. It
        // starts ticked so that Select None or Invert Selection would visibly change it.
        spare->setChecked(true);
        // One digit for each listed box in list order; the spare box is not part of the text.
        const auto states = [&] {
            QString s;
            for (QCheckBox* b : form.listed_boxes())
                s += b->isChecked() ? u'1' : u'0';
            return s;
        };
        QCOMPARE(form.mn_select[0]->text(), QStringLiteral("Select All"));
        QCOMPARE(form.mn_select[1]->text(), QStringLiteral("Select None"));
        QCOMPARE(form.mn_select[2]->text(), QStringLiteral("Invert Selection"));
        QCOMPARE(form.mn_select[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(form.mn_select[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(form.mn_select[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

        form.mn_select[0]->trigger();
        QCOMPARE(states(), QStringLiteral("111"));
        // Clearing the middle box turns 111 into 101, which inverts to 010. This result cannot be
        // confused with that of Select All or Select None.
        form.cb_reg[1]->setChecked(false);
        form.mn_select[2]->trigger();
        QCOMPARE(states(), QStringLiteral("010"));
        QVERIFY(spare->isChecked());
        form.mn_select[1]->trigger();
        QCOMPARE(states(), QStringLiteral("000"));
        QVERIFY(spare->isChecked());
        // Through the keyboard.
        form.show();
        // Shortcuts need an active window, so waiting until it is merely exposed would not be
        // enough.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(states(), QStringLiteral("111"));
        QTest::keyClick(&form, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(states(), QStringLiteral("000"));
        QVERIFY(spare->isChecked());
    }

    // A column holds twenty boxes. The 17 port entries and 4 plain ones make 21, so exactly one
    // box goes into the second column.
    void twenty_one_entries_make_two_columns() {
        // MZorPlus-COM0 .. COM16 and four sections of MZorPlus itself.
        for (int j = 0; j <= 16; ++j)
            put("MZorPlus-COM" + QString::number(j), "Graphing Settings");
        for (const char* s : {"Communications", "Directories", "Graphing", "Info"})
            put("MZorPlus", QString::fromLatin1(s));
        frm_vrk_reset_reg form;
        form.form_load();
        QCOMPARE(form.listed_count(), 21);
        const Integer g = layout::layout_gap();
        QCheckBox* first = form.cb_reg[0];
        QCheckBox* twentieth = form.cb_reg[19];
        QCheckBox* last = form.cb_reg[20];
        // The four sections of the plain name come first, then COM0 to COM16, which puts COM16 at
        // index 4 + 16 = 20.
        QCOMPARE(last->text(), QStringLiteral("MZorPlus-COM16/Graphing Settings"));
        QCOMPARE(layout::top(last), layout::top(first));
        // With a gap of 10 and a first box 200 wide, the second column starts at 10 + 200 + 10 =
        // 220.
        QCOMPARE(layout::left(last), layout::left(first) + layout::width(first) + g);
        QCOMPARE(layout::top(form.btn_cmd[0]), layout::top(last));
        QCOMPARE(layout::left(form.btn_cmd[0]), layout::left(last) + layout::width(last) + g);
        // The full first column sets the height, since the second column has only one box.
        QCOMPARE(layout::scale_height(&form),
                 layout::top(twentieth) + layout::height(twentieth) + g);
        QCOMPARE(layout::scale_width(&form),
                 layout::left(form.btn_cmd[1]) + layout::width(form.btn_cmd[1]) + g);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grab().save(vrk::test::output_dir() + "/reset_reg_two_columns.png");
    }

    // Once the last entry is deleted, the new scan finds nothing, the message is shown, and
    // ProgramEnded leaves the click handler with code 0.
    void deleting_everything_ends_with_the_message() {
        put("MZorPlus", "Communications");
        put("VRK-Shared", "Settings");
        ScriptedPrompter p;
        p.gmb_answers = {0};
        frm_vrk_reset_reg form;
        form.form_load();
        QCOMPARE(form.listed_count(), 2);
        // No message may appear while there are entries to list.
        QVERIFY(p.gmbs.empty());
        form.mn_select[0]->trigger();
        // Starts at -1, so that a handler that returns without ending the program is told apart
        // from one that ends it with code 0.
        int code = -1;
        try {
            // Called directly and not through a mouse click, because Qt does not support
            // exceptions passing through its event handling.
            form.btn_cmd_Click(1);
        } catch (const tolz::ProgramEnded& e) {
            code = e.code;
        }
        QCOMPARE(code, 0);
        QCOMPARE(p.gmbs.size(), size_t(1));
        const platform::GmbRequest& r = p.gmbs[0];
        QCOMPARE(r.prompt, QStringLiteral("No VRK registry entries found!"));
        QCOMPARE(r.buttons, QStringLiteral("OK"));
        QCOMPARE(r.style, 0);
        QCOMPARE(r.title, QString());
        QCOMPARE(r.font, QStringLiteral("Courier New"));
        QCOMPARE(r.wait_s, 0.0);
        QCOMPARE(r.min_font, 8);
        QCOMPARE(r.max_font, 36);
        VERIFY_PROMPTER_DONE(p);
        // The program's end must not get ahead of the deletion: both sections are already gone
        // from the store.
        QVERIFY(platform::settings::section_entries("MZorPlus", "Communications").empty());
        QVERIFY(platform::settings::section_entries("VRK-Shared", "Settings").empty());
    }

    void an_empty_store_ends_at_once() {
        ScriptedPrompter p;
        p.gmb_answers = {0};
        frm_vrk_reset_reg form;
        int code = -1;
        try {
            // With nothing stored, loading itself shows the message and throws, before any window
            // is shown.
            form.form_load();
        } catch (const tolz::ProgramEnded& e) {
            code = e.code;
        }
        QCOMPARE(code, 0);
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("No VRK registry entries found!"));
        VERIFY_PROMPTER_DONE(p);
    }

    void cancel_closes_the_window() {
        put("MZorPlus", "Communications");
        frm_vrk_reset_reg form;
        form.form_load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.btn_cmd[0], Qt::LeftButton);
        // The form is a local object, so closing only hides it and it can still be examined here.
        QVERIFY(form.isHidden());
        QVERIFY(!platform::settings::section_entries("MZorPlus", "Communications").empty());
    }
};

// The moc output included after this needs the complete class above it, as Q_OBJECT is used in a
// source file and not in a header.
VRK_TEST_CLASS(TestResetReg)
#include "tst_reset_reg.moc"

/*
 * Exercises the data folder module and its Save Options dialog against a settings store, with
 * scripted answers in place of message boxes and file dialogs. Each test writes settings, calls
 * data_dir or clicks through a frm_data_dir, then compares the stored keys, the recorded prompts
 * and the widget states. Dialogs that the module opens itself block their caller, so DialogDriver
 * works them from a timer. The module keeps its application name and visibility flags for the
 * whole process, which fixes the place of the first and the last test. init() clears the stored
 * settings and the folder hook between tests.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/data_dir.h"
#include "common/end_program.h"
#include "common/frm_data_dir.h"
#include "common/layout.h"
#include "common/tolz_files.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace {
using platform::MsgAnswer;
const QString kApp = QStringLiteral("MZorPlus");
const QString kOptions = QStringLiteral("DataDir Settings");

// No value means the key is absent, which the tests tell apart from a key that holds a default
// such as "0" or "False".
std::optional<QString> option(const QString& key) {
    return platform::settings::get(kApp, kOptions, key);
}
// The folder has a section of its own beside kOptions, so a clean start needs both sections
// deleted.
std::optional<QString> stored_dir() {
    return platform::settings::get(kApp, "Directories", "Data Directory");
}
// mkpath() creates missing parents and accepts a folder that is already there, so the same name
// can be used repeatedly, both to set a folder up and to spell the expected path.
QString folder(const QString& name) {
    const QString d = vrk::test::work_dir() + "/" + name;
    QDir().mkpath(d);
    return d;
}

// Acts on the Save Options dialogs as they come up, one step per dialog.
class DialogDriver : public QObject {
public:
    using Step = std::function<void(frm_data_dir*)>;
    // A modal dialog runs its own event loop inside the call that opened it, and the timer keeps
    // firing there. That lets a step reach a dialog while the test function itself is still
    // waiting.
    DialogDriver() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dlg = qobject_cast<frm_data_dir*>(QApplication::activeModalWidget());
            // Ticks that find no dialog, another kind of modal window or one not yet visible use
            // up no step; the step waits for a later tick.
            if (!dlg || steps_.empty() || !dlg->isVisible()) return;
            // The step leaves the queue before it runs, so it cannot start twice if it lets events
            // through, and done() is already true while the last step runs.
            Step s = std::move(steps_.front());
            steps_.pop_front();
            s(dlg);
        });
        timer_.start();
    }
    // Steps run in the order added, one per tick. If a step leaves its dialog open, the next step
    // acts on that same dialog.
    void add(Step s) { steps_.push_back(std::move(s)); }
    // True once the last step has been started. It says nothing of what the step found, so steps
    // hand their findings out through captured variables.
    bool done() const { return steps_.empty(); }

private:
    QTimer timer_;
    std::deque<Step> steps_;
};

// Only the stored folder counts: no fallback folder is writable.
QString no_fallback(const QString& preferred, const QString&) {
    // The empty string stands for "no folder", which is what brings up the prompts and dialogs of
    // dtdr_init() in the start-up tests.
    return tolz::dir_is_writable(preferred) ? preferred : QString();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each test
// function and each data row. Moving a test can therefore change what state the module is in when
// it runs.
class TestDataDir : public QObject {
    Q_OBJECT
    // The fallback folders lie in the test's own folder.
    const char* const vars_[6] = {"HOMEDRIVE", "HOMEPATH", "TMP", "TEMP", "TMPDIR", "TEMPDIR"};
    // Runs parallel to vars_: entry i belongs to vars_[i], and no value means the variable was not
    // set.
    QList<std::optional<QByteArray>> saved_;

private slots:
    void initTestCase() {
        // Unset and empty are kept apart, because cleanupTestCase() has to remove a variable that
        // did not exist and not leave it behind as an empty one.
        for (const char* v : vars_)
            saved_ << (qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
        qputenv("HOMEDRIVE", "");
        // This folder is only named here, while folder("tmp") below creates the other one. The
        // fallback test expects the data folder under tmp.
        qputenv("HOMEPATH", (vrk::test::work_dir() + "/home").toLocal8Bit());
        for (const char* v : {"TMP", "TEMP", "TMPDIR", "TEMPDIR"})
            qputenv(v, folder("tmp").toLocal8Bit());
    }
    void cleanupTestCase() {
        // The bound has to match the length of vars_. A variable added there without changing it
        // would stay altered after the tests.
        for (int i = 0; i < 6; ++i) {
            if (saved_[i])
                qputenv(vars_[i], *saved_[i]);
            else
                qunsetenv(vars_[i]);
        }
    }

    // First, while the module has no application name yet.
    void operations_need_init() {
        vrk::test::ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok};
        bool ended = false;
        // The end of the program arrives as an exception, so the test can catch it and then look
        // at the message that was shown before it.
        try {
            data_dir::dtdr_basename();
        } catch (const tolz::ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, QString("Please call data_dir.dtdr_init(REGKEY)"));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::Ok);
    }

    // Runs before the first test too, but leaves the application name alone, so
    // operations_need_init() still meets a module without one.
    void init() {
        platform::settings::delete_section(kApp, kOptions);
        platform::settings::delete_section(kApp, "Directories");
        // Takes back the no_fallback hook of the start-up tests, which would otherwise stay in
        // force for the tests after them.
        data_dir::set_writable_dir_for_tests({});
    }

    void init_with_writable_folder_asks_nothing() {
        vrk::test::ScriptedPrompter p;
        platform::settings::save(kApp, "Directories", "Data Directory", folder("data"));
        data_dir::dtdr_init(kApp);
        QCOMPARE(data_dir::dtdr_data_dir(), folder("data"));
        QCOMPARE(data_dir::dtdr_last_tested_dir(), folder("data"));
        // An unwritable stored folder falls back to a writable one, not stored.
        platform::settings::save(kApp, "Directories", "Data Directory", folder("data") + "/none");
        // A second call looks at the stored folder again. "data/none" was never created, so the
        // folder in use moves to one below TMP while the setting keeps its value.
        data_dir::dtdr_init(kApp);
        QCOMPARE(data_dir::dtdr_data_dir(), folder("tmp") + "/VRK-MZorPlus-Data");
        QVERIFY(tolz::dir_is_writable(data_dir::dtdr_data_dir()));
        QCOMPARE(stored_dir().value_or(""), folder("data") + "/none");
        VERIFY_PROMPTER_DONE(p);
    }

    void readers_and_writer() {
        data_dir::dtdr_init(kApp);
        QCOMPARE(data_dir::dtdr_basename(), kApp);
        // With the keys missing, the readers return their defaults, and the rate and event readers
        // also write these to the store, as the checks below show.
        QCOMPARE(data_dir::dtdr_save_rate(), 0.0f);
        QVERIFY(!data_dir::dtdr_event_save());
        QVERIFY(!option("Save Data Basename").has_value()); // read without writing back
        QCOMPARE(option("Save Rate").value_or(""), QString("0"));
        QCOMPARE(option("Event Save").value_or(""), QString("False"));

        QString base;
        // The middle of the three flags is the one for the file name. The base name is passed
        // empty, and the call fills in the application name, both in the store and in the caller's
        // variable.
        data_dir::dtdr_save_options("/some/dir", "2.5", true, false, true, base);
        QCOMPARE(base, kApp);
        QCOMPARE(stored_dir().value_or(""), QString("/some/dir"));
        QCOMPARE(option("Save Data Basename").value_or(""), kApp);
        QCOMPARE(option("Save Rate").value_or(""), QString("2.5"));
        QCOMPARE(option("Event Save").value_or(""), QString("True"));
        QCOMPARE(option("Specify File Name").value_or(""), QString("False"));
        QCOMPARE(option("Logic I/O Save").value_or(""), QString("True"));
        QCOMPARE(data_dir::dtdr_save_rate(), 2.5f);
        QVERIFY(data_dir::dtdr_event_save() && data_dir::dtdr_logic_io_save() &&
                !data_dir::dtdr_specify_file_name());

        base = "run";
        // The rate is stored exactly as typed, leading space included, and only turned into a
        // number on reading: " 1E1" gives 1 x 10 = 10.
        data_dir::dtdr_save_options("/d", " 1E1", false, true, false, base);
        QCOMPARE(data_dir::dtdr_basename(), QString("run"));
        QCOMPARE(option("Save Rate").value_or(""), QString(" 1E1"));
        QCOMPARE(data_dir::dtdr_save_rate(), 10.0f);

        // Whole numbers other than 0 read as true, and the read itself replaces them in the store
        // with "True".
        for (const char* t : {"1", "2", "-1"}) {
            platform::settings::save(kApp, kOptions, "Event Save", t);
            QVERIFY(data_dir::dtdr_event_save());
            QCOMPARE(option("Event Save").value_or(""), QString("True"));
        }
        platform::settings::save(kApp, kOptions, "Event Save", "0");
        QVERIFY(!data_dir::dtdr_event_save());
        // Text that is no number reads as 0, and the reader overwrites it with "0", so "fast" is
        // gone after the first read.
        platform::settings::save(kApp, kOptions, "Save Rate", "fast");
        QCOMPARE(data_dir::dtdr_save_rate(), 0.0f);
        QCOMPARE(option("Save Rate").value_or(""), QString("0"));
    }

    void enable_rules() {
        data_dir::dtdr_init(kApp);
        // Has to be stored before the dialog is constructed, since its controls take their state
        // from the settings at that point.
        platform::settings::save(kApp, kOptions, "Event Save", "True");
        frm_data_dir dlg;
        QVERIFY(!dlg.txt_save_rate->isEnabled());
        QVERIFY(!dlg.cb_specify->isEnabled());
        QVERIFY(dlg.cb_logic_io->isEnabled());
        dlg.cb_event_save->setChecked(false);
        QVERIFY(dlg.txt_save_rate->isEnabled() && dlg.cb_specify->isEnabled() &&
                dlg.cb_logic_io->isEnabled());
        // The order matters here. With the file name box ticked first, ticking event save clears
        // and disables that box but leaves logic I/O disabled, whereas a dialog opened with event
        // save already on had logic I/O enabled.
        dlg.cb_specify->setChecked(true);
        dlg.cb_event_save->setChecked(true);
        QVERIFY(!dlg.cb_logic_io->isEnabled());
        QVERIFY(!dlg.cb_specify->isChecked() && !dlg.cb_specify->isEnabled());
        dlg.cb_event_save->setChecked(false);
        // Logic I/O and the file name box exclude each other. The ticked one stays enabled, as
        // unticking it is the way to get the other back.
        dlg.cb_logic_io->setChecked(true);
        QVERIFY(!dlg.cb_specify->isEnabled());
        QVERIFY(dlg.cb_logic_io->isEnabled());
        dlg.cb_logic_io->setChecked(false);
        QVERIFY(dlg.cb_specify->isEnabled());
        // A real click runs the same rule.
        dlg.show();
        // The window must be on screen before a mouse click is sent to one of its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // setChecked() emits toggled() but not clicked(), so the changes above do not show that a
        // user's click gets the same treatment.
        QTest::mouseClick(dlg.cb_event_save, Qt::LeftButton);
        QVERIFY(dlg.cb_event_save->isChecked());
        QVERIFY(!dlg.txt_save_rate->isEnabled());
    }

    // An empty message marks a rate that is accepted. The limit lies at 0: "-1" is refused, "0"
    // passes.
    void check_messages_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("abc") << "abc"
                             << "Save Rate must be numeric";
        QTest::newRow("empty") << ""
                               << "Save Rate must be numeric";
        QTest::newRow("-1") << "-1"
                            << "Save Rate must be positive";
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("0.25") << "0.25"
                              << "";
    }
    void check_messages() {
        QFETCH(QString, rate);
        QFETCH(QString, message);
        data_dir::dtdr_init(kApp);
        // With a writable folder in the settings, the rate is the only thing left that the OK
        // button could object to.
        platform::settings::save(kApp, "Directories", "Data Directory", folder("ok"));
        vrk::test::ScriptedPrompter p;
        frm_data_dir dlg;
        dlg.show();
        dlg.txt_save_rate->setText(rate);
        // An answer is queued only for rows that expect a message; accepted rates must close the
        // dialog without asking anything.
        if (!message.isEmpty()) p.message_answers = {MsgAnswer::Ok};
        QTest::mouseClick(dlg.btn_exit, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(p.messages.empty());
            QCOMPARE(option("Save Rate").value_or(""), rate);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(p.messages.size(), size_t(1));
            QCOMPARE(p.messages[0].text, message);
            QCOMPARE(p.messages[0].icon, platform::MsgIcon::Critical);
            QVERIFY(dlg.isVisible()); // stays open, nothing stored
            // The base name is the key to look at, because merely opening the dialog already
            // writes the rate and the three flags with their defaults.
            QVERIFY(!option("Save Data Basename").has_value());
        }
        VERIFY_PROMPTER_DONE(p);
    }

    void directory_choice() {
        data_dir::dtdr_init(kApp);
        const QString a = folder("a");
        const QString b = folder("b");
        platform::settings::save(kApp, "Directories", "Data Directory", a);
        vrk::test::ScriptedPrompter p;
        frm_data_dir dlg;
        dlg.show();
        // One answer for each of the three clicks on btn_fn, used in order: a new path, a cancel,
        // and a path in the folder "none", which does not exist.
        p.file_answers = {b + "/mine", std::nullopt, b + "/none/x"};
        QTest::mouseClick(dlg.btn_fn, Qt::LeftButton);
        QCOMPARE(p.files[0].title, "Save data in file " + a + "/MZorPlus.000.cvs");
        // The proposal is the stored folder joined with the base name, which is the application
        // name as long as none is stored.
        QCOMPARE(p.files[0].initial_name, a + "/MZorPlus");
        QCOMPARE(p.files[0].initial_dir, a);
        QCOMPARE(p.files[0].kind, platform::FileDialogRequest::Kind::Save);
        // The user picks a base name to which a number and extension are added later, so the
        // folder has to exist, but there is no existing file to warn about.
        QVERIFY(p.files[0].path_must_exist);
        QVERIFY(!p.files[0].overwrite_prompt);
        QCOMPARE(dlg.data_path(), b + "/mine");
        QVERIFY(dlg.lb_desc->text().contains("   " + b + "/mine.0000.csv\r\n"));
        // Cancel: back to the stored folder and base name.
        QTest::mouseClick(dlg.btn_fn, Qt::LeftButton);
        // The first choice is kept in the dialog and proposed at the next click, although nothing
        // has been stored yet. The cancel then drops it.
        QCOMPARE(p.files[1].title, "Save data in file " + b + "/mine.000.cvs");
        QCOMPARE(dlg.data_path(), a + "/MZorPlus");
        // A folder that cannot be written to is not taken.
        QTest::mouseClick(dlg.btn_fn, Qt::LeftButton);
        QCOMPARE(dlg.data_path(), a + "/MZorPlus");

        // Cancel stores nothing; OK stores all six.
        QTest::mouseClick(dlg.btn_cancel, Qt::LeftButton);
        QVERIFY(!option("Save Data Basename").has_value());
        // A new dialog starts from the settings again, so nothing chosen in the cancelled one
        // carries over.
        frm_data_dir again;
        again.show();
        p.file_answers = {b + "/mine"};
        QTest::mouseClick(again.btn_fn, Qt::LeftButton);
        again.cb_logic_io->setChecked(true);
        again.txt_save_rate->setText("1.5");
        QTest::mouseClick(again.btn_exit, Qt::LeftButton);
        // The chosen path is split when it is stored: b becomes the data directory and "mine" the
        // base name.
        QCOMPARE(stored_dir().value_or(""), b);
        QCOMPARE(option("Save Data Basename").value_or(""), QString("mine"));
        QCOMPARE(option("Save Rate").value_or(""), QString("1.5"));
        QCOMPARE(option("Logic I/O Save").value_or(""), QString("True"));
        // Event save was not touched in this dialog, yet its key is in the store as well.
        QCOMPARE(option("Event Save").value_or(""), QString("False"));
        // Never shown: construction alone must bring back the stored values.
        frm_data_dir third;
        QVERIFY(third.cb_logic_io->isChecked());
        QCOMPARE(third.data_path(), b + "/mine");
        QCOMPARE(third.txt_save_rate->text(), QString("1.5"));
        VERIFY_PROMPTER_DONE(p);
    }

    void long_path_widens_the_window() {
        data_dir::dtdr_init(kApp);
        // One call creates all the levels, since folder() accepts a name with slashes.
        const QString deep =
            folder("a-rather-long-folder-name/with-more-levels/and-some-more/data");
        platform::settings::save(kApp, "Directories", "Data Directory", deep);
        frm_data_dir dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The width that the longest line needs, measured in the label's own font. The text has to
        // be built like the label's line, with three leading spaces and the number and extension.
        const int line =
            dlg.lb_desc->fontMetrics().horizontalAdvance("   " + deep + "/MZorPlus.0000.csv");
        QVERIFY(layout::width(dlg.lb_desc) > 6855);
        QVERIFY(dlg.lb_desc->width() > line);
        // A wider label is not enough; the window has to grow with it, and the button next to the
        // label has to stay clear of it.
        QVERIFY(dlg.rect().contains(dlg.lb_desc->geometry()));
        QVERIFY(dlg.rect().contains(dlg.cb_logic_io->geometry()));
        QVERIFY(!dlg.btn_fn->geometry().intersects(dlg.lb_desc->geometry()));
        // The picture is for looking at; no check depends on it.
        dlg.grab().save(vrk::test::output_dir() + "/frm_data_dir_long_path.png");
    }

    void unwritable_at_start_up() {
        // The hook and the unusable stored folder must both be in place before dtdr_init(), which
        // does its folder check during the call.
        data_dir::set_writable_dir_for_tests(no_fallback);
        platform::settings::save(kApp, "Directories", "Data Directory", "/proc/none");
        const QString good = folder("good");
        vrk::test::ScriptedPrompter p;
        DialogDriver d;
        bool only_directory_controls = false;
        // This runs inside the dtdr_init() call below. A failed QVERIFY would only return from the
        // lambda, so the result goes into a variable that is checked afterwards.
        d.add([&](frm_data_dir* dlg) {
            only_directory_controls =
                dlg->btn_fn->isVisible() && dlg->lb_desc->isVisible() &&
                dlg->btn_exit->isVisible() && dlg->btn_cancel->isVisible() &&
                !dlg->lb_save_rate->isVisible() && !dlg->txt_save_rate->isVisible() &&
                !dlg->cb_specify->isVisible() && !dlg->cb_event_save->isVisible() &&
                !dlg->cb_logic_io->isVisible();
            QTest::mouseClick(dlg->btn_cancel, Qt::LeftButton);
        });
        d.add([&](frm_data_dir* dlg) {
            // OK without a writable folder: refused, the dialog stays.
            QTest::mouseClick(dlg->btn_exit, Qt::LeftButton);
            QTest::mouseClick(dlg->btn_fn, Qt::LeftButton);
            QTest::mouseClick(dlg->btn_exit, Qt::LeftButton);
        });
        // Button positions counted from 0, in the order the questions come: OK on the notice,
        // "Select Directory" after the cancel, OK on the repeated notice. The message answer below
        // is for the refused OK click in the second dialog.
        p.gmb_answers = {0, 0, 0};
        p.message_answers = {MsgAnswer::Ok};
        p.file_answers = {good + "/run"};
        // Returns only after the second dialog has been accepted with a writable folder, so all
        // checks follow it.
        data_dir::dtdr_init(kApp);
        QVERIFY(d.done());
        QVERIFY(only_directory_controls);
        // The line for the folder holds nothing but its indent: no_fallback() gave back an empty
        // string, so "/proc/none" does not appear.
        QCOMPARE(p.gmbs[0].prompt, QString("Data Save Directory\r\n   \r\nis not writeable "
                                           "driectory\r\n\r\nSelect a writeable directory."));
        QCOMPARE(p.gmbs[0].buttons, QString("OK"));
        QCOMPARE(p.gmbs[0].style, 0);
        QCOMPARE(p.gmbs[0].font, QString("Courier New"));
        // After the cancel: the way out, answered "Select Directory".
        QCOMPARE(p.gmbs[1].buttons, QString("Select Directory|Exit Program"));
        QCOMPARE(p.gmbs[2].prompt, p.gmbs[0].prompt);
        QCOMPARE(p.messages[0].text, QString("Unable to write to directory \"\"\r\n"
                                             "Choose another directory"));
        // The accepted path good + "/run" ends up as folder and base name, just as in a dialog
        // opened by the user.
        QCOMPARE(stored_dir().value_or(""), good);
        QCOMPARE(data_dir::dtdr_basename(), QString("run"));
        QCOMPARE(data_dir::dtdr_last_tested_dir(), good);
        VERIFY_PROMPTER_DONE(p);
    }

    void unwritable_at_start_up_way_out() {
        data_dir::set_writable_dir_for_tests(no_fallback);
        platform::settings::save(kApp, "Directories", "Data Directory", "/proc/none");
        vrk::test::ScriptedPrompter p;
        DialogDriver d;
        // Closing the window counts as a cancel.
        d.add([](frm_data_dir* dlg) { dlg->close(); });
        // 0 confirms the notice, and 1 is the second button of the next question, "Exit Program".
        p.gmb_answers = {0, 1};
        // Differs from the expected exit code 1, so a dtdr_init() that returns normally fails the
        // comparison.
        int code = -1;
        try {
            data_dir::dtdr_init(kApp);
        } catch (const tolz::ProgramEnded& e) {
            code = e.code;
        }
        QCOMPARE(code, 1);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY(d.done());
        VERIFY_PROMPTER_DONE(p);
    }
    // Last: it sets the visibility flags for the rest of the process.
    void fresh_dialog() {
        data_dir::dtdr_init(kApp);
        vrk::test::ScriptedPrompter p;
        DialogDriver d;
        // Filled in while the dialog is open and compared once it has closed, when failed checks
        // can end the test function itself.
        struct Seen {
            QString title, rate, path, event_caption, logic_caption, tip, desc, hidden;
            // Starts as true so that a step that never ran cannot pass for three unticked boxes.
            bool ticked = true;
        } seen;
        d.add([&](frm_data_dir* dlg) {
            seen.title = dlg->windowTitle();
            seen.rate = dlg->txt_save_rate->text();
            seen.ticked = dlg->cb_event_save->isChecked() || dlg->cb_specify->isChecked() ||
                          dlg->cb_logic_io->isChecked();
            seen.path = dlg->data_path();
            seen.event_caption = dlg->cb_event_save->text();
            seen.logic_caption = dlg->cb_logic_io->text();
            seen.tip = dlg->txt_save_rate->toolTip();
            seen.desc = dlg->lb_desc->text();
            // Gathers the names of all widgets that are invisible or reach outside the window, so
            // a failure shows which ones they are.
            for (QWidget* w : std::initializer_list<QWidget*>{
                     dlg->lb_desc, dlg->btn_fn, dlg->lb_save_rate, dlg->txt_save_rate,
                     dlg->cb_specify, dlg->cb_event_save, dlg->cb_logic_io, dlg->btn_cancel,
                     dlg->btn_exit}) {
                if (!w->isVisible() || !dlg->rect().contains(w->geometry()))
                    seen.hidden += w->objectName() + " ";
            }
            dlg->grab().save(vrk::test::output_dir() + "/frm_data_dir.png");
            // Leaving by cancel means that the keys found in the store afterwards come from
            // opening the dialog, not from saving.
            QTest::mouseClick(dlg->btn_cancel, Qt::LeftButton);
        });
        // Blocks until the step above cancels the dialog; without a step in the queue it would
        // wait for a user.
        data_dir::dtdr_options_dialog(true, true, true, true, true);
        QVERIFY(d.done());
        QCOMPARE(seen.title, QString("Save Options"));
        QCOMPARE(seen.rate, QString("0"));
        QVERIFY(!seen.ticked);
        QVERIFY(seen.path.endsWith("/MZorPlus"));
        QCOMPARE(seen.event_caption, QString("Event Save (1 slice when \"Save\" is pressed)"));
        QCOMPARE(seen.logic_caption, QString("Save data when IM2 is on (new file on rising edge)"));
        QCOMPARE(seen.tip, QString("Seconds per sample (0 means as fast as possible)"));
        QCOMPARE(seen.desc, "Data will be saved in a *.csv format in a file named like: \r\n   " +
                                seen.path +
                                ".0000.csv\r\nThese files can be easily imported into most "
                                "spreadsheet programs for further analysis.");
        QCOMPARE(seen.hidden, QString());
        // Opening wrote the four read-back keys, not the base name or directory.
        QCOMPARE(option("Save Rate").value_or(""), QString("0"));
        QCOMPARE(option("Event Save").value_or(""), QString("False"));
        QCOMPARE(option("Logic I/O Save").value_or(""), QString("False"));
        QCOMPARE(option("Specify File Name").value_or(""), QString("False"));
        QVERIFY(!option("Save Data Basename").has_value());
        // dtdr_init() had to choose a folder itself here, as init() had removed the setting, and
        // that choice is not stored either.
        QVERIFY(!stored_dir().has_value());
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestDataDir)
#include "tst_data_dir.moc"

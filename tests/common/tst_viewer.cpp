/*
 * Runs the viewer dialog for real and compares what it reads, what it shows and which questions it
 * asks. A test queues answers in a ScriptedPrompter, which has to exist before the viewer starts
 * because it stands in for the file dialog and the message boxes. run_viewer() then executes the
 * dialog modally, with a timer inside that modal loop collecting the texts and pressing the
 * button. The layout test needs no file, so it shows the window without exec() and sends resize
 * events itself.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/frm_pp.h"
#include "common/layout.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace {
using platform::MsgAnswer;

// The file is opened without the Text flag, so line ends reach the disk exactly as given. QFile
// closes and flushes when it goes out of scope, so the returned path names a complete file.
QString write_file(const QString& name, const QByteArray& bytes) {
    const QString path = vrk::test::work_dir() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Shows the viewer modally, lets it ask for its file, then looks at it and
// presses "E&xit" (when it is still open).
struct Run {
    int result = -1;
    QString file_text, shown;
    bool was_open_after_reading = false;
};
// exec() blocks until the dialog closes, so the inspection has to come from a timer served by its
// event loop. If the viewer closes itself first, the lambda's later part is not reached and
// was_open_after_reading stays false.
Run run_viewer() {
    Run r;
    frm_pp viewer;
    QTimer look;
    look.setInterval(5);
    int ticks = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Well after the 50 ms timer has asked for the file.
        if (++ticks < 30 || !viewer.isVisible()) return;
        // Stopped before the click, so no later tick can inspect or click again.
        look.stop();
        r.was_open_after_reading = true;
        r.file_text = viewer.file_text();
        r.shown = viewer.rt_out->toPlainText();
        QTest::mouseClick(viewer.btn_exit, Qt::LeftButton);
    });
    look.start();
    r.result = viewer.exec();
    return r;
}
} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    // The settings outlast a test, so the directory saved by one would otherwise become the
    // starting directory of the next.
    void init() { platform::settings::delete_section("MZorPlus", "Directories"); }

    void shows_the_file_as_plain_text() {
        platform::settings::save("MZorPlus", "Directories", "Data Directory",
                                 vrk::test::work_dir());
        // Mixes CR LF, a lone CR, a lone LF and a last line with no end: four lines, each of which
        // must come out of file_text() ending in CR LF.
        const QString path = write_file("MZorPlus.0001.csv", "a,b\r\n<b>1</b>\rc\nlast");
        vrk::test::ScriptedPrompter p;
        p.file_answers = {path};
        const Run r = run_viewer();
        QVERIFY(r.was_open_after_reading);
        QCOMPARE(r.file_text, QString("a,b\r\n<b>1</b>\r\nc\r\nlast\r\n"));
        QCOMPARE(r.shown, QString("a,b\n<b>1</b>\nc\nlast\n")); // tags shown as they are
        QCOMPARE(p.files.size(), size_t(1));
        QCOMPARE(p.files[0].kind, platform::FileDialogRequest::Kind::Open);
        QVERIFY(p.files[0].must_exist);
        QCOMPARE(p.files[0].initial_dir, vrk::test::work_dir());
        QCOMPARE(p.files[0].initial_name, QString());
        QCOMPARE(p.files[0].title, QString("Read File"));
        QCOMPARE(p.files[0].filters.value(0).first, QString("Data Files (MZorPlus.*.csv)"));
        QCOMPARE(p.files[0].filters.value(0).second, QString("MZorPlus.*.csv"));
        VERIFY_PROMPTER_DONE(p);
    }

    void empty_file_shows_empty_text() {
        vrk::test::ScriptedPrompter p;
        p.file_answers = {write_file("MZorPlus.0002.csv", "")};
        const Run r = run_viewer();
        QVERIFY(r.was_open_after_reading);
        // No line was read, so no line end is added, unlike the unterminated "last" above.
        QCOMPARE(r.file_text, QString());
        QCOMPARE(r.shown, QString());
    }

    void cancel_closes_the_viewer() {
        vrk::test::ScriptedPrompter p;
        p.file_answers = {std::nullopt};
        const Run r = run_viewer();
        QVERIFY(!r.was_open_after_reading);
        // Run starts with -1, so Rejected can only have come from exec().
        QCOMPARE(r.result, int(QDialog::Rejected));
        VERIFY_PROMPTER_DONE(p);
    }

    void file_that_cannot_be_opened() {
        vrk::test::ScriptedPrompter p;
        const QString missing = vrk::test::work_dir() + "/gone/MZorPlus.0003.csv";
        // Cancel in the retry prompt; then Retry that fails again.
        p.file_answers = {missing, missing};
        p.message_answers = {MsgAnswer::Cancel, MsgAnswer::Yes};
        Run r = run_viewer();
        QVERIFY(r.was_open_after_reading);
        QCOMPARE(r.shown, QString());
        QVERIFY(p.messages[0].text.endsWith("Retry opening?"));
        r = run_viewer();
        QVERIFY(r.was_open_after_reading);
        QCOMPARE(r.shown, QString());
        VERIFY_PROMPTER_DONE(p);
    }

    void layout_follows_the_window() {
        vrk::test::ScriptedPrompter p; // nothing is asked
        frm_pp viewer;
        viewer.show();
        // Stopped before the next line runs the event loop, so the timer gets no chance to fire.
        viewer.tmr_exit->stop();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.windowTitle(), QString("Display Data"));
        QCOMPARE(viewer.btn_exit->text(), QString("E&xit"));
        QCOMPARE(layout::left(viewer.rt_out), 60.0);
        QCOMPARE(layout::top(viewer.rt_out), 60.0);
        QCOMPARE(layout::width(viewer.rt_out), layout::scale_width(&viewer) - 120);
        QCOMPARE(layout::left(viewer.btn_exit),
                 layout::scale_width(&viewer) - layout::width(viewer.btn_exit) - 60);
        QCOMPARE(layout::top(viewer.btn_exit),
                 layout::scale_height(&viewer) - layout::height(viewer.btn_exit) - 60);
        QCOMPARE(layout::height(viewer.rt_out),
                 layout::top(viewer.btn_exit) - 60 - layout::top(viewer.rt_out));
        viewer.resize(600, 400);
        // The margin of 60 layout units is 4 pixels here. QRect::right() is left + width - 1, so
        // the button's last pixel is at 595.
        QCOMPARE(viewer.btn_exit->geometry().right(), 600 - 4 - 1);
        QCOMPARE(viewer.rt_out->width(), 600 - 8);
        // Maximised: the resize handling leaves the controls alone; back in
        // the normal state, it lays them out again.
        viewer.setWindowState(Qt::WindowMaximized);
        // Moved off its place on purpose: a new layout would put it back, so x() staying 0 proves
        // that none happened.
        layout::set_left(viewer.btn_exit, 0);
        // sendEvent() delivers at once and both sizes are equal, so the window state is the only
        // thing that differs between the two events.
        QResizeEvent maximised(viewer.size(), viewer.size());
        QApplication::sendEvent(&viewer, &maximised);
        QCOMPARE(viewer.btn_exit->x(), 0);
        viewer.setWindowState(Qt::WindowNoState);
        QResizeEvent normal(viewer.size(), viewer.size());
        QApplication::sendEvent(&viewer, &normal);
        QCOMPARE(viewer.btn_exit->geometry().right(), 600 - 4 - 1);
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestViewer)
#include "tst_viewer.moc"

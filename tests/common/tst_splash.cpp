/*
 * Checks how long the splash window stays up, when it is left out, where its pictures are searched
 * and how labels and pictures are arranged. show_splash hands texts, picture names and time to the
 * splash module, and frm_splash picks them up when it is built. The layout tests therefore call
 * show_splash with -1, which keeps the values but shows no window, and then build an frm_splash of
 * their own. Where a splash does appear, the call blocks, so a timer has to be started beforehand
 * to inspect or close it. Pictures are found relative to the current directory, which is emptied
 * for each test.
 */
#include "tests/support/registry.h"

#include "common/frm_splash.h"
#include "common/layout.h"
#include "common/splash.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {
const QString kShared = QStringLiteral("VRK-Shared");
const QString kDescription =
    QStringLiteral("Windows Frontend Software\r\nfor the Model Zor+ Series");

// No value means that the entry does not exist. The tests use this to see whether show_splash has
// written a default.
std::optional<QString> stored_time() {
    return platform::settings::get(kShared, "Splash", "Display-Time-ms");
}

// Writes a picture of the given size and colour.
void picture(const QString& path, int w, int h, QColor c) {
    // Creates missing folders first, as imagevrk next to the work directory is removed before each
    // test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QPainter p(&img);
    p.setPen(Qt::black);
    // The outline covers the pixels 0 to w - 1, so a picture 49 wide has its border in columns 0
    // and 48.
    p.drawRect(0, 0, w - 1, h - 1);
    // The painter has to let go of the image before the image is changed further and saved.
    p.end();
    // 96 dpi is 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780. Fixing it in the file keeps
    // the expected box sizes independent of a default resolution.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    // A failure is recorded, but it leaves just this helper; the calling test goes on.
    QVERIFY(img.save(path));
}

// What the splash looked like when it came up; then it is closed with a key.
struct Seen {
    bool shown = false;
    int interval = -1;
    bool active = false;
};
// Call this before show_splash. The timer fires inside the splash's event loop, fills seen and
// sends the key. Because seen is held by reference, it must live until the splash has come up.
void close_splash_when_up(Seen& seen, Qt::Key key) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, key] {
        auto* s = qobject_cast<frm_splash*>(QApplication::activeModalWidget());
        if (!s || !s->isVisible()) return;
        seen.shown = true;
        // Read before the key is sent, while the splash is still open and its timer is running.
        seen.interval = s->Timer1->interval();
        seen.active = s->Timer1->isActive();
        // Stopped before the key goes out, so the answer is given once. The timer cannot be
        // deleted directly inside its own signal, so deleteLater leaves that to the event loop.
        timer->stop();
        timer->deleteLater();
        QTest::keyClick(s, key);
    });
    timer->start();
}
} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void init() {
        platform::settings::delete_section(kShared, "Splash");
        platform::app::set_command_line(QString());
        QDir(vrk::test::work_dir()).removeRecursively();
        QDir().mkpath(vrk::test::work_dir());
        // Set after the directory has been created again, since removing it can take the former
        // current directory away.
        QDir::setCurrent(vrk::test::work_dir());
        // This folder lies beside the work directory, so emptying that one does not remove it. A
        // picture left here would be found by the next test.
        QDir(vrk::test::work_dir() + "/../imagevrk").removeRecursively();
    }
    void cleanupTestCase() { QDir(vrk::test::work_dir() + "/../imagevrk").removeRecursively(); }

    // Results stay within 0 to 10000, and text that is not a number gives 0. Fractions are
    // rounded, 2.6 to 3 but 2.5 to 2. For 1E300 the upper limit has to be applied before the value
    // becomes an integer, which could not hold it.
    void time_from_setting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::newRow("3000") << "3000" << 3000;
        QTest::newRow("20000") << "20000" << 10000;
        QTest::newRow("10000") << "10000" << 10000;
        QTest::newRow("-5") << "-5" << 0;
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("2.6") << "2.6" << 3;
        QTest::newRow("2.5") << "2.5" << 2;
        QTest::newRow("1E3") << "1E3" << 1000;
        QTest::newRow("huge") << "1E300" << 10000;
    }
    void time_from_setting() {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(int(splash::display_time_from_setting(text)), ms);
    }

    void missing_setting_is_written_and_used() {
        Seen seen;
        close_splash_when_up(seen, Qt::Key_Escape);
        QElapsedTimer t;
        t.start();
        // A time of 0 means that the stored setting decides. There is none yet, so 3000 is used
        // and also written to the store.
        splash::show_splash("MZorPlus", kDescription, "nodev", "nologo", 0);
        QVERIFY(seen.shown);
        QCOMPARE(seen.interval, 3000);
        QVERIFY(seen.active);
        // The limit is below the interval of 3000 ms, so a splash closed by its own timer would
        // fail here.
        QVERIFY(t.elapsed() < 2500); // Esc closed it at once
        QCOMPARE(stored_time().value_or(""), QString("3000"));
        QCOMPARE(int(splash::splash_time_ms()), 3000);
        QCOMPARE(splash::splash_program_name(), QString("MZorPlus"));
        QCOMPARE(splash::splash_description(), kDescription);
        QCOMPARE(splash::splash_app_path(), platform::app::program_dir());
    }

    void stored_and_passed_times() {
        platform::settings::save(kShared, "Splash", "Display-Time-ms", "20000");
        Seen seen;
        close_splash_when_up(seen, Qt::Key_Space);
        splash::show_splash("MZorPlus", "", "", "", 0);
        // The limit of 10000 is applied when the setting is read; the stored text stays at 20000.
        QCOMPARE(seen.interval, 10000);
        QCOMPARE(stored_time().value_or(""), QString("20000")); // not rewritten

        // A positive time is used as it is.
        Seen passed;
        close_splash_when_up(passed, Qt::Key_Escape);
        splash::show_splash("MZorPlus", "", "", "", 65000);
        // 65000 is above that limit, which shows that it holds for the setting and not for a time
        // passed by the caller.
        QCOMPARE(passed.interval, 65000);

        // "2.6": 3 ms, and the splash closes by itself.
        platform::settings::save(kShared, "Splash", "Display-Time-ms", "2.6");
        QElapsedTimer t;
        t.start();
        // No helper closes this one. If the timer of the splash did not end it, the call would not
        // return.
        splash::show_splash("MZorPlus", "", "", "", 0);
        QCOMPARE(int(splash::splash_time_ms()), 3);
        QVERIFY(t.elapsed() < 2000);
    }

    void no_splash_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("command_line");
        QTest::newRow("-5") << "-5" << 0 << "";
        QTest::newRow("abc") << "abc" << 0 << "";
        QTest::newRow("0") << "0" << 0 << "";
        QTest::newRow("negative time") << "3000" << -1 << "";
        QTest::newRow("-nologo") << "3000" << 0 << "-nologo";
        // The switch is found anywhere in the command line, even inside a longer word, and it wins
        // over a positive time of 5000.
        QTest::newRow("-nologo in a word") << "3000" << 5000 << "x-nologoy -z";
    }
    void no_splash() {
        QFETCH(QString, setting);
        QFETCH(int, time);
        QFETCH(QString, command_line);
        platform::settings::save(kShared, "Splash", "Display-Time-ms", setting);
        platform::app::set_command_line(command_line);
        bool shown = false;
        // Notes a splash that comes up against expectation and closes it, so a failing case does
        // not hold up the run.
        QTimer probe;
        probe.setInterval(1);
        connect(&probe, &QTimer::timeout, [&] {
            if (auto* s = qobject_cast<frm_splash*>(QApplication::activeModalWidget())) {
                shown = true;
                s->close();
            }
        });
        probe.start();
        splash::show_splash("X", "", "", "", time);
        QVERIFY(!shown);
        if (!command_line.isEmpty()) {
            // Switched off before anything is read or stored.
            platform::settings::delete_section(kShared, "Splash");
            splash::show_splash("X", "", "", "", 0);
            QVERIFY(!stored_time().has_value());
        }
    }

    void labels_without_pictures() {
        splash::show_splash("MZorPlus", kDescription, "nodev", "nologo", -1);
        frm_splash s;
        const double g = 244;
        QCOMPARE(s.lb_program_name->text(), QString("MZorPlus"));
        QCOMPARE(s.lb_version->text(), "Version " + tolz::version_text());
        QCOMPARE(s.lb_description->text(), kDescription);
        QCOMPARE(s.lb_copyright->text(), frm_splash::copyright_text());
        QCOMPARE(layout::left(s.lb_program_name), g);
        QCOMPARE(layout::top(s.lb_program_name), g);
        // Each label starts one gap below the end of the one before: 244, then 244 + 855 + 244 =
        // 1343, then 1343 + 495 + 244 = 2082, then 2082 + 615 + 244 = 2941.
        QCOMPARE(layout::top(s.lb_version), g + 855 + g);
        QCOMPARE(layout::top(s.lb_description), g + 855 + g + 495 + g);
        QCOMPARE(layout::top(s.lb_copyright), g + 855 + g + 495 + g + 615 + g);
        for (QLabel* l : {s.lb_program_name, s.lb_version, s.lb_description, s.lb_copyright}) {
            QCOMPARE(layout::left(l), g);
            QCOMPARE(layout::width(l), 6375.0);
            QCOMPARE(l->frameShape(), QFrame::NoFrame);
            QCOMPARE(l->alignment(), Qt::AlignCenter);
            QVERIFY(l->font().bold());
        }
        QCOMPARE(s.lb_program_name->font().pointSizeF(), 24.0);
        QCOMPARE(s.lb_copyright->font().pointSizeF(), 8.25);
        // The window has not been shown yet, so isVisible would be false for every child.
        // isVisibleTo tells whether the child would appear together with its parent.
        QVERIFY(!s.pic_device->isVisibleTo(&s) && !s.pic_logo->isVisibleTo(&s));
        QCOMPARE(layout::scale_width(&s), g + 6375 + g);
        QCOMPARE(layout::scale_height(&s), layout::top(s.lb_copyright) + 615 + g);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // Keeps the splash from closing itself while the picture is taken.
        s.Timer1->stop();
        s.grab().save(vrk::test::output_dir() + "/frm_splash_plain.png");
        // The splash gives the gap back: what is laid out after it keeps 60.
        QCOMPARE(int(layout::layout_gap()), 60);
    }

    void picture_search_order() {
        // The extension is the outer loop: a ".jpg" further away wins over a ".bmp" here.
        picture(vrk::test::work_dir() + "/../imagevrk/dev.jpg", 49, 57, QColor(200, 200, 40));
        picture(vrk::test::work_dir() + "/dev.bmp", 20, 20, Qt::red);
        QStringList trace;
        // The sink holds a reference to the local trace, so the previous one has to be put back
        // before the test ends.
        auto previous = tolz::set_trace_sink([&](const QString& t, bool) { trace << t; });
        splash::show_splash("MZorPlus", kDescription, "dev", "nologo", -1);
        frm_splash s;
        tolz::set_trace_sink(previous);
        QVERIFY(s.pic_device->isVisibleTo(&s));
        // This is the very first entry, so the places without a dev.jpg that were tried before it
        // leave no trace.
        QCOMPARE(trace.value(0), QString("Loading:./../imagevrk/dev.jpg"));
        QVERIFY(trace.contains("splash load DONE"));
        // The box takes the picture's size: pixels at 96 dpi in twips, times 0.57 of hundredths of
        // mm.
        QVERIFY(qAbs(layout::width(s.pic_device) - 49 * 2540.0 / 96 * 0.57) < 15);
        QVERIFY(qAbs(layout::height(s.pic_device) - 57 * 2540.0 / 96 * 0.57) < 15);
        QCOMPARE(layout::left(s.pic_device), 244.0);
        QCOMPARE(layout::top(s.pic_device), 244.0);
        // The labels move to the right of the picture, to about 244 + 739 + 244 = 1227, rounded
        // down.
        QCOMPARE(layout::left(s.lb_program_name),
                 std::floor(244 + layout::width(s.pic_device) + 244));
        QCOMPARE(layout::top(s.lb_program_name), 244.0);
        s.Timer1->stop();
    }

    void unreadable_picture_is_skipped() {
        // The broken file has the extension that is tried first, so it is met before the good
        // .bmp. The load error must be traced and the search must go on.
        QFile bad(vrk::test::work_dir() + "/dev.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        picture(vrk::test::work_dir() + "/dev.bmp", 30, 30, Qt::green);
        QStringList trace;
        auto previous = tolz::set_trace_sink([&](const QString& t, bool) { trace << t; });
        splash::show_splash("MZorPlus", "", "dev", "", -1);
        frm_splash s;
        tolz::set_trace_sink(previous);
        QVERIFY(s.pic_device->isVisibleTo(&s));
        QVERIFY(trace.filter(" ERROR:481   ").size() >= 1);
        QVERIFY(trace.contains("Loading:dev.bmp"));
        s.Timer1->stop();
    }

    void device_and_logo() {
        picture(vrk::test::work_dir() + "/vrk-mzorplus.jpg", 49, 57, QColor(230, 230, 230));
        picture(vrk::test::work_dir() + "/logo-vrk.bmp", 209, 57, QColor(255, 255, 255));
        splash::show_splash("MZorPlus", kDescription, "vrk-mzorplus", "logo-vrk", -1);
        frm_splash s;
        s.Timer1->stop();
        QVERIFY(s.pic_device->isVisibleTo(&s) && s.pic_logo->isVisibleTo(&s));
        // The logo sits below the labels; the window holds everything.
        QVERIFY(layout::top(s.pic_logo) >= layout::top(s.lb_copyright) + 615 + 244);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        for (QWidget* w : {static_cast<QWidget*>(s.pic_device), static_cast<QWidget*>(s.pic_logo),
                           static_cast<QWidget*>(s.lb_copyright)})
            QVERIFY2(s.rect().contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY(!s.pic_device->geometry().intersects(s.lb_program_name->geometry()));
        s.grab().save(vrk::test::output_dir() + "/frm_splash_pictures.png");

        // A device picture taller than the labels, without a logo, is cut off.
        QFile::remove(vrk::test::work_dir() + "/logo-vrk.bmp");
        picture(vrk::test::work_dir() + "/vrk-mzorplus.jpg", 40, 400, QColor(230, 230, 230));
        // A new window searches the files again under the names handed over earlier, so changing
        // the files is enough and show_splash need not be called again.
        frm_splash tall;
        tall.Timer1->stop();
        QVERIFY(!tall.pic_logo->isVisibleTo(&tall));
        QCOMPARE(layout::scale_height(&tall), layout::top(tall.lb_copyright) + 615 + 244);
        // 400 pixels come to about 400 * 2540 / 96 * 0.57 = 6033, well beyond the window height of
        // 3800 that follows from the labels.
        QVERIFY(layout::top(tall.pic_device) + layout::height(tall.pic_device) >
                layout::scale_height(&tall));

        // A logo alone wider than the labels widens them.
        QFile::remove(vrk::test::work_dir() + "/vrk-mzorplus.jpg");
        picture(vrk::test::work_dir() + "/logo-vrk.bmp", 600, 40, QColor(255, 255, 255));
        frm_splash wide;
        wide.Timer1->stop();
        // 600 pixels come to about 9049, more than the usual label width of 6375, so the labels
        // take the width of the logo.
        QCOMPARE(layout::width(wide.lb_copyright), layout::width(wide.pic_logo));
    }
};

VRK_TEST_CLASS(TestSplash)
#include "tst_splash.moc"

// The wait window: the command runs from the window's timer while the bar
// keeps moving, against a simulated instrument that answers late or not at all.
#include "tests/support/registry.h"

#include "common/layout.h"
#include "link/frm_wait.h"
#include "link/wait.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;

namespace {

// Watches the wait window of the next run_with_wait call: its bar ticks,
// its look, and a picture of it after `picture_tick` ticks.
struct WaitWatcher {
    QPointer<frm_wait> form;
    std::vector<int> positions; // bar position before each tick
    std::vector<double> tick_ms;
    QString title, prompt;
    Qt::WindowFlags flags;
    QString picture;
    int picture_tick = 5;
    QImage image;
    QElapsedTimer clock;

    void arm() {
        clock.start();
        QTimer::singleShot(0, [this] { attach(); });
    }
    void attach() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frm_wait*>(w); f && f->isVisible()) form = f;
        if (!form) {
            QTimer::singleShot(5, [this] { attach(); });
            return;
        }
        title = form->windowTitle();
        prompt = form->lb_prompt->text();
        flags = form->windowFlags();
        // Connected after the window's own handler: the position read here
        // is the one the next tick starts from.
        QObject::connect(form->tmr_timer2, &QTimer::timeout, form, [this] {
            positions.push_back(form->bar_position());
            tick_ms.push_back(double(clock.elapsed()));
            if (int(positions.size()) == picture_tick && !picture.isEmpty()) {
                image = form->grab().toImage();
                image.save(picture);
            }
        });
    }
};

} // namespace

class TestWait : public QObject {
    Q_OBJECT
private slots:
    void a_late_ok_keeps_the_bar_moving() {
        SimLink link;
        link.connect();
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::late("T0", 1500)); });
        link.clear_log();
        WaitWatcher w;
        w.picture = vrk::test::output_dir() + QStringLiteral("/wait_window.png");
        w.arm();
        ScriptedPrompter p;
        QElapsedTimer t;
        t.start();
        const QString reply =
            wait::run_with_wait(QStringLiteral("Calibrating"),
                                QStringLiteral("Please wait for the zero"), QStringLiteral("T0"));
        const qint64 took = t.elapsed();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(reply, QStringLiteral("OK"));
        QCOMPARE(wait::last_reply(), QStringLiteral("OK"));
        QCOMPARE(wait::wait_timeout_s(), 30.0); // the command's time-out unless told
        QVERIFY2(took >= 1500 && took < 4000, qPrintable(QString::number(took)));
        QCOMPARE(link.commands(), QByteArrayList{"T0"});

        QCOMPARE(w.title, QStringLiteral("Calibrating"));
        QCOMPARE(w.prompt, QStringLiteral("Please wait for the zero"));
        QVERIFY(!(w.flags & Qt::WindowCloseButtonHint));
        // Ticks every 100 ms throughout the wait: 20, 1, 2, ... after the
        // increments, wrapping past 20.
        QVERIFY2(w.positions.size() >= 12, qPrintable(QString::number(w.positions.size())));
        for (size_t i = 0; i < w.positions.size(); ++i)
            QCOMPARE(w.positions[i], int(i % 20 == 0 ? 21 : (i % 20) + 1));
        QVERIFY(w.tick_ms.back() > 1300);
        for (size_t i = 1; i < w.tick_ms.size(); ++i)
            QVERIFY2(w.tick_ms[i] - w.tick_ms[i - 1] < 400, "the bar stood still");
        QVERIFY(w.form.isNull() || !w.form->isVisible());

        // The picture after 5 ticks: the whole bar blacked out once, then 4
        // tenths green from the left.
        QVERIFY(!w.image.isNull());
    }

    void the_bar_fills_green_then_black() {
        // The drawing itself, tick by tick, without a command.
        frm_wait form;
        layout::start_layout(form.lb_prompt, -1, -1, -1);
        layout::set_width(form.picy, 1500);
        layout::set_height(form.picy, 300);
        layout::set_drawing_scale(form.picy, 0, 1, 10, 0);
        form.picy->show();
        const auto colour_at = [&](double x) {
            const QImage img = form.picy->grab().toImage();
            return img.pixelColor(int(x / 10 * img.width()), img.height() / 2);
        };
        // Drive the bar timer by hand: 20 blacks all out, then 1..10 green.
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(form.tmr_timer2, "timeout");
        QCOMPARE(colour_at(3.5), QColor(0, 255, 0));
        QCOMPARE(colour_at(4.5), QColor(0, 0, 0));
        for (int i = 0; i < 9; ++i) // positions 5..10 green, 11..13 black from the left
            QMetaObject::invokeMethod(form.tmr_timer2, "timeout");
        QCOMPARE(colour_at(2.5), QColor(0, 0, 0));
        QCOMPARE(colour_at(3.5), QColor(0, 255, 0));
    }

    void an_empty_command_sends_nothing_and_waits_two_seconds() {
        SimLink link;
        link.connect();
        link.clear_log();
        WaitWatcher w;
        w.arm();
        QElapsedTimer t;
        t.start();
        QCOMPARE(wait::run_with_wait(QStringLiteral("Wait"), QStringLiteral("Go"), QString()),
                 QString());
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 1900 && took < 3500, qPrintable(QString::number(took)));
        QVERIFY(link.commands().isEmpty());
        QVERIFY(w.positions.size() >= 15); // the bar moves during the pause too
    }

    void a_short_prompt_gives_a_narrow_window() {
        WaitWatcher w;
        w.arm();
        double label_w = 0, bar_w = 0, bar_h = 0, label_h = 0, bar_top = 0, label_left = 0,
               bar_left = 0, inner_w = 0;
        QTimer::singleShot(300, [&] {
            if (!w.form) return;
            label_w = layout::width(w.form->lb_prompt);
            label_h = layout::height(w.form->lb_prompt);
            label_left = layout::left(w.form->lb_prompt);
            bar_w = layout::width(w.form->picy);
            bar_h = layout::height(w.form->picy);
            bar_top = layout::top(w.form->picy);
            bar_left = layout::left(w.form->picy);
            inner_w = layout::scale_width(w.form);
        });
        wait::run_with_wait(QStringLiteral("W"), QStringLiteral("Go"), QString());
        QVERIFY(label_w > 0 && label_w < 600);
        QCOMPARE(bar_w, label_w);
        QCOMPARE(bar_h, label_h);
        QCOMPARE(bar_left, label_left);
        QCOMPARE(label_left, 60.0);
        QVERIFY(qAbs(bar_top - (60.0 + label_h + 60.0)) < 15);
        QVERIFY(qAbs(inner_w - (label_w + 120)) <= 15);
    }

    void silence_brings_the_failure_prompt_and_skip_gives_nothing() {
        // Three misses of the command's time-out each (0.1 s here), then the
        // link's prompt; Skip ends the wait.
        SimLink link;
        link.connect();
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::silence("T0").count(-1)); });
        link.clear_log();
        WaitWatcher w;
        w.arm();
        ScriptedPrompter p;
        p.gmb_answers = {2};
        QElapsedTimer t;
        t.start();
        QCOMPARE(wait::run_with_wait(QStringLiteral("Calibrating"), QStringLiteral("Silent"),
                                     QStringLiteral("T0"), 0.1),
                 QString());
        const qint64 took = t.elapsed();
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(p.gmbs[0].prompt.contains(QStringLiteral("\"AT0\"")));
        QVERIFY(p.gmbs[0].prompt.contains(QStringLiteral("   Timeout :100 ms\r\n")));
        // Each miss waits its 100 ms and the two 100 ms pauses of a reset.
        QVERIFY2(took >= 3 * 100 + 2 * 200 && took < 3000, qPrintable(QString::number(took)));
        QCOMPARE(link.commands().count("T0"), 3);
        QVERIFY(w.positions.size() >= 3); // moving through all of it
    }
};

VRK_TEST_CLASS(TestWait)
#include "tst_wait.moc"

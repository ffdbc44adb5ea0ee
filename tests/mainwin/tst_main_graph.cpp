// The real-time graph in the main window against a simulated instrument:
// sweeps and their restarts (a counter that goes back, one that wraps past
// 2^32, Single Screen and Start Scan), the graph file's rows and their
// decimation, points drawn live and replayed from the file being the same
// (lines, dots, X-Y with its grid), the limit commands, the mouse readout
// and the colour gestures, and the state without a graph file. It leaves
// pictures of a sweep and of an X-Y plot for a person to look at.
#include "tests/mainwin/main_fixture.h"

#include "common/layout.h"
#include "mainwin/graph_picture.h"
#include "mainwin/view_settings.h"
#include "platform/twips.h"
#include "sim/main_poll.h"
#include "sim/simulator.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using vrk::test::ScriptedPrompter;
namespace tw = platform::twips;

namespace {

QStringList graph_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

// How two pictures differ: pixels that differ, and of those the ones that
// are the sweep cursor's red in the first and the back colour in the second.
struct Difference {
    int pixels = 0;
    int cursor = 0;
};
Difference compare(const QImage& live, const QImage& replayed, QRgb back) {
    Difference d;
    for (int y = 0; y < live.height(); ++y)
        for (int x = 0; x < live.width(); ++x) {
            const QRgb a = live.pixel(x, y), b = replayed.pixel(x, y);
            if (a == b) continue;
            ++d.pixels;
            if (qRed(a) == 255 && qGreen(a) == 0 && qBlue(a) == 0 && b == back) ++d.cursor;
        }
    return d;
}

int pixels_of(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

class TestMainGraph : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    void drain() {
        for (Long code = w->next_task(); code != mainwin::task::kNone; code = w->next_task())
            w->dispatch_task(code);
    }
    // Loaded and laid out at a usual size, with the graph's limits close
    // around each channel's reading so that the traces move.
    void load_graph(const QString& seconds = QStringLiteral("1")) {
        load();
        w->resize(1100, 800);
        w->show();
        drain();
        const char* limits[6] = {"1600", "4600", "7600", "400", "3400", "6400"};
        for (int i = 0; i < 6; ++i)
            w->txt_graph_limits[size_t(i)]->setText(QString::fromLatin1(limits[i]));
        w->txt_time->setText(seconds);
        drain();
        QVERIFY(w->pic->columns() > 500);
    }
    // Polls for the time given, as the main loop would.
    void poll_for(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            w->poll_cycle();
    }
    int64_t ticks_now() {
        uint32_t t = 0;
        link->with([&](sim::Instrument& in) { t = sim::tick_count(in, sim::now_ms()); });
        return t;
    }
    void set_ticks(uint32_t ticks) {
        link->with([&](sim::Instrument& in) { sim::set_tick_count(in, ticks, sim::now_ms()); });
    }
    QRgb back() const { return tw::color_from_bgr(w->pic->back_colour()).rgb(); }
    void shoot(const char* name) {
        QCoreApplication::processEvents();
        QPixmap shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QRect f = w->frameGeometry();
            shot = w->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
        } else {
            shot = w->grab();
        }
        shot.save(vrk::test::output_dir() + u'/' + QString::fromLatin1(name));
    }

private slots:
    void init() { set_up(); }
    void cleanup() { tear_down(); }

    void sweeps_start_and_end_on_the_instruments_ticks() {
        set_ticks(125000);
        load_graph(QStringLiteral("10"));
        // The first sample starts the sweep; its end lies 10 s of ticks on.
        w->poll_cycle();
        const int64_t start = w->sweep().start_ticks;
        QVERIFY(start >= 125000 && start < 125000 + 7812);
        QCOMPARE(w->sweep().end_ticks, double(start) + 78125);
        QCOMPARE(w->points_plotted(), Long(1));
        QCOMPARE(graph_lines(w->graph_file_path()).size(), 1);
        QVERIFY(w->lb_graph_time_beg->isVisible());
        QVERIFY(w->lb_graph_time_end->text() > w->lb_graph_time_beg->text());
        // The rows hold the counter and the values as received.
        w->poll_cycle();
        const QStringList rows = graph_lines(w->graph_file_path());
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].startsWith(QString::number(w->tick_counter()) + u','));
        QCOMPARE(rows[1].split(u',').size(), 4);

        // The instrument restarted: its counter went back, a new sweep.
        set_ticks(5000);
        w->poll_cycle();
        QVERIFY(w->sweep().start_ticks < 5000 + 7812);
        QCOMPARE(w->points_plotted(), Long(1));
        QCOMPARE(graph_lines(w->graph_file_path()).size(), 1);

        // Across 2^32 the counter counts on: the same sweep.
        set_ticks(0xFFFFFF00u);
        w->poll_cycle();
        const int64_t before_wrap = w->sweep().start_ticks;
        QVERIFY(before_wrap >= 0xFFFFFF00LL);
        QTRY_VERIFY(ticks_now() < 0x1000); // wrapped in the instrument
        for (int i = 0; i < 5; ++i)
            w->poll_cycle();
        QVERIFY(w->tick_counter() > 0xFFFFFFFFLL);
        QCOMPARE(w->sweep().start_ticks, before_wrap);
        QCOMPARE(w->points_plotted(), Long(6));
        QVERIFY(w->sweep().x > 0);

        // Past the end of the sweep: the next one starts.
        set_ticks(90000);
        w->poll_cycle();
        QVERIFY(w->sweep().start_ticks > 0xFFFFFFFFLL);
        QCOMPARE(w->points_plotted(), Long(1));
    }

    void single_screen_waits_for_start_scan() {
        load_graph();
        w->cb_single_screen->setChecked(true);
        QCOMPARE(w->btn_clrscrn->text(), QStringLiteral("Start S&can"));
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Graphing Settings", "Single Screen"),
                 QStringLiteral("1"));
        poll_for(1100);
        // The sweep is full: nothing more is plotted.
        const Long points = w->points_plotted();
        const QImage full = w->pic->image();
        poll_for(200);
        QCOMPARE(w->points_plotted(), points);
        // Start Scan: a new sweep from the left edge, on the frame as it was.
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        w->poll_cycle();
        QCOMPARE(w->points_plotted(), Long(1));
        QVERIFY(!w->sweep().clear_request);
        const QImage after = w->pic->image();
        QVERIFY(pixels_of(after, back()) < after.width() * after.height() - 500);
        QVERIFY(compare(full, after, back()).pixels < full.height() * 3);
        w->cb_single_screen->setChecked(false);
        QCOMPARE(w->btn_clrscrn->text(), QStringLiteral("&Clear Screen"));
        // Clear Screen: a new sweep on a fresh frame.
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        w->poll_cycle();
        QVERIFY(pixels_of(w->pic->image(), back()) >
                w->pic->image().width() * w->pic->image().height() - 50);
    }

    void replay_draws_what_was_drawn_live_data() {
        QTest::addColumn<int>("dots");
        QTest::newRow("lines") << 0;
        QTest::newRow("dots") << 1;
    }
    void replay_draws_what_was_drawn_live() {
        QFETCH(int, dots);
        load_graph();
        layout::set_check_int(w->cb_style, dots);
        w->dispatch_task(mainwin::task::kGraphStyle);
        QTRY_VERIFY(!w->replay_pending());
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        poll_for(700);
        QVERIFY(w->points_plotted() > 100);
        const QImage live = w->pic->image();
        w->replay_graph_file();
        const QImage replayed = w->pic->image();
        const Difference d = compare(live, replayed, back());
        // Only the sweep cursor, one column, is not in the file.
        QCOMPARE(d.pixels, d.cursor);
        QVERIFY(d.cursor <= live.height());
        for (size_t i = 0; i < 3; ++i)
            QVERIFY(
                pixels_of(replayed, tw::color_from_bgr(w->view().channels[i].trace_colour).rgb()) >
                (dots ? 50 : 100));
        if (dots) return;
        shoot("main_graph_sweep.png");
        // The next sweep runs over this one, erasing just ahead of itself.
        poll_for(1400);
        shoot("main_graph_second_sweep.png");
        const QImage next = w->pic->image();
        QVERIFY(pixels_of(next, qRgb(255, 0, 0)) >= next.height() - 2);
    }

    void x_y_plot_with_its_grid() {
        load_graph();
        // Channel 1 on the X axis, grid lines on.
        w->post_task(mainwin::task::kViewGrid);
        w->post_task(mainwin::task::kViewXChannel1);
        drain();
        QVERIFY(!w->view().time_axis());
        QVERIFY(!w->lb_graph_time_beg->isVisible());
        QVERIFY(!w->txt_time->isEnabled());
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        layout::set_check_int(w->cb_style, 0);
        w->dispatch_task(mainwin::task::kGraphStyle);
        QTRY_VERIFY(!w->replay_pending());
        poll_for(1500);
        // X-Y never restarts by itself: every point stays in the file.
        QCOMPARE(graph_lines(w->graph_file_path()).size(), int(w->points_plotted()));
        QCOMPARE(w->pic->scale_left(), 400.0);
        QCOMPARE(w->pic->scale_width(), 1200.0);
        const QImage live = w->pic->image();
        // The grid inverts the white back colour: black dashes.
        QVERIFY(pixels_of(live, qRgb(0, 0, 0)) > 1000);
        w->replay_graph_file();
        QCOMPARE(compare(live, w->pic->image(), back()).pixels, 0);
        shoot("main_graph_xy.png");
        // The readout names the X channel first.
        QTest::mouseClick(w->pic, Qt::LeftButton, {}, QPoint(w->pic->width() / 2, 10));
        QVERIFY2(w->lb_mouse_data->text().startsWith(QStringLiteral("CH1:")),
                 qPrintable(w->lb_mouse_data->text()));
        QVERIFY(w->lb_mouse_data->text().contains(QStringLiteral("\r\nCH2:")));
    }

    void graph_file_decimation_at_long_sweeps() {
        load_graph(QStringLiteral("250"));
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        for (int i = 0; i < 10; ++i)
            w->poll_cycle();
        QCOMPARE(w->points_plotted(), Long(10));
        QCOMPARE(graph_lines(w->graph_file_path()).size(), 5);
    }

    void limit_commands_of_the_view_menu() {
        load_graph();
        w->txt_graph_limits[0]->setText(QStringLiteral("100"));
        w->txt_graph_limits[3]->setText(QStringLiteral("-100"));
        drain();
        w->post_task(mainwin::task::kViewZoomIn);
        drain();
        QCOMPARE(w->txt_graph_limits[0]->text(), QStringLiteral("25"));
        QCOMPARE(w->txt_graph_limits[3]->text(), QStringLiteral("-25"));
        QCOMPARE(w->txt_graph_limits[1]->text(), QStringLiteral("4150"));
        QCOMPARE(w->txt_graph_limits[4]->text(), QStringLiteral("3850"));
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Graphing Settings", "A-CHANNEL1"),
                 QStringLiteral("11,0,-25,25,1,1"));
        w->post_task(mainwin::task::kViewZoomOut);
        drain();
        QCOMPARE(w->view().channels[0].upper, 100.f);
        QCOMPARE(w->view().channels[0].span, 200.f);
        // Plus and minus full scale: the instrument's "FS".
        link->with([](sim::Instrument& in) { in.set_value("FS2", "2500"); });
        w->post_task(mainwin::task::kViewFullScale);
        drain();
        QCOMPARE(w->txt_graph_limits[1]->text(), QStringLiteral("2500"));
        QCOMPARE(w->txt_graph_limits[4]->text(), QStringLiteral("-2500"));
        // About the value shown.
        w->lb_data[0]->setText(QStringLiteral("7"));
        w->txt_graph_limits[0]->setText(QStringLiteral("10"));
        w->txt_graph_limits[3]->setText(QStringLiteral("0"));
        drain();
        w->post_task(mainwin::task::kViewCentreData);
        drain();
        QCOMPARE(w->txt_graph_limits[0]->text(), QStringLiteral("12"));
        QCOMPARE(w->txt_graph_limits[3]->text(), QStringLiteral("2"));
        w->post_task(mainwin::task::kViewCentreZero);
        drain();
        QCOMPARE(w->txt_graph_limits[0]->text(), QStringLiteral("5"));
        QCOMPARE(w->txt_graph_limits[3]->text(), QStringLiteral("-5"));
        QCOMPARE(w->points_plotted(), Long(0)); // each command starts a sweep
    }

    void mouse_readout_and_colour_gestures() {
        load_graph();
        for (auto& c : w->view().channels)
            c.display_format = QStringLiteral("0.0");
        // A click a quarter down the graph: each plotted channel's value there.
        const QRect inner = w->pic->contentsRect();
        const QPoint at(inner.left() + inner.width() / 2,
                        inner.top() + int(std::lround((inner.height() - 1) * 0.25)));
        QTest::mouseClick(w->pic, Qt::LeftButton, {}, at);
        const QStringList lines = w->lb_mouse_data->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines[0].startsWith(QStringLiteral("X:0.5")), qPrintable(lines[0]));
        const double ch1 = lines[1].mid(4).toDouble();
        QVERIFY(std::fabs(ch1 - 1300) < 1200.0 / inner.height() + 0.1);
        QTest::mouseClick(w->pic, Qt::LeftButton, Qt::ShiftModifier, at);
        QCOMPARE(w->lb_mouse_data->text(), QString());

        // Ctrl on the graph: its back colour, 15 (white) + 1 = 0.
        QTest::mouseClick(w->pic, Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(w->view().graph_colour, Integer(0));
        QCOMPARE(w->pic->back_colour(), Long(0));
        QCOMPARE(
            platform::settings::get("MZorPlus-COM1", "Graphing Settings", "Graphing Backcolor"),
            QStringLiteral("0"));
        QTest::mouseClick(w->pic, Qt::RightButton, Qt::ControlModifier, at);
        QCOMPARE(w->view().graph_colour, Integer(15));
        // Ctrl on a value label: the channel's colour; Alt: its text colour.
        QTest::mouseClick(w->lb_data[1], Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(w->view().channels[1].channel_colour, Integer(14));
        QCOMPARE(w->view().channels[1].trace_colour, mainwin::view::palette_colour(14));
        QTest::mouseClick(w->lb_data[0], Qt::RightButton, Qt::AltModifier);
        QCOMPARE(w->view().channels[0].text_colour, Integer(15));
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Graphing Settings", "A-CHANNEL1"),
                 QStringLiteral("11,15,400,1600,1,1"));
        QCOMPARE(platform::settings::get("MZorPlus-COM1", "Graphing Settings", "A-CHANNEL2"),
                 QStringLiteral("14,0,3400,4600,1,1"));
        QCOMPARE(w->gate().depth(), Integer(0));

        // Ctrl, Alt and Shift with the right button: the technician
        // password, asked with the graphing gate closed.
        QString asked;
        bool gate_closed = false;
        QTimer::singleShot(100, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                asked = box->windowTitle();
                gate_closed = !w->gate().is_open();
                box->close();
            }
        });
        QTest::mouseClick(w->lb_data[2], Qt::RightButton,
                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(asked, QStringLiteral("Enter Password"));
        QVERIFY(gate_closed);
        QCOMPARE(w->gate().depth(), Integer(0));
    }

    void without_a_graph_file() {
        // A folder where the graph file should be: it cannot be opened.
        const QString path = data_dir + QStringLiteral("/zorgraphfile-COM1.dat");
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        ScriptedPrompter p;
        p.message_answers = {platform::MsgAnswer::Cancel};
        load_graph();
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(w->graph_file_number(), Integer(0));
        // Drawing goes on live; rows and replays are skipped.
        QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
        poll_for(400);
        QVERIFY(w->points_plotted() > 20);
        const QImage live = w->pic->image();
        QVERIFY(pixels_of(live, back()) < live.width() * live.height() - 100);
        w->replay_graph_file();
        QCOMPARE(w->pic->image(), live);
        QCOMPARE(w->graph_file_number(), Integer(0));
        QCOMPARE(w->gate().depth(), Integer(0));
        QDir().rmdir(path);
    }
};

VRK_TEST_CLASS(TestMainGraph)
#include "tst_main_graph.moc"

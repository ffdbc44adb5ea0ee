// The main window's layout offscreen, against a simulated instrument: the
// minimum size, rows of displayed and hidden channels, the graph and its
// limit boxes on the time axis and in X-Y mode, and pictures at two sizes
// and with a channel hidden.
#include "tests/mainwin/main_fixture.h"

#include "common/layout.h"
#include "mainwin/lamp.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using layout::height;
using layout::left;
using layout::top;
using layout::width;

namespace {

double bottom(const QWidget* w) {
    return top(w) + height(w);
}
double right(const QWidget* w) {
    return left(w) + width(w);
}
// Placements round down to whole twips.
double centre_x(const QWidget* w) {
    return left(w) + width(w) / 2;
}
double centre_y(const QWidget* w) {
    return top(w) + height(w) / 2;
}
#define COMPARE_NEAR(a, b) QVERIFY2(std::abs((a) - (b)) <= 1, #a " and " #b)

// The pairs of visible controls of the window whose pixels overlap, as
// "a / b". The tick marks are drawn around the graph, under it: no control.
QStringList overlapping_controls(const QWidget* client) {
    std::vector<const QWidget*> shown;
    for (const QObject* o : client->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (c && c->isVisibleTo(client) && !c->objectName().isEmpty()) shown.push_back(c);
    }
    QStringList pairs;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                pairs << shown[i]->objectName() + QStringLiteral(" / ") + shown[j]->objectName();
    return pairs;
}

} // namespace

class TestMainLayout : public QObject, public vrk::test::MainFixture {
    Q_OBJECT

    // Loaded and laid out at an inner size in pixels.
    void load_at(int w_px, int h_px) {
        load();
        // The menu bar stands above the inner area.
        w->resize(w_px, h_px + w->contentsMargins().top());
        w->layout_main_window();
    }
    void relayout_with(const std::function<void(mainwin::ViewState&)>& change) {
        change(w->view());
        w->layout_main_window();
    }
    void save_picture(const QString& name) {
        w->show();
        QTRY_VERIFY(w->isVisible());
        // A few passes so that the values and lamps are live.
        if (w->loop_started())
            w->set_graphing_gate(mainwin::GraphingGate::kOpen);
        else
            w->first_tick();
        QTest::qWait(400);
        w->set_graphing_gate(mainwin::GraphingGate::kClose);
        QTRY_COMPARE(w->next_slice_delay(), -1);
        w->grab().save(vrk::test::output_dir() + u'/' + name);
        w->hide();
    }

private slots:
    void init() { set_up(); }
    void cleanup() { tear_down(); }

    void minimum_size_is_the_windows_minimum() {
        load_at(900, 600);
        // 10 key widths (the key is 975 x 315 twips) by the height at which
        // the six limit boxes fit beside the graph, more than 15 key heights.
        QCOMPARE(height(w->btn_key[0]), 315.0);
        QCOMPARE(width(w->btn_key[0]), 975.0);
        const QSize minimum(650, platform::twips::to_pixels_y(w->height_for_limit_boxes()));
        QVERIFY(minimum.height() > 315);
        QCOMPARE(w->minimumSize(), minimum);
        w->resize(300, 200);
        QCOMPARE(w->size(), minimum);
        w->layout_main_window();
        // There the upper limit boxes end before the lower ones begin.
        QVERIFY(bottom(w->txt_graph_limits[2]) <= top(w->txt_graph_limits[3]));
        QCOMPARE(top(w->txt_graph_limits[0]), top(w->pic));
        QCOMPARE(bottom(w->txt_graph_limits[5]), bottom(w->pic));

        // A window smaller than that (the minimum not yet set) grows back,
        // and only a following pass places the controls.
        w->setMinimumSize(0, 0);
        w->resize(300, 200);
        layout::set_left(w->cb_test, 3000);
        w->layout_main_window();
        QCOMPARE(w->size(), minimum);
        QCOMPARE(w->minimumSize(), minimum);
        QCOMPARE(left(w->cb_test), 3000.0);
        w->layout_main_window();
        QCOMPARE(left(w->cb_test), 60.0);
        QVERIFY(!w->layout_busy());
    }

    void channel_rows_and_keys() {
        load_at(1000, 700);
        const double g = 60, sw = layout::scale_width(w.get()), sh = layout::scale_height(w.get());
        QCOMPARE(sw, 15000.0);
        QCOMPARE(sh, 10500.0);
        QLabel* title = w->lb_data_title[0];
        QLabel* value = w->lb_data[0];
        QLabel* unit = w->lb_data_unit[0];
        // Heights 8 % of the window, widths 10 % and 20 % (at most ten heights).
        QCOMPARE(height(title), 840.0);
        QCOMPARE(width(title), 1500.0);
        QCOMPARE(width(value), 3000.0);
        QCOMPARE(title->font().pointSize(), 32); // 10500 x 0.003 = 31.5, to even
        QCOMPARE(value->font().pointSize(), 32);
        QCOMPARE(title->font().family(), QStringLiteral("Arial"));
        QVERIFY(value->font().bold());
        // The first row is centred without its lamps and gaps, one gap down,
        // but clear of the saving controls.
        QCOMPARE(top(title), g);
        QCOMPARE(left(title),
                 std::max((sw - (1500 + 3000 + 3000)) / 2, right(w->cb_halt_saving) + g));
        QCOMPARE(left(title), 4005.0);
        QCOMPARE(left(value), right(title) + g);
        mainwin::Lamp* lamp = w->sh_stat[0];
        // A third of the title's height, in whole pixels: 840 / 3 is 18.7 pixels.
        QCOMPARE(height(lamp), 270.0);
        QCOMPARE(width(lamp), 270.0);
        QCOMPARE(left(lamp), right(value) + g);
        QCOMPARE(top(w->sh_stat[1]), bottom(lamp));
        QCOMPARE(top(w->sh_stat[2]), bottom(w->sh_stat[1]));
        QCOMPARE(left(unit), right(lamp) + g);
        QCOMPARE(top(w->lb_data_title[1]), bottom(title) + g);
        QCOMPARE(left(w->lb_data_title[2]), left(title));
        // The data kind list under the last value, the points under it.
        QCOMPARE(top(w->cmb_displayed_type), bottom(w->lb_data[2]) + g);
        COMPARE_NEAR(centre_x(w->cmb_displayed_type), centre_x(w->lb_data[2]));
        QCOMPARE(top(w->lb_points_plotted), bottom(w->cmb_displayed_type) + g);

        // Keys in two columns under the test box, the saver under them.
        QCOMPARE(top(w->cb_test), g);
        QCOMPARE(left(w->cb_test), g);
        QCOMPARE(width(w->cb_test), 975.0);
        QCOMPARE(top(w->btn_key[2]), top(w->cb_test) + 3 * (315 + g));
        QCOMPARE(left(w->btn_key[3]), right(w->cb_test) + g);
        QCOMPARE(top(w->btn_save), bottom(w->btn_key[5]) + g);
        QCOMPARE(w->btn_key[4]->text(), QStringLiteral("+CAL"));
        // Logic I/O rows: inputs, matrix, outputs.
        QCOMPARE(top(w->lb_io[2]), bottom(w->btn_key[2]) + g);
        QCOMPARE(top(w->lb_io[0]), bottom(w->lb_io[1]) + g);
        QCOMPARE(w->lb_io[1]->text(), QStringLiteral("Matrix:"));
        QCOMPARE(left(w->pic_io[6]), right(w->lb_io[1]) + g);
        QCOMPARE(left(w->pic_io[7]), right(w->pic_io[6]) + g);
        COMPARE_NEAR(centre_y(w->pic_io[12]), centre_y(w->lb_io[2]));
        QCOMPARE(w->pic_io[13]->toolTip(), QStringLiteral("Logic Input 2 Status"));

        // The graph fills the rest: one gap from the right edge, above the
        // time labels and the comment box.
        QWidget* pic = w->pic;
        const double box = width(w->txt_graph_limits[0]);
        QCOMPARE(left(pic), 2 * g + box);
        QCOMPARE(right(pic), sw - g);
        QCOMPARE(top(pic),
                 std::round(g + std::max(bottom(w->lb_points_plotted), bottom(w->lb_io[0]))));
        COMPARE_NEAR(top(w->lb_x_axis), bottom(pic) + g);
        COMPARE_NEAR(bottom(w->lb_x_axis), top(w->txt_label));
        QCOMPARE(bottom(w->txt_label), sh - g);
        QCOMPARE(width(w->txt_label), sw - 2 * g);
        QCOMPARE(right(w->lb_time), right(pic));
        QCOMPARE(bottom(w->lb_time), top(pic) - g);
        QCOMPARE(right(w->txt_time), left(w->lb_time) - g);
        QCOMPARE(w->txt_time->text(), QStringLiteral("10"));
        QCOMPARE(right(w->cb_stop_graphing), sw - g);
        QCOMPARE(top(w->cb_no_erase), bottom(w->btn_clrscrn) + g);
        // Upper limit boxes down from the graph's top, lower ones up to its bottom.
        QCOMPARE(top(w->txt_graph_limits[1]), top(pic) + 360);
        QCOMPARE(bottom(w->txt_graph_limits[5]), bottom(pic));
        QCOMPARE(top(w->txt_graph_limits[3]), bottom(pic) - 3 * 360);
        QCOMPARE(w->txt_graph_limits[4]->text(), QStringLiteral("-10000"));
        QCOMPARE(right(w->lb_y_axis), left(pic) - g);
    }

    void hidden_channels() {
        load_at(1000, 700);
        const double g = 60;
        relayout_with([](mainwin::ViewState& v) { v.channels[0].display = false; });
        QVERIFY(!w->lb_data[0]->isVisibleTo(w.get()));
        QVERIFY(!w->sh_stat[2]->isVisibleTo(w.get()));
        QVERIFY(w->lb_data[1]->isVisibleTo(w.get()));
        // Channel 2 is the centred first row, channel 3 a gap below it.
        QLabel* title2 = w->lb_data_title[1];
        QCOMPARE(top(title2), g);
        QCOMPARE(left(title2),
                 std::max((layout::scale_width(w.get()) -
                           (width(title2) + width(w->lb_data[1]) + width(w->lb_data_unit[1]))) /
                              2,
                          right(w->cb_halt_saving) + g));
        QCOMPARE(top(w->lb_data_title[2]), bottom(title2) + g);
        QCOMPARE(top(w->cmb_displayed_type), bottom(w->lb_data[2]) + g);
        save_picture(QStringLiteral("main_window_channel_1_hidden.png"));

        // None displayed: no data kind list, the points just above the graph.
        relayout_with([](mainwin::ViewState& v) {
            for (auto& c : v.channels)
                c.display = false;
        });
        QVERIFY(!w->cmb_displayed_type->isVisibleTo(w.get()));
        QVERIFY(w->lb_points_plotted->isVisibleTo(w.get()));
        QCOMPARE(bottom(w->lb_points_plotted), top(w->pic) - g);
        COMPARE_NEAR(centre_x(w->lb_points_plotted), centre_x(w->pic));
    }

    void limit_boxes_in_x_y_mode() {
        load_at(1000, 700);
        relayout_with([](mainwin::ViewState& v) { v.x_axis_channel = 0; });
        QWidget* pic = w->pic;
        const double box = 360;
        // Channels 2 and 3 stack down from the top and up to the bottom.
        QCOMPARE(top(w->txt_graph_limits[1]), top(pic));
        QCOMPARE(top(w->txt_graph_limits[2]), top(pic) + box);
        QCOMPARE(top(w->txt_graph_limits[4]), bottom(pic) - 2 * box);
        QCOMPARE(bottom(w->txt_graph_limits[5]), bottom(pic));
        // The X channel's boxes sit under the graph's two ends.
        QCOMPARE(top(w->txt_graph_limits[0]), bottom(pic));
        QCOMPARE(right(w->txt_graph_limits[0]), right(pic));
        QCOMPARE(top(w->txt_graph_limits[3]), bottom(pic));
        QCOMPARE(left(w->txt_graph_limits[3]), left(pic));

        // Nothing plotted: no points readout and no boxes but the X channel's.
        relayout_with([](mainwin::ViewState& v) {
            for (auto& c : v.channels)
                c.plot = false;
        });
        QVERIFY(!w->lb_points_plotted->isVisibleTo(w.get()));
        for (int i : {1, 2, 4, 5})
            QVERIFY(!w->txt_graph_limits[size_t(i)]->isVisibleTo(w.get()));
        QVERIFY(w->txt_graph_limits[0]->isVisibleTo(w.get()));
        QVERIFY(w->txt_graph_limits[3]->isVisibleTo(w.get()));
        relayout_with([](mainwin::ViewState& v) { v.x_axis_channel = -1; });
        for (QLineEdit* b : w->txt_graph_limits)
            QVERIFY(!b->isVisibleTo(w.get()));
    }

    void values_fit_a_narrow_window() {
        // 15000 twips high asks for 45 points, more than 140 pixels of
        // value label can show: the font stays small enough to fit.
        load_at(700, 1000);
        QLabel* value = w->lb_data[0];
        // Narrower than a fifth of the window, so that the row fits between
        // the saving controls and the column at the top right.
        QVERIFY(width(value) < 2100.0);
        QVERIFY(left(w->lb_data_title[0]) >= right(w->cb_halt_saving) + 60);
        QVERIFY(right(w->lb_data_unit[0]) <= left(w->cb_stop_graphing) - 60);
        const int points = value->font().pointSize();
        QVERIFY2(points < 45 && points > 14, qPrintable(QString::number(points)));
        for (const char* text : {"Overload", "-8888888", "123456.5"})
            QVERIFY(platform::twips::text_width(value->font(), QString::fromLatin1(text)) <
                    width(value));
        QVERIFY(platform::twips::text_width(w->lb_data_title[0]->font(), QStringLiteral("CH3")) <
                width(w->lb_data_title[0]));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(w->lb_data_unit[size_t(n)]->font().pointSize(), points);
        save_picture(QStringLiteral("main_window_700x1000.png"));
    }

    void size_to_window_keeps_a_font_of_size_0() {
        load_at(1000, 700);
        QLabel* l = w->lb_points_plotted;
        const int points = l->font().pointSize();
        w->size_to_window(l, 0.5f, 0.01f, 0);
        QCOMPARE(l->font().pointSize(), points);
        QCOMPARE(height(l), 105.0);
        // Never wider than ten heights.
        QCOMPARE(width(l), 1050.0);
    }

    // From the smallest window up, on the time axis and against a channel,
    // with the saving controls shown.
    void nothing_overlaps_at_any_size() {
        load();
        // The instrument's limits beside the graph too.
        w->dispatch_task(mainwin::task::kEditFirst + 14);
        QVERIFY(w->view().show_limits);
        w->toggle_saving();
        QVERIFY(!w->cb_halt_saving->isHidden());
        const QSize sizes[] = {w->minimumSize(), QSize(850, 560), QSize(1000, 420),
                               QSize(1600, 1100)};
        QStringList found;
        for (const QSize& s : sizes) {
            w->resize(s.width(), s.height() + w->contentsMargins().top());
            // Each View task lays out again and shows the axis' labels.
            const struct {
                const char* view;
                std::vector<Long> tasks;
            } views[] = {
                {"time axis", {mainwin::task::kViewTime}},
                {"against CH2", {mainwin::task::kViewXChannel1 + 1}},
                {"no value shown",
                 {mainwin::task::kViewTime, mainwin::task::kViewDisplay1,
                  mainwin::task::kViewDisplay1 + 1, mainwin::task::kViewDisplay1 + 2}},
                {"values shown again",
                 {mainwin::task::kViewDisplay1, mainwin::task::kViewDisplay1 + 1,
                  mainwin::task::kViewDisplay1 + 2}},
                {"technician", {}},
            };
            for (const auto& v : views) {
                for (Long t : v.tasks)
                    w->dispatch_task(t);
                // The technician's "Don't erase" lengthens the column at the top right.
                if (v.tasks.empty()) {
                    vrk::test::set_tech_mode(QStringLiteral("b"));
                    w->apply_graph_colors();
                    w->layout_main_window();
                    QVERIFY(!w->cb_no_erase->isHidden());
                }
                const QStringList overlaps = overlapping_controls(w->client);
                if (!overlaps.isEmpty())
                    found << QStringLiteral("%1x%2, %3: ")
                                     .arg(s.width())
                                     .arg(s.height())
                                     .arg(QString::fromLatin1(v.view)) +
                                 overlaps.join(QStringLiteral(", "));
            }
            save_picture(
                QStringLiteral("main_window_saving_%1x%2.png").arg(s.width()).arg(s.height()));
            vrk::test::set_tech_mode(QStringLiteral("none"));
            w->apply_graph_colors();
        }
        for (const QString& f : found)
            qInfo("%s", qPrintable(f));
        QVERIFY(found.isEmpty());
    }

    void pictures_at_two_sizes() {
        load_at(1280, 1000);
        save_picture(QStringLiteral("main_window_1280x1000.png"));
        w->resize(700, 420);
        w->layout_main_window();
        save_picture(QStringLiteral("main_window_700x420.png"));
    }
};

VRK_TEST_CLASS(TestMainLayout)
#include "tst_main_layout.moc"

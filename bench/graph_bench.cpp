// The main window's graph with a screen of 3 channels x 36,000 points in
// its graph file (10 seconds per screen, a sample every 2 ticks): how long
// a full repaint of the graph takes (it only copies the picture) and how
// long a replay from the graph file takes (read, parse and draw every
// point), each the median of several runs, in milliseconds.
#include "bench/bench_support.h"
#include "bench/main_window_bench.h"
#include "common/tolz_files.h"
#include "link/link_ui.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/graph_picture.h"
#include "platform/clock.h"
#include "sim/simulator_thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPoints = 36000;
constexpr int kRuns = 7;

double median_ms(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bench::Environment env;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();

    sim::SimulatorThread sim;
    bench::prepare_main_window(sim.line_path(), env.tmp.path());

    frm_mzorplus form;
    form.form_load();
    // The graph alone: no poll cycle runs.
    form.tmr_graphing->stop();
    form.set_graphing_gate(mainwin::GraphingGate::kClose);
    form.resize(1280, 1024);
    form.show();
    platform::clock::sleep_with_events(200);
    for (Long code = form.next_task(); code != mainwin::task::kNone; code = form.next_task())
        form.dispatch_task(code);
    QCoreApplication::processEvents();

    // A sweep's worth of points in the file, as the plotting step writes them.
    const Integer file = form.graph_file_number();
    if (file == 0) {
        std::fprintf(stderr, "no graph file\n");
        return 1;
    }
    for (int i = 0; i < kPoints; ++i) {
        const double t = i / double(kPoints);
        const QString row = QString::number(qint64(i) * 2) + u',' +
                            QString::number(8000 * std::sin(6.283 * 3 * t), 'f', 1) + u',' +
                            QString::number(6000 * std::cos(6.283 * 5 * t), 'f', 1) + u',' +
                            QString::number(9000 * (2 * t - 1), 'f', 1);
        tolz::print_text(file, row, true);
    }

    const double replay = median_ms([&] { form.replay_graph_file(); });
    const double repaint = median_ms([&] { form.pic->repaint(); });
    std::printf("points %d\n", kPoints * 3);
    std::printf("graph_pixels %dx%d\n", form.pic->columns(), form.pic->rows());
    std::printf("repaint_ms %.2f\n", repaint);
    std::printf("replay_ms %.2f\n", replay);
    return 0;
}

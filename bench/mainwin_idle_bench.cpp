// The CPU the main window's loop spends: the window started against the
// simulator (in a thread of its own, not counted), its loop running, first
// with the graphing gate closed (nothing happens) and then with it open
// (polling an instrument that answers at once, as fast as it can), 10 s
// each (or the seconds given as the first argument).
#include "bench/bench_support.h"
#include "bench/main_window_bench.h"
#include "link/link_ui.h"
#include "mainwin/frm_mzorplus.h"
#include "platform/clock.h"
#include "sim/simulator_thread.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The share of one core the main thread used while the event loop ran for
// the given time.
double cpu_pct_over(int seconds) {
    const double start = bench::thread_cpu_ms();
    platform::clock::sleep_with_events(seconds * 1000);
    return 100.0 * (bench::thread_cpu_ms() - start) / (seconds * 1000.0);
}

} // namespace

int main(int argc, char** argv) {
    bench::Environment env;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    sim::SimulatorThread sim;
    bench::prepare_main_window(sim.line_path(), env.tmp.path());

    frm_mzorplus form;
    form.form_load();
    form.show();
    platform::clock::sleep_with_events(500);
    if (!form.loop_started()) {
        std::fprintf(stderr, "the main loop did not start\n");
        return 1;
    }
    form.set_graphing_gate(mainwin::GraphingGate::kClose);
    platform::clock::sleep_with_events(100);
    std::printf("cpu_pct_gate_closed %.2f\n", cpu_pct_over(seconds));
    form.set_graphing_gate(mainwin::GraphingGate::kOpen);
    std::printf("cpu_pct_gate_open %.2f\n", cpu_pct_over(seconds));
    return 0;
}

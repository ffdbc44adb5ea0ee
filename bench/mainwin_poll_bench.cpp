// The main window polling zorsim (a process of its own) paced at 115200
// baud, for 20 s or the seconds given as the first argument: the polls a
// second as a ratio to what the line can carry for the exchanges the passes
// make (every character of every command and reply, both ways, at ten bits
// a character), and the share of one core this process used meanwhile.
#include "bench/bench_support.h"
#include "bench/main_window_bench.h"
#include "common/tolz_time.h"
#include "link/link_ui.h"
#include "mainwin/frm_mzorplus.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBaud = 115200;

// The characters on the wire, counted from the link's trace: every frame
// sent ("SENT " ID, command; then LF) and every reply received ("GOT " and
// the text in quotes, CR and LF written as "\r" and "\n"). Also the mean
// time from a frame sent to its reply, and from a reply to the next frame
// (what the program itself takes between two exchanges).
struct WireCount {
    long long chars = 0;
    long long polls = 0;
    QElapsedTimer clock;
    double last_sent = -1, last_got = -1, exchange_sum = 0, turnaround_sum = 0;
    long long exchanges = 0, turnarounds = 0;

    void take(const QString& line) {
        const double now = clock.nsecsElapsed() / 1e6;
        if (line.startsWith(QLatin1String("SENT "))) {
            chars += line.size() - 5 + 1;
            if (line.mid(6) == QLatin1String("EC0")) ++polls;
            if (last_got >= 0) {
                turnaround_sum += now - last_got;
                ++turnarounds;
            }
            last_sent = now;
        } else if (line.startsWith(QLatin1String("GOT \"")) && line.endsWith(u'"')) {
            const QString text = line.mid(5, line.size() - 6);
            chars +=
                text.size() - text.count(QLatin1String("\\r")) - text.count(QLatin1String("\\n"));
            if (last_sent >= 0) {
                exchange_sum += now - last_sent;
                ++exchanges;
            }
            last_got = now;
        }
    }
    double exchange_ms() const { return exchanges ? exchange_sum / exchanges : 0; }
    double turnaround_ms() const { return turnarounds ? turnaround_sum / turnarounds : 0; }
};

} // namespace

int main(int argc, char** argv) {
    bench::Environment env;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    const QString zorsim =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/zorsim");
    if (!QFileInfo(zorsim).isExecutable()) {
        std::fprintf(stderr, "no zorsim at %s\n", qPrintable(zorsim));
        return 1;
    }
    const QString line = env.tmp.path() + QStringLiteral("/com1");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(zorsim,
              {QStringLiteral("--baud"), QString::number(kBaud), QStringLiteral("--link"), line});
    if (!sim.waitForReadyRead(5000) || !QFileInfo::exists(line)) {
        std::fprintf(stderr, "zorsim did not start\n");
        return 1;
    }
    bench::prepare_main_window(line, env.tmp.path());

    int status = 0;
    {
        frm_mzorplus form;
        form.form_load();
        form.resize(1280, 900);
        form.show();
        platform::clock::sleep_with_events(1000);
        if (!form.loop_started()) {
            std::fprintf(stderr, "the main loop did not start\n");
            status = 1;
        } else {
            WireCount wire;
            wire.clock.start();
            tolz::set_trace_sink([&](const QString& t, bool) { wire.take(t); });
            const uint64_t passes = form.pass_count();
            const double cpu = bench::process_cpu_ms();
            QElapsedTimer t;
            t.start();
            platform::clock::sleep_with_events(seconds * 1000);
            const double elapsed_s = t.elapsed() / 1000.0;
            const double cpu_pct = 100.0 * (bench::process_cpu_ms() - cpu) / (elapsed_s * 1000.0);
            tolz::set_trace_sink({});
            form.set_graphing_gate(mainwin::GraphingGate::kClose);
            const double polls_per_s = wire.polls / elapsed_s;
            const double chars_per_pass = wire.polls ? double(wire.chars) / wire.polls : 0;
            const double limit = chars_per_pass > 0 ? kBaud / 10.0 / chars_per_pass : 0;
            std::printf("passes %llu in %.1f s, %.1f polls/s, %.1f characters a pass, "
                        "line limit %.1f polls/s\n",
                        static_cast<unsigned long long>(form.pass_count() - passes), elapsed_s,
                        polls_per_s, chars_per_pass, limit);
            std::printf("ratio %.3f\n", limit > 0 ? polls_per_s / limit : 0.0);
            std::printf("cpu_pct %.2f\n", cpu_pct);
            std::printf("exchange_ms %.3f\n", wire.exchange_ms());
            std::printf("turnaround_ms %.3f\n", wire.turnaround_ms());
        }
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}

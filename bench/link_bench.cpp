// Figures of the serial link against the simulator over a pseudo-terminal:
// exchanges per second for a poll ("EC0", a reply of about 40 characters)
// against an instantly answering instrument; the same paced at 115200 baud,
// as a ratio to what the line can carry; and the CPU the program spends
// while it waits 2 s on a silent instrument.
#include "bench/bench_support.h"
#include "link/rs232.h"
#include "platform/serial_port.h"
#include "sim/simulator_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

namespace {
const QByteArray kReply = "  123456789 +1234.567 -0012.345 +00001.25"; // 41 characters

double exchanges_per_second(int seconds) {
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < seconds * 1000) {
        if (rs232::transact("EC0", 1000) != QString::fromLatin1(kReply))
            std::fprintf(stderr, "unexpected reply\n");
        ++n;
    }
    return n * 1000.0 / t.elapsed();
}
} // namespace

int main(int argc, char** argv) {
    bench::Environment env;
    QCoreApplication app(argc, argv);

    sim::SimulatorThread sim;
    sim.call([&](sim::Simulator& s) {
        s.instrument().on("EC", [](sim::Instrument&, const sim::Command&) {
            return sim::Reply::text_of(kReply);
        });
    });
    qputenv("VRK_COM1", sim.line_path().toLocal8Bit());
    platform::SerialPort port;
    port.set_comm_port(1);
    rs232::attach_port(&port, "A");
    const QString err = rs232::open_port(port, "115200,n,8,1");
    if (!err.isEmpty()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(err));
        return 1;
    }

    const double instant = exchanges_per_second(3);
    std::printf("instant instrument: %.0f exchanges/s\n", instant);

    sim.call([](sim::Simulator& s) { s.set_pacing_baud(115200); });
    const double paced = exchanges_per_second(3);
    const double chars = 5 + kReply.size() + 1; // "AEC0" LF, the reply and its CR
    const double limit = 115200.0 / 10 / chars;
    std::printf("paced at 115200 baud: %.1f exchanges/s, line limit %.1f, ratio %.3f\n", paced,
                limit, paced / limit);

    sim.call([](sim::Simulator& s) { s.add_fault(sim::Fault::silence("VR", 1)); });
    const double before = bench::thread_cpu_ms();
    QElapsedTimer t;
    t.start();
    rs232::send_and_wait("VR", 2000);
    const double used = bench::thread_cpu_ms() - before;
    std::printf("silent wait: %.0f ms, CPU %.2f ms (%.3f%% of a core)\n", double(t.elapsed()), used,
                100.0 * used / t.elapsed());
    rs232::close_port(port);
    return 0;
}

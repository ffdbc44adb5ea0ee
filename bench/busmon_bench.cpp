// The bus monitor polling 8 simulated instruments on one RS-485 line paced
// at 115200 baud both ways, for 20 s: poll rounds per second as a ratio to
// what the line can carry for the exchanges of a round (the characters of
// every command and reply, both directions sharing the line), and the CPU
// the monitor's thread uses meanwhile.
#include "busmon/frm_demobuszor.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "link/link_ui.h"
#include "link/szor.h"
#include "platform/env.h"
#include "sim/simulator_thread.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kBaud = 115200;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 20000;
const QString kIds = QStringLiteral("ABCDEFGH");

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", tmp.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    platform::app::set_command_line(QStringLiteral("-nologo"));

    sim::SimulatorThread sim;
    if (!sim.is_open()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.error()));
        return 1;
    }
    sim.call([](sim::Simulator& s) {
        s.instrument().set_id(kIds[0].toLatin1());
        for (qsizetype i = 1; i < kIds.size(); ++i)
            s.add_instrument(kIds[i].toLatin1());
        s.set_pacing_baud(kBaud);
    });
    qputenv("VRK_COM1", sim.line_path().toLocal8Bit());
    szor::set_comm_port(1);
    szor::set_comm_baud(QString::number(kBaud));
    szor::set_comm_parity_bits(QStringLiteral("n,8"));
    szor::set_comm_id(kIds.left(1));
    tolz::save_setting(names::kMZorPlus, QStringLiteral("buszor-Demo"), QStringLiteral("ID String"),
                       kIds);
    // Every channel graphed, so the cycle draws as much as it can.
    for (const QChar id : kIds)
        for (int c = 1; c <= 3; ++c)
            tolz::save_setting(
                names::kMZorPlus, QStringLiteral("buszor-Demo"),
                QString(id) + QStringLiteral("-CHANNEL-") + QString::number(c),
                QStringLiteral("%1,0,10000,True,1").arg(1 + (c * 3 + id.unicode()) % 15));

    frm_demobuszor w;
    w.form_load();
    w.resize(1280, 1000);
    w.show();

    double t0 = 0, t1 = 0, cpu0 = 0, cpu1 = 0, pcpu0 = 0, pcpu1 = 0;
    QTimer::singleShot(kWarmUpMs, &w, [&] {
        t0 = sim::now_ms();
        cpu0 = thread_cpu_ms();
        pcpu0 = process_cpu_ms();
    });
    QTimer::singleShot(kWarmUpMs + kMeasureMs, &w, [&] {
        t1 = sim::now_ms();
        cpu1 = thread_cpu_ms();
        pcpu1 = process_cpu_ms();
        w.close(); // the loop ends after the cycle it is in
    });
    // The first tick starts the loop; it returns when the window has closed.
    w.tmr_data_Timer();

    const QList<sim::LogEntry> log = sim.simulator().log();
    // Rounds and characters on the line within the measured time, from the
    // simulator's log: a round is one "DC0" to the first instrument.
    long rounds = 0;
    double chars = 0;
    const QByteArray round_mark = kIds.left(1).toLatin1() + "DC0";
    for (const sim::LogEntry& e : log) {
        if (e.ms < t0 || e.ms > t1) continue;
        if (e.dir == sim::LogEntry::Dir::Event) continue;
        chars += e.bytes.size();
        if (e.dir == sim::LogEntry::Dir::Received && e.bytes.startsWith(round_mark)) ++rounds;
    }
    // Where the line stood idle: from a reply's end to the next command's
    // start, and from a command's end to its reply's end beyond the reply's
    // own characters.
    const double char_ms = 10000.0 / kBaud;
    double idle_before_command = 0, idle_in_reply = 0;
    int commands = 0, replies = 0;
    for (qsizetype i = 1; i < log.size(); ++i) {
        const sim::LogEntry& a = log[i - 1];
        const sim::LogEntry& b = log[i];
        if (b.ms < t0 || b.ms > t1) continue;
        const double idle = b.ms - a.ms - b.bytes.size() * char_ms;
        if (a.dir == sim::LogEntry::Dir::Sent && b.dir == sim::LogEntry::Dir::Received) {
            idle_before_command += idle;
            ++commands;
        } else if (a.dir == sim::LogEntry::Dir::Received && b.dir == sim::LogEntry::Dir::Sent) {
            idle_in_reply += idle;
            ++replies;
        }
    }
    const double seconds = (t1 - t0) / 1000.0;
    const double per_round = rounds > 0 ? chars / rounds : 0;
    const double line_chars_per_s = kBaud / 10.0;
    const double limit = per_round > 0 ? line_chars_per_s / per_round : 0;
    const double rate = rounds / seconds;
    std::printf("instruments %d, %.1f s measured\n", int(kIds.size()), seconds);
    std::printf("rounds %ld, %.1f characters a round, %.2f rounds/s, line limit %.2f rounds/s\n",
                rounds, per_round, rate, limit);
    std::printf("line idle: %.3f ms before a command, %.3f ms before a reply's end\n",
                commands ? idle_before_command / commands : 0,
                replies ? idle_in_reply / replies : 0);
    std::printf("ratio %.3f\n", limit > 0 ? rate / limit : 0);
    std::printf("cpu_pct %.2f\n", 100.0 * (cpu1 - cpu0) / (t1 - t0));
    std::printf("process cpu (simulator thread included): %.2f%%\n",
                100.0 * (pcpu1 - pcpu0) / (t1 - t0));
    return 0;
}

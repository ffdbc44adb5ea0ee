// Figures of the data logger: a capture of the simulator streaming time
// stamp and both channels at 115200 baud (60 s unless the first argument
// says otherwise), as characters saved over stream characters sent (1.000
// when nothing is lost), the CPU the logger's thread spends meanwhile, and
// the line's use (stream characters over what 115200 baud carries; above 1
// the line model would be wrong); then the conversion of a 50 MB capture in
// MB per second.
//
//   logger_bench [seconds] [megabytes]
#include "common/tolz_settings.h"
#include "link/link_ui.h"
#include "link/szor.h"
#include "platform/prompter.h"
#include "sim/simulator_thread.h"
#include "utilities/savedata/convert.h"
#include "utilities/savedata/frm_savedatazorplus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kBaud = 115200;

// Counts the calling thread alone, so the simulator's thread stays out of the figure. Only the
// difference between two calls on the same thread means anything.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Answers every box of the logger with its first button.
class Answers : public platform::Prompter {
public:
    // Returning at once keeps a box from holding up an unattended run. The text goes to stderr,
    // which leaves stdout to the figures.
    platform::MsgAnswer message_box(const platform::MessageRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return platform::MsgAnswer::Ok;
    }
    std::optional<int> gmb(const platform::GmbRequest& r) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        return 0;
    }
    std::optional<QString> file_dialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> input_box(const platform::InputBoxRequest&) override {
        return std::nullopt;
    }
};

// A capture of about `bytes` characters in the stream's own format.
QByteArray synthetic_capture(qint64 bytes) {
    QByteArray out;
    // The size is tested before a row is added, so the result overshoots by at most one row. A row
    // is at most 8 + 1 + 7 + 1 + 7 + 2 = 26 characters, within the 64 spare bytes, so the buffer
    // need not grow.
    out.reserve(bytes + 64);
    // A fixed seed gives the same capture on every run, so conversion times can be compared.
    QRandomGenerator rng(28);
    quint32 ticks = 0;
    while (out.size() < bytes) {
        // Stamps rise by a constant 18 and are written in hex: the first rows begin "12,", "24,",
        // "36,".
        ticks += 18;
        out += QByteArray::number(ticks, 16).toUpper() + ',' +
               QByteArray::number(0x3E80000u + rng.bounded(0x800000u), 16).toUpper() + ',' +
               QByteArray::number(0xF424000u + rng.bounded(0x800000u), 16).toUpper() + "\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when the application object is built, so this has to come
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    link_ui::install();
    // atoi gives 0 for text that is no number, and the lower bound turns 0 and negative values
    // into 1.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const qint64 megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : 50;

    Answers answers;
    platform::set_prompter(&answers);
    sim::SimulatorThread sim;
    sim.call([](sim::Simulator& s) { s.set_pacing_baud(sim::kLineBaud); });
    // The port's path, its settings and the choice of columns all have to be in place before the
    // logger's window is built and run.
    qputenv("VRK_COM1", sim.line_path().toLocal8Bit());
    szor::set_comm_port(1);
    szor::set_comm_baud(QStringLiteral("115200"));
    const QString data = tmp.path() + "/data";
    QDir().mkpath(data);
    tolz::save_setting("MZorPlus", "Directories", "Data Directory", data);
    for (const char* key : {"TIME", "CHN1", "CHN2"})
        tolz::save_setting("MZorPlus", "Savedata", key, "1");

    frm_savedatazorplus form;
    double cpu_start = 0, cpu_used = 0;
    QElapsedTimer wall;
    double wall_ms = 0;
    QTimer watch;
    watch.setInterval(50);
    // Runs on the logger's own event loop, every 50 ms. The first tick that finds a capture going
    // starts both clocks, which keeps start-up out of the CPU figure. A later tick ends the run,
    // up to about 50 ms or more late, so the rates divide by the measured wall_ms and not by the
    // seconds asked for.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!form.capturing()) return;
        if (!wall.isValid()) {
            wall.start();
            cpu_start = thread_cpu_ms();
            return;
        }
        if (wall.elapsed() >= seconds * 1000) {
            cpu_used = thread_cpu_ms() - cpu_start;
            wall_ms = double(wall.elapsed());
            // Stopped before the click so that no further tick can press the button again while
            // the window is closing.
            watch.stop();
            form.btn_exit->click();
        }
    });
    watch.start();
    // Should the logger end before the time is up, wall_ms stays 0 and the CPU and line figures
    // print as 0.
    if (form.run() != 0) std::fprintf(stderr, "the logger ended with an error\n");
    platform::set_prompter(nullptr);

    qint64 stream_chars = 0;
    // Stream rows are told from other traffic by their ending: LF with no CR anywhere in the
    // piece. A reply that ends in CR is not counted.
    for (const QByteArray& piece : sim.simulator().sent())
        if (piece.endsWith('\n') && !piece.contains('\r')) stream_chars += piece.size();
    std::printf("capture of %d s at 115200 baud: %lld characters sent, %lld saved\n", seconds,
                static_cast<long long>(stream_chars), static_cast<long long>(form.chars_saved()));
    std::printf("saved_ratio %.3f\n", stream_chars ? double(form.chars_saved()) / stream_chars : 0);
    std::printf("cpu_pct %.2f\n", wall_ms > 0 ? 100.0 * cpu_used / wall_ms : 0);
    // At ten bits a character the line carries 115200 / 10 = 11520 characters a second, so 60 s
    // has room for 691200.
    std::printf("line_ratio %.3f\n",
                wall_ms > 0 ? stream_chars / (wall_ms / 1000 * kBaud / 10) : 0);

    const QString big = tmp.path() + "/sda9999.dat";
    {
        // The inner scope closes the file, which flushes it, before its size is read and the
        // conversion opens it.
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(synthetic_capture(megabytes * 1000 * 1000));
    }
    const qint64 size = QFileInfo(big).size();
    QElapsedTimer t;
    t.start();
    const savedata::ConversionResult r = savedata::convert_stream_file(
        big, {true, true, true}, savedata::channel_scale(10000), savedata::channel_scale(10000));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("conversion of %.1f MB: %lld samples, %lld bad lines, %.0f ms\n", size / 1e6,
                static_cast<long long>(r.samples), static_cast<long long>(r.bad_lines), ms);
    // Decimal megabytes of input, as in the size asked for: 50 MB in 2000 ms gives 25.0.
    std::printf("convert_mb_s %.1f\n", size / 1e6 / (ms / 1000));
    return 0;
}

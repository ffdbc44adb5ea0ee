// zorsim: the instrument simulator as a program. It serves one line on a
// pseudo-terminal, prints the path of that line on stdout and runs until it
// is killed.
#include "sim/config_file.h"
#include "sim/simulator.h"
#include "sim/traffic_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Carries signal numbers from the handler to the event loop: [0] is read there, [1] is written by
// on_signal().
int signal_pipe[2] = {-1, -1};

// Does nothing but write(), which is async-signal-safe; dumping files or changing faults here
// could interrupt the program halfway through an allocation. The result is ignored on purpose:
// when the pipe is full, the byte is dropped.
void on_signal(int sig) {
    const char c = char(sig);
    [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &c, 1);
}

// "X=path" names instrument X; a plain path names the first instrument.
struct Target {
    char id = 0;
    QString path;
};

Target parse_target(const QString& arg) {
    // "B=state.cfg" gives instrument B and "state.cfg". "B=" is too short and stays a plain path;
    // a file whose own name starts with "B=" can be given as "./B=...".
    if (arg.size() > 2 && arg[1] == QLatin1Char('=') && arg[0].isLetter())
        return {arg[0].toLatin1(), arg.mid(2)};
    return {0, arg};
}

// The program serves for days: of its log in memory only the newest entries
// stay (--log writes them all to a file).
constexpr qsizetype kKeptLogEntries = 1000;

// Returns the exit status, so that main() can report and leave in one statement.
int fail(const QString& text) {
    std::fprintf(stderr, "zorsim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

// Sets everything up in an order that matters: options are checked and the instruments configured
// before the line opens, so the first frame from the host meets the finished state. The signal
// handlers are in place before the path is printed. From then on all work, signals included,
// happens in the event loop of this one thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated Model Zor+ instruments on a pseudo-terminal.\n"
        "Prints the pseudo-terminal's path on stdout and serves it until killed.\n"
        "Frames: optional ID letter (or \"*\"), command, LF or CR; replies end in CR,\n"
        "or LF while bit 0x4000 of \"SS\" is set. SIGTERM/SIGINT dump (see --dump)\n"
        "and end; SIGUSR1 dumps and goes on; SIGUSR2 switches the --silence-switch\n"
        "instrument silent and back.\n"
        "--log writes one line an event as it happens: milliseconds since the start,\n"
        "the instrument's ID (\"-\" for none), the direction (\"recv\" a frame, \"reply\",\n"
        "\"stream\" a stream line, \"event\" a hang-up or reopen) and the bytes, with\n"
        "\\\\ for a backslash, \\r \\n \\t for CR, LF, TAB and \\xHH for other control\n"
        "and non-ASCII bytes."));
    p.addHelpOption();
    QCommandLineOption o_id(QStringLiteral("id"),
                            QStringLiteral("ID letters of the instruments on the line, in "
                                           "line order (default A)."),
                            QStringLiteral("letters"), QStringLiteral("A"));
    QCommandLineOption o_load(QStringLiteral("load"),
                              QStringLiteral("Load a configuration file at start, into the "
                                             "first instrument or, as X=file, into instrument "
                                             "X. Repeatable."),
                              QStringLiteral("[X=]file"));
    QCommandLineOption o_dump(QStringLiteral("dump"),
                              QStringLiteral("Write the state of the first instrument (or of X) "
                                             "as a configuration file on SIGTERM, SIGINT and "
                                             "SIGUSR1. Repeatable."),
                              QStringLiteral("[X=]file"));
    QCommandLineOption o_trims(QStringLiteral("trims"),
                               QStringLiteral("Dumps include the analog output trims."));
    QCommandLineOption o_baud(QStringLiteral("baud"),
                              QStringLiteral("Pace outgoing bytes at this baud rate, or at the "
                                             "rate the port is set to with \"line\" (default: "
                                             "no pacing)."),
                              QStringLiteral("rate|line"));
    QCommandLineOption o_delay(QStringLiteral("delay"),
                               QStringLiteral("Response delay in milliseconds (default 0)."),
                               QStringLiteral("ms"));
    QCommandLineOption o_version(QStringLiteral("version-reply"),
                                 QStringLiteral("Reply to \"VR\" (default \"Model 1200+ v1.32\")."),
                                 QStringLiteral("text"));
    QCommandLineOption o_types(QStringLiteral("types"),
                               QStringLiteral("Module codes of channels 1 to 3, e.g. "
                                              "DCSB,ACUA,NONE (default DCSB,ACUA,CALC)."),
                               QStringLiteral("t1,t2,t3"));
    QCommandLineOption o_link(QStringLiteral("link"),
                              QStringLiteral("Also serve the line under this symbolic link."),
                              QStringLiteral("path"));
    QCommandLineOption o_switch(QStringLiteral("silence-switch"),
                                QStringLiteral("SIGUSR2 makes instrument X fall silent, the "
                                               "next SIGUSR2 brings it back."),
                                QStringLiteral("X"));
    QCommandLineOption o_log(QStringLiteral("log"),
                             QStringLiteral("Write every frame received, reply sent, stream line "
                                            "and event to this file as it happens (emptied at "
                                            "start)."),
                             QStringLiteral("file"));
    p.addOptions({o_id, o_load, o_dump, o_trims, o_baud, o_delay, o_version, o_types, o_link,
                  o_switch, o_log});
    // Ends the program itself for --help and for unknown options.
    p.process(app);
    const double start_ms = sim::now_ms();

    sim::TrafficLog traffic; // outlives the simulator, which writes to it
    sim::Simulator s;
    s.set_log_limit(kKeptLogEntries);
    if (p.isSet(o_log)) {
        QString error;
        if (!traffic.open(p.value(o_log), &error)) return fail(error);
        bool told = false;
        traffic.attach(s, start_ms);
        // A log file that fails later does not stop the simulator, unlike one that cannot be
        // opened. `told` is captured by value and the lambda is mutable, so the flag lives on in
        // the connection and the message appears once.
        QObject::connect(&s, &sim::Simulator::logged, &s, [&traffic, told]() mutable {
            if (told || traffic.error().isEmpty()) return;
            told = true;
            std::fprintf(stderr, "zorsim: %s\n", qPrintable(traffic.error()));
        });
    }
    const QString ids = p.value(o_id);
    if (ids.isEmpty()) return fail(QStringLiteral("--id needs at least one letter"));
    for (int i = 0; i < ids.size(); ++i) {
        // toLatin1() gives 0 for a character outside Latin-1, which the range check then refuses;
        // accented letters are refused too.
        const char c = ids[i].toLatin1();
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return fail(QStringLiteral("not an ID letter: %1").arg(ids[i]));
        // The simulator starts with one instrument, so the first letter renames it and the others
        // add to it: "BC" gives B, which answers "*" frames, then C.
        if (i == 0)
            s.instrument().set_id(c);
        else
            s.add_instrument(c);
    }
    // Id 0, from a plain path, means the first instrument; a letter that is not on the line gives
    // null.
    auto instrument_of = [&](char id) -> sim::Instrument* {
        return id ? s.instrument(id) : &s.instrument();
    };
    for (auto* in : s.instruments()) {
        if (p.isSet(o_version)) in->set_version_reply(p.value(o_version).toLatin1());
        if (p.isSet(o_types)) {
            // split() keeps empty parts, so "DCSB,,NONE" counts as three codes and channel 2 gets
            // an empty one.
            const QStringList t = p.value(o_types).split(QLatin1Char(','));
            if (t.size() != 3) return fail(QStringLiteral("--types needs three codes"));
            for (int n = 0; n < 3; ++n)
                in->set_channel_type(n + 1, t[n].toLatin1());
        }
    }
    for (const QString& arg : p.values(o_load)) {
        const Target t = parse_target(arg);
        sim::Instrument* in = instrument_of(t.id);
        if (!in) return fail(QStringLiteral("no instrument %1").arg(QLatin1Char(t.id)));
        const auto r = sim::config::load_file(*in, t.path);
        for (const QString& e : r.errors)
            std::fprintf(stderr, "zorsim: %s: %s\n", qPrintable(t.path), qPrintable(e));
        // A file with some bad entries is reported but still used; only one that gave errors and
        // not a single value ends the program.
        if (r.values == 0 && !r.ok()) return fail(QStringLiteral("cannot load %1").arg(t.path));
    }
    std::vector<Target> dumps;
    for (const QString& arg : p.values(o_dump)) {
        const Target t = parse_target(arg);
        if (!instrument_of(t.id))
            return fail(QStringLiteral("no instrument %1").arg(QLatin1Char(t.id)));
        dumps.push_back(t);
    }
    if (p.isSet(o_baud)) {
        const QString b = p.value(o_baud);
        // Starts as true because "line" skips toInt(), which would otherwise set it. "9600"
        // passes, while "0" and "fast" are refused.
        bool ok = true;
        const int rate = b == QLatin1String("line") ? sim::kLineBaud : b.toInt(&ok);
        if (!ok || (rate <= 0 && rate != sim::kLineBaud))
            return fail(QStringLiteral("bad --baud %1").arg(b));
        s.set_pacing_baud(rate);
    }
    if (p.isSet(o_delay)) {
        bool ok = false;
        const int ms = p.value(o_delay).toInt(&ok);
        if (!ok || ms < 0) return fail(QStringLiteral("bad --delay %1").arg(p.value(o_delay)));
        s.set_response_delay_ms(ms);
    }

    char switched = 0;
    if (p.isSet(o_switch)) {
        const QString v = p.value(o_switch);
        if (v.size() != 1 || !instrument_of(v[0].toLatin1()))
            return fail(QStringLiteral("no instrument %1").arg(v));
        switched = v[0].toLatin1();
    }
    // The id of the active silence fault, or 0 while the instrument answers; the simulator's fault
    // ids count from 1, so 0 is free for this.
    int silence_fault = 0;

    QString error;
    if (!s.open(&error)) return fail(error);
    if (p.isSet(o_link) && !s.set_link_path(p.value(o_link), &error)) return fail(error);

    sim::config::DumpOptions dump_options;
    dump_options.with_trims = p.isSet(o_trims);
    auto dump_all = [&] {
        // A dump that cannot be written is only reported, and the remaining ones are still tried.
        for (const auto& t : dumps) {
            QString e;
            if (!sim::config::dump_to_file(*instrument_of(t.id), t.path, dump_options, &e))
                std::fprintf(stderr, "zorsim: %s: %s\n", qPrintable(t.path), qPrintable(e));
        }
    };

    // Non-blocking at both ends: the handler must not hang on a full pipe, and the reading loop
    // below ends when the pipe is empty instead of freezing the event loop.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail(QStringLiteral("pipe"));
    QSocketNotifier signal_notifier(signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&signal_notifier, &QSocketNotifier::activated, [&] {
        char c;
        // Several signals may have arrived before the loop got here, so all waiting bytes are
        // taken, in order.
        while (::read(signal_pipe[0], &c, 1) == 1) {
            if (c == SIGUSR2) {
                // Without --silence-switch the signal is swallowed; its default action would end
                // the program.
                if (!switched) continue;
                if (silence_fault) {
                    s.remove_fault(silence_fault);
                    silence_fault = 0;
                } else {
                    // Empty match and count -1 take every frame this instrument takes, until the
                    // fault is removed. Since `execute` stays false, commands sent meanwhile are
                    // lost, not just their replies.
                    silence_fault = s.add_fault(sim::Fault::silence({}, -1).only_id(switched));
                }
                std::fprintf(stderr, "zorsim: %c %s\n", switched,
                             silence_fault ? "silent" : "answers again");
                continue;
            }
            dump_all();
            // SIGTERM and SIGINT leave after the dump. exit() only makes exec() return, so main()
            // unwinds normally and the simulator's destructor removes the symbolic link.
            if (c != SIGUSR1) QCoreApplication::exit(0);
        }
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2})
        ::sigaction(sig, &sa, nullptr);

    // Printed last, since a script may send a signal as soon as it reads the path, and an
    // unhandled SIGUSR1 would end the program. This is the pseudo-terminal's own path even with
    // --link.
    std::printf("%s\n", qPrintable(s.slave_path()));
    // Stdout is fully buffered when it is a pipe, so without the flush a waiting script would see
    // nothing while the program runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

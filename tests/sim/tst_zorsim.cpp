// The program zorsim, started as a process the way scripts and other
// programs' tests start it.
#include "tests/support/registry.h"

#include "tests/sim/pty_client.h"
#include "tests/support/zorsim.h"

#include <QFile>
#include <QProcess>
#include <csignal>

using simtest::PtyClient;
using vrk::test::zorsim_path;

namespace {

// Starts zorsim and reads the path it prints.
QString start(QProcess& p, const QStringList& args) {
    p.start(zorsim_path(), args);
    if (!p.waitForStarted(5000)) return QString();
    // Output may arrive in pieces, so this waits for a whole line. Each wait has its own 5
    // seconds; a time-out or the end of the process gives the empty string that callers check for.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(5000)) return QString();
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

} // namespace

// Runs the real executable and judges it from outside: by its replies on the pty, its dump files,
// its standard error and its exit code. The serving tests get the pty's path from start(), open a
// PtyClient on it, and then steer the process with signals. Signals act at some later moment, so
// each is followed by a wait for a visible effect (a file, a message or the exit) before the next
// check relies on it.
class TestZorsim : public QObject {
    Q_OBJECT
private slots:
    void serves_a_line_and_dumps_on_sigterm() {
        const QString dir = vrk::test::work_dir();
        const QString in_file = dir + "/in.zorp";
        {
            // The inner block closes the file, and so flushes it, before zorsim is started to read
            // it.
            QFile f(in_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(";; ID:\"A\"  COM1:9600,n,8,1  Model 1200+ v0.81  DCSB,NONE,UDCA\r\n"
                    "FS1\t750\t\t;; Full scale\r\n"
                    "IA3K\t0002\r\n");
        }
        const QString out_a = dir + "/out-a.zorp", out_b = dir + "/out-b.zorp";
        // Dumps left by an earlier run must not pass for this one's.
        QFile::remove(out_a);
        QFile::remove(out_b);
        QProcess p;
        // A plain file name goes to the first instrument, A; the "B=" prefix names the other. Both
        // load the same file, so later differences come from the frames sent.
        const QString path =
            start(p, {"--id", "AB", "--load", in_file, "--load", "B=" + in_file, "--dump", out_a,
                      "--dump", "B=" + out_b, "--delay", "5", "--baud", "line"});
        QVERIFY2(path.startsWith("/dev/pts/"), qPrintable(path + p.readAllStandardError()));

        PtyClient host;
        QVERIFY(host.open(path, B115200));
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v0.81\r"));
        // The second type in the loaded header, DCSB,NONE,UDCA.
        QCOMPARE(host.exchange("BTY2\n"), QByteArray("NONE\r"));
        QCOMPARE(host.exchange("AFS1\n"), QByteArray("750\r"));
        // FS1 becomes 1234 in B alone; A's dump must still show 750.
        QCOMPARE(host.exchange("BFS11234\n"), QByteArray("OK\r"));
        QCOMPARE(host.exchange("CVR\n", 150), QByteArray());
        host.close();

        p.terminate(); // SIGTERM
        QVERIFY(p.waitForFinished(5000));
        // A process killed by an unhandled SIGTERM would count as a crash exit, so this shows that
        // zorsim caught the signal and ended by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QFile a(out_a), b(out_b);
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY(b.open(QIODevice::ReadOnly));
        const QByteArray da = a.readAll(), db = b.readAll();
        QVERIFY(da.contains(";; ID:\"A\"  COM1:9600,n,8,1  Model 1200+ v0.81  DCSB,NONE,UDCA\r\n"));
        // The leading line end pins the record to the start of a line.
        QVERIFY(da.contains("\r\nFS1\t750\t\t;; Full scale\r\n"));
        QVERIFY(da.contains("\r\nIA3K\t0002\r\n"));
        QVERIFY(!da.contains("FS2"));
        // The file loaded into B names ID A, yet the dump carries the instrument's own ID.
        QVERIFY(db.contains(";; ID:\"B\""));
        QVERIFY(db.contains("\r\nFS1\t1234\t\t;; Full scale\r\n"));
    }

    void sigusr1_dumps_and_goes_on() {
        const QString out = vrk::test::work_dir() + "/usr1.zorp";
        // The wait below is for this file to appear, so an old one would end it at once.
        QFile::remove(out);
        QProcess p;
        const QString path = start(p, {"--dump", out, "--types", "DCVA,NONE,NONE",
                                       "--version-reply", "Model 1200+ v1.00", "--trims"});
        QVERIFY(!path.isEmpty());
        PtyClient host;
        QVERIFY(host.open(path));
        QCOMPARE(host.exchange("VR\n"), QByteArray("Model 1200+ v1.00\r"));
        // From this setting on replies end in LF instead of CR, its own OK included.
        QCOMPARE(host.exchange("ASS4000\n"), QByteArray("OK\n"));
        ::kill(pid_t(p.processId()), SIGUSR1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
        // An answer after the dump shows that the program is still serving.
        QCOMPARE(host.exchange("AUN1\n"), QByteArray("V\n"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray d = f.readAll();
        QVERIFY(d.contains("\r\nSS\t4000\t\t;; System Settings\r\n"));
        QVERIFY(d.contains("\r\nAT2F\t"));
        QVERIFY(!d.contains("Channel #2"));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
    }

    void sigusr2_switches_one_instrument_silent_and_back() {
        QProcess p;
        const QString path = start(p, {"--id", "ABC", "--silence-switch", "B"});
        QVERIFY(!path.isEmpty());
        PtyClient host;
        QVERIFY(host.open(path));
        QCOMPARE(host.exchange("BVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QByteArray said;
        auto says = [&](const char* text) {
            // Reading drains the channel, so the text is gathered in said; a message that arrives
            // in two parts is still found.
            said += p.readAllStandardError();
            return said.contains(text);
        };
        ::kill(pid_t(p.processId()), SIGUSR2);
        // Waiting for the message makes sure the switch has happened before the next frame goes
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(says("B silent"), 5000);
        QCOMPARE(host.exchange("BVR\n", 150), QByteArray());
        // C still answers, so only B was silenced and not the whole line.
        QCOMPARE(host.exchange("CVR\n"), QByteArray("Model 1200+ v1.32\r"));
        ::kill(pid_t(p.processId()), SIGUSR2);
        QTRY_VERIFY_WITH_TIMEOUT(says("B answers again"), 5000);
        QCOMPARE(host.exchange("BVR\n"), QByteArray("Model 1200+ v1.32\r"));
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
    }

    void bad_options_end_with_a_message() {
        QProcess p;
        // The 7 is what makes the ID list invalid. start() is not used here, as no path is
        // expected.
        p.start(zorsim_path(), {"--id", "A7"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("not an ID letter"));
        p.start(zorsim_path(), {"--help"});
        QVERIFY(p.waitForFinished(5000));
        const QByteArray help = p.readAllStandardOutput();
        for (const char* o : {"--id", "--load", "--dump", "--baud", "--delay", "--link"})
            QVERIFY2(help.contains(o), o);
    }
};

VRK_TEST_CLASS(TestZorsim)
#include "tst_zorsim.moc"

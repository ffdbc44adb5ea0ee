// The raw receive path: exchanges amid a running stream hand every stream
// character aside in order, find replies that come in pieces, and report a
// refusal; a set command without "OK" ends in the failure prompt.
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "link/rs232.h"
#include "link/rs232_raw.h"
#include "platform/serial_port.h"
#include "sim/simulator_thread.h"

#include <QDir>
#include <QEventLoop>

using sim::Fault;

namespace {

// The link on COM1 at 115200 baud, the simulator paced at that rate.
struct Line {
    sim::SimulatorThread sim;
    platform::SerialPort port;
    QString aside; // everything the exchanges handed aside
    rs232_raw::Aside sink = [this](const QString& t) { aside += t; };

    Line() {
        sim.call([](sim::Simulator& s) { s.set_pacing_baud(sim::kLineBaud); });
        qputenv("VRK_COM1", sim.line_path().toLocal8Bit());
        port.set_comm_port(1);
        rs232::attach_port(&port, "A");
        const QString err = rs232::open_port(port, "115200,n,8,1");
        if (!err.isEmpty()) qWarning("open: %s", qPrintable(err));
    }
    ~Line() {
        rs232::close_port(port);
        rs232::attach_port(nullptr, "");
    }
    void fault(const Fault& f) {
        sim.call([&](sim::Simulator& s) { s.add_fault(f); });
    }
    // Reads what arrives for ms into `aside`.
    void drain(int ms) {
        QEventLoop loop;
        rs232_raw::wait(loop, ms, false);
        aside += rs232_raw::read_all();
    }
    // The stream lines the simulator sent, in order.
    QString stream_sent() const {
        QString s;
        for (const QByteArray& piece : sim.simulator().sent())
            if (piece.endsWith('\n') && !piece.contains('\r')) s += QString::fromLatin1(piece);
        return s;
    }
};

bool starts_ok(const QString& line) {
    return line.startsWith(QLatin1String("OK"));
}
bool is_ok(const QString& line) {
    return line == QLatin1String("OK");
}

} // namespace

class TestRs232Raw : public QObject {
    Q_OBJECT
private slots:
    void exchanges_amid_a_stream_lose_no_character() {
        Line line;
        QCOMPARE(rs232_raw::query("ZZYC0", 200, 3, starts_ok, line.sink), QString("OK"));
        line.drain(30);
        // Pending input goes aside before the command.
        QEventLoop loop;
        rs232_raw::wait(loop, 20, false);
        QVERIFY(rs232_raw::bytes_waiting() > 0);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(rs232_raw::send_until_ok("T0", -1, 3, line.sink));
            rs232_raw::wait(loop, 3, false);
        }
        // A reply that comes in two pieces.
        line.fault(Fault::split("T1", {1}, 15));
        const rs232_raw::Outcome o = rs232_raw::exchange("T1", -1, is_ok, line.sink);
        QVERIFY(o.got);
        QCOMPARE(o.reply, QString("OK"));
        QCOMPARE(rs232_raw::query("ZZ", 200, 3, starts_ok, line.sink), QString("OK"));
        line.drain(50);
        QVERIFY(line.sim.simulator().idle());
        QCOMPARE(line.aside, line.stream_sent());
        QVERIFY2(line.aside.count(u'\n') > 50, qPrintable(QString::number(line.aside.size())));
        QVERIFY(!line.aside.contains(u'\r'));
    }

    void a_refusal_is_reported_and_kept_out_of_the_stream() {
        Line line;
        QCOMPARE(rs232_raw::query("ZZXC1", 200, 3, starts_ok, line.sink), QString("OK"));
        // The set-up of an unknown stream: no "OK", the refusal is what came.
        QCOMPARE(rs232_raw::query("ZZabc", 100, 2, starts_ok, line.sink), QString("?"));
        // A reply ended by CR LF leaves no empty line behind.
        line.fault(Fault::garble("T1", "?\r\n", false));
        QCOMPARE(rs232_raw::exchange("T1", -1, is_ok, line.sink).other, QString("?"));
        QVERIFY(!rs232_raw::looks_like_stream("?"));
        QVERIFY(rs232_raw::looks_like_stream("3D09,2710,186a0"));
        QVERIFY(rs232_raw::looks_like_stream(""));

        // A set command never answered "OK": three tries, then the prompt.
        vrk::test::ScriptedPrompter p;
        p.gmb_answers = {1, 2}; // Retry, then Skip
        line.fault(Fault::refuse("T0").count(-1));
        QVERIFY(!rs232_raw::send_until_ok("T0", -1, 3, line.sink));
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY(p.gmbs[0].prompt.startsWith("Communications Failure on COM1\r\n"));
        QVERIFY(p.gmbs[0].prompt.contains("   Got     :\"?\""));
        QVERIFY(p.gmbs[0].prompt.contains("   Expecting a \"OK\"."));
        QCOMPARE(p.gmbs[0].buttons, QString("Abort|Retry|Skip"));
        VERIFY_PROMPTER_DONE(p);
        int t0 = 0;
        for (const QByteArray& f : line.sim.simulator().received())
            t0 += f == "AT0\n";
        QCOMPARE(t0, 6);
        QCOMPARE(rs232_raw::query("ZZ", 200, 3, starts_ok, line.sink), QString("OK"));
        line.drain(50);
        // The stream went aside whole, and nothing else.
        const QString sent = line.stream_sent();
        QCOMPARE(line.aside, sent);
    }

    void nothing_without_an_open_port() {
        rs232::attach_port(nullptr, "");
        QCOMPARE(rs232_raw::bytes_waiting(), 0);
        QCOMPARE(rs232_raw::read_all(), QString());
        const rs232_raw::Outcome o = rs232_raw::exchange("T0", 10, is_ok, nullptr);
        QVERIFY(!o.got);
    }
};

VRK_TEST_CLASS(TestRs232Raw)
#include "tst_rs232_raw.moc"

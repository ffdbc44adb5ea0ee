// Faults the simulator injects on request, as the host sees them.
#include "tests/support/registry.h"

#include "sim/simulator.h"
#include "tests/sim/pty_client.h"

#include <QFileInfo>
#include <QTemporaryDir>

using sim::Fault;
using simtest::PtyClient;

// Simulator and host share one thread: the waiting calls of the host run an event loop, and the
// simulator answers from inside it. A send alone therefore brings no reply until the test reads.
class TestFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> s;
    PtyClient host;

    // The simulator has to open first, because its slave path is what the host then opens. Opening
    // the host also flushes the line and clears the arrivals and the hung-up mark. Faults may be
    // added before or after this call.
    void open_line() {
        QString error;
        QVERIFY2(s->open(&error), qPrintable(error));
        QVERIFY(host.open(s->slave_path()));
    }

private slots:
    // Qt Test calls this before each test function, so faults, logs and changed instrument values
    // don't carry over.
    void init() { s = std::make_unique<sim::Simulator>(); }
    void cleanup() {
        host.close();
        s.reset();
    }

    void silence_by_command_and_by_frame_count() {
        // The returned number identifies this fault when its hits are read below. An empty answer
        // means the frame went out and nothing came back in 120 ms; a failed write would give
        // "<send failed>" instead.
        const int f = s->add_fault(Fault::silence("VR", 2));
        open_line();
        QCOMPARE(host.exchange("AVR\n", 120), QByteArray());
        QCOMPARE(host.exchange("ASS\n"), QByteArray("0400\r")); // other commands pass
        QCOMPARE(host.exchange("AVR\n", 120), QByteArray());
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(s->fault_hits(f), 2);

        // Frames 2 and 3 from now on, whatever they say.
        s->clear_faults();
        // Counting starts when the fault is added, so the four frames above don't matter: one
        // passes, two are swallowed, and the fourth is answered with 80.
        s->add_fault(Fault::silence().after(1).count(2));
        QCOMPARE(host.exchange("ACT\n"), QByteArray("32\r"));
        QCOMPARE(host.exchange("ACT\n", 120), QByteArray());
        QCOMPARE(host.exchange("ABL\n", 120), QByteArray());
        QCOMPARE(host.exchange("ABL\n"), QByteArray("80\r"));
        // Frames for absent IDs are not counted: nobody takes them.
        s->add_fault(Fault::silence().after(1));
        // If this frame for B counted as the first, the next ACT would already be silenced; its 32
        // shows that it did not.
        QCOMPARE(host.exchange("BCT\n", 120), QByteArray());
        QCOMPARE(host.exchange("ACT\n"), QByteArray("32\r"));
        QCOMPARE(host.exchange("ACT\n", 120), QByteArray());
    }

    void silence_loses_the_command_unless_told() {
        open_line();
        // The frame is ID A, command FS1 and value 5000. The value stays at 10000, so by default a
        // silenced set is dropped along with its reply.
        s->add_fault(Fault::silence("FS1"));
        QCOMPARE(host.exchange("AFS15000\n", 120), QByteArray());
        QCOMPARE(s->instrument().value("FS1"), QByteArray("10000"));
        Fault f = Fault::silence("FS1");
        // Now the set takes effect though the host sees the same silence, as when a reply is lost
        // on the way back.
        f.execute = true;
        s->add_fault(f);
        QCOMPARE(host.exchange("AFS15000\n", 120), QByteArray());
        QCOMPARE(s->instrument().value("FS1"), QByteArray("5000"));
        QCOMPARE(host.exchange("AFS1\n"), QByteArray("5000\r"));
    }

    void late_reply_holds_back_the_next() {
        s->add_fault(Fault::late("VR", 300));
        open_line();
        const double t0 = PtyClient::now();
        host.send("AVR\n");
        QCOMPARE(host.read_reply(200), QByteArray()); // past a time-out of 200 ms
        host.send("ACT\n");                           // the instrument is still busy with VR
        // Both replies are due here, so the wait runs to the second CR; read_reply would be
        // satisfied by the first.
        const QByteArray got =
            host.collect(1000, [](const QByteArray& g) { return g.count('\r') >= 2; });
        QCOMPARE(got, QByteArray("Model 1200+ v1.32\r32\r"));
        // The clock starts before the send, and 5 ms are allowed below the nominal 300. The upper
        // bound is loose to tolerate a busy machine.
        QVERIFY(host.arrivals.front().ms - t0 >= 295);
        QVERIFY(host.arrivals.front().ms - t0 < 600);
    }

    void split_reply_comes_in_pieces() {
        // The reply has 18 bytes with its CR: pieces of 5 and 3, then the remaining 10, with 80 ms
        // between them.
        s->add_fault(Fault::split("VR", {5, 3}, 80));
        open_line();
        host.send("AVR\n");
        const QByteArray got =
            host.collect(1500, [](const QByteArray& g) { return g.endsWith('\r'); });
        QCOMPARE(got, QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.arrivals.size(), size_t(3));
        QCOMPARE(host.arrivals[0].bytes, QByteArray("Model"));
        QCOMPARE(host.arrivals[1].bytes, QByteArray(" 12"));
        QCOMPARE(host.arrivals[2].bytes, QByteArray("00+ v1.32\r"));
        QVERIFY(host.arrivals[1].ms - host.arrivals[0].ms >= 75);
        QVERIFY(host.arrivals[2].ms - host.arrivals[1].ms >= 75);
        QCOMPARE(s->sent(), (QList<QByteArray>{"Model", " 12", "00+ v1.32\r"}));

        // Without sizes: two halves.
        host.arrivals.clear();
        s->add_fault(Fault::split("SS", {}, 50));
        host.send("ASS\n");
        QCOMPARE(host.collect(1000, [](const QByteArray& g) { return g.endsWith('\r'); }),
                 QByteArray("0400\r"));
        QCOMPARE(host.arrivals.size(), size_t(2));
        QCOMPARE(host.arrivals[0].bytes, QByteArray("04"));
    }

    void garbled_and_crlf_replies() {
        // The explicit length counts the control byte as one of four; the reply below has a fifth,
        // the CR.
        s->add_fault(Fault::garble("TY1", QByteArray("D\x01SB", 4)));
        s->add_fault(Fault::garble("TY2", "OK", false));
        s->add_fault(Fault::crlf("TY3"));
        open_line();
        QCOMPARE(host.exchange("ATY1\n"), QByteArray("D\x01SB\r", 5));
        host.send("ATY2\n");
        // The false above leaves off the line end, so there is no CR to wait for and the test
        // reads for a fixed time.
        QCOMPARE(host.read_for(120), QByteArray("OK"));
        host.send("ATY3\n");
        // Waiting for the LF matters: read_reply could stop at the CR and leave the LF for the
        // next read.
        QCOMPARE(host.collect(1000, [](const QByteArray& g) { return g.endsWith('\n'); }),
                 QByteArray("CALC\r\n"));
        QCOMPARE(host.read_for(60), QByteArray());
        // Each acted once.
        QCOMPARE(host.exchange("ATY1\n"), QByteArray("DCSB\r"));
        QCOMPARE(host.exchange("ATY2\n"), QByteArray("ACUA\r"));
    }

    void an_extra_line_follows_the_reply() {
        s->add_fault(Fault::extra("VR", "STRAY", 60));
        // Empty text still sends a line end, which gives the second LF in "OK\n\n".
        s->add_fault(Fault::extra("SS4000", "", 0));
        open_line();
        host.send("AVR\n");
        QCOMPARE(host.collect(1000, [](const QByteArray& g) { return g.count('\r') >= 2; }),
                 QByteArray("Model 1200+ v1.32\rSTRAY\r"));
        QVERIFY(host.arrivals.back().ms - host.arrivals.front().ms >= 55);
        QCOMPARE(s->sent(), (QList<QByteArray>{"Model 1200+ v1.32\r", "STRAY\r"}));
        // The stray line ends as the instrument ends its lines: here a lone LF.
        host.send("ASS4000\n");
        QCOMPARE(host.collect(1000, [](const QByteArray& g) { return g.count('\n') >= 2; }),
                 QByteArray("OK\n\n"));
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\n"));
    }

    void refused_set_is_not_carried_out() {
        // A fault named FS1 catches AFS15000, and SS catches ASS4000: the value need not be named.
        // Without a text the refusal is "?".
        s->add_fault(Fault::refuse("FS1"));
        s->add_fault(Fault::refuse("SS", "ERR"));
        open_line();
        QCOMPARE(host.exchange("AFS15000\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("ASS4000\n"), QByteArray("ERR\r"));
        QCOMPARE(s->instrument().value("FS1"), QByteArray("10000"));
        QCOMPARE(s->instrument().value("SS"), QByteArray("0400"));
        // The refusal is used up, so the same frame now succeeds. Its CR also shows that SS4000
        // was not carried out, since that set would switch the line end to LF.
        QCOMPARE(host.exchange("AFS15000\n"), QByteArray("OK\r"));
    }

    void fault_for_one_instrument_only() {
        s->add_instrument('B');
        // A count of -1 keeps the fault acting; with a single hit the second BVR would be
        // answered.
        s->add_fault(Fault::silence("VR").only_id('B').count(-1));
        open_line();
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("BVR\n", 120), QByteArray());
        QCOMPARE(host.exchange("BVR\n", 120), QByteArray());
        QCOMPARE(host.exchange("BSS\n"), QByteArray("0400\r"));
    }

    void hang_up_and_reopen() {
        QTemporaryDir dir;
        const QString link = dir.path() + "/ttyZOR";
        open_line();
        QString error;
        QVERIFY2(s->set_link_path(link, &error), qPrintable(error));
        QCOMPARE(QFileInfo(link).symLinkTarget(), s->slave_path());
        const QString first = s->slave_path();

        s->add_fault(Fault::hang_up("VR"));
        host.send("AVR\n");
        // The result doesn't matter: this runs the loop until the read fails, which sets hung_up
        // and ends the wait early.
        host.read_reply(1000);
        QVERIFY(host.hung_up());
        QVERIFY(!s->is_open());
        QCOMPARE(s->log().back().bytes, QByteArray("hang-up"));

        QVERIFY(s->reopen(&error));
        QVERIFY(s->is_open());
        QCOMPARE(QFileInfo(link).symLinkTarget(), s->slave_path());
        // The old slave is still held here, so the kernel gave another number.
        QVERIFY(s->slave_path() != first);
        QCOMPARE(s->log().back().bytes, "reopen " + s->slave_path().toLocal8Bit());
        // A second client leaves the first holding the old slave. It opens the link, not the new
        // path, as a host with a fixed device name would.
        PtyClient again;
        QVERIFY(again.open(link));
        QCOMPARE(again.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));

        // A hang-up that comes back by itself.
        s->add_fault(Fault::hang_up("SS", 100));
        again.send("ASS\n");
        again.read_reply(1000);
        QVERIFY(again.hung_up());
        // The line returns about 100 ms after the hang-up, so the link is opened again only once
        // the simulator reports open.
        QVERIFY(s->wait_for([&] { return s->is_open(); }, 1000));
        PtyClient third;
        QVERIFY(third.open(link));
        QCOMPARE(third.exchange("ASS\n"), QByteArray("0400\r"));
    }
};

VRK_TEST_CLASS(TestFaults)
#include "tst_faults.moc"

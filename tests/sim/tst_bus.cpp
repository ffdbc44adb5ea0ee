// The readings of a bus monitor: several instruments on one line, "DC0",
// "ST0", "IO", the commands sent to all, and one instrument falling silent.
#include "tests/support/registry.h"

#include "sim/simulator.h"
#include "tests/sim/pty_client.h"

using simtest::PtyClient;

// Puts a simulator and a PtyClient on the two ends of one pseudo-terminal and compares whole
// replies, CR included. The simulator has to be open before its slave path is handed to the
// client. The first letter of a frame names the instrument, "A" being the one a simulator starts
// with. The client is declared second, so it is destroyed first and closes its end while the
// simulator still exists.
class TestBus : public QObject {
    Q_OBJECT

private slots:
    void dc0_gives_the_three_channel_values() {
        sim::Simulator s;
        s.instrument().set_channel_type(2, "NONE");
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        const QByteArray reply = host.exchange("ADC0\n");
        QVERIFY(reply.endsWith('\r'));
        const QList<QByteArray> parts = reply.chopped(1).split(',');
        QCOMPARE(parts.size(), 3);
        bool ok = false;
        QVERIFY(parts[0].toDouble(&ok) > 0 && ok);
        QCOMPARE(parts[1], QByteArray("?")); // the empty slot
        QVERIFY(parts[2].toDouble(&ok) > 0 && ok);
        // The single readings are the same handler as before.
        QVERIFY(host.exchange("ADC1\n").chopped(1).toDouble(&ok) > 0 && ok);
        // A digit after "DC0" makes the whole command unknown; it is not read as DC0 with
        // something left over.
        QCOMPARE(host.exchange("ADC05\n"), QByteArray("?\r"));
    }

    void status_words_and_logic_io() {
        sim::Simulator s;
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        QCOMPARE(host.exchange("AST0\n"), QByteArray("00,00,00\r"));
        s.instrument().set_value("ST0", "0C,00,41");
        QCOMPARE(host.exchange("AST0\n"), QByteArray("0C,00,41\r"));
        QCOMPARE(host.exchange("AST01\n"), QByteArray("?\r"));
        QCOMPARE(host.exchange("AIO\n"), QByteArray("0000\r"));
        s.instrument().set_value("IO", "F03A");
        QCOMPARE(host.exchange("AIO\n"), QByteArray("F03A\r"));
    }

    void commands_to_all_are_answered_ok() {
        sim::Simulator s;
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        for (const char* c : {"T1", "T0", "KYD", "KYE", "KYF", "ASA", "ASB", "ASC"})
            QCOMPARE(host.exchange(QByteArray("A") + c + "\n"), QByteArray("OK\r"));
        // "ASC" is the last command of the loop, so the order of the list decides this value.
        QCOMPARE(s.instrument().value("AS"), QByteArray("C"));
    }

    void one_instrument_falls_silent_and_comes_back() {
        sim::Simulator s;
        s.add_instrument('B');
        s.add_instrument('C');
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        // No command is named and the count is -1, so the fault matches whatever B is asked and
        // does not wear out: two different commands go unanswered below, while C still replies.
        const int fault = s.add_fault(sim::Fault::silence({}, -1).only_id('B'));
        QVERIFY(host.exchange("AVR\n").endsWith('\r'));
        QCOMPARE(host.exchange("BDC0\n", 150), QByteArray());
        QCOMPARE(host.exchange("BVR\n", 150), QByteArray());
        QVERIFY(host.exchange("CST0\n").endsWith('\r'));
        s.remove_fault(fault);
        QCOMPARE(host.exchange("BST0\n"), QByteArray("00,00,00\r"));
    }
};

VRK_TEST_CLASS(TestBus)
#include "tst_bus.moc"

// The simulator's log as text (what zorsim --log writes), the instrument
// each entry names, and the bounded log in memory.
#include "tests/support/registry.h"

#include "sim/traffic_log.h"
#include "tests/sim/pty_client.h"

#include <QFile>

using simtest::PtyClient;
using D = sim::LogEntry::Dir;

// Tests the log at three levels. The first test formats hand-made entries without a simulator. The
// second drives two simulated instruments through a pty with a TrafficLog attached, then holds the
// file against the log in memory, line by line. The third caps the log in memory and compares what
// remains with what the sink collected. Many checks go by position in the log, so adding or moving
// an exchange shifts the expected indices and counts.
class TestTrafficLog : public QObject {
    Q_OBJECT
private slots:
    void lines_escape_every_byte_that_is_not_printable_ascii() {
        struct Case {
            sim::LogEntry entry;
            QByteArray line;
        };
        // The length is given because the array holds a NUL, at which a plain C string would end.
        // The closing space and "~" are the two ends of printable ASCII and must come through
        // unescaped.
        const QByteArray all_odd("\\\r\n\t\x00\x1f\x7f\x80\xb5\xff ~", 12);
        // Times are taken relative to 1000 and rounded to three decimals: 1999.9996 gives
        // 999.9996, which carries to 1000.000. An entry with ID 0 prints "-", and the flag after
        // the ID turns "reply" into "stream".
        const Case cases[] = {
            {{1012.5, D::Received, "AVR\n", 'A'}, "12.500 A recv AVR\\n\n"},
            {{1000.0004, D::Sent, "OK\r", 'B'}, "0.000 B reply OK\\r\n"},
            {{1999.9996, D::Sent, "1A,FFFFFF38\n", 'A', true},
             "1000.000 A stream 1A,FFFFFF38\\n\n"},
            {{1001, D::Received, "CVR\r", 0}, "1.000 - recv CVR\\r\n"},
            {{1002, D::Event, "hang-up", 0}, "2.000 - event hang-up\n"},
            {{1003, D::Sent, all_odd, 'z'},
             "3.000 z reply \\\\\\r\\n\\t\\x00\\x1F\\x7F\\x80\\xB5\\xFF ~\n"},
            {{1004, D::Sent, "", 'A'}, "4.000 A reply \n"},
        };
        for (const Case& c : cases)
            QCOMPARE(sim::traffic_log_line(c.entry, 1000), c.line);
    }

    void entries_name_the_instrument_and_what_was_unasked() {
        sim::Simulator s;
        s.instrument().set_id('A');
        s.add_instrument('B');
        QVERIFY(s.open());
        const QString path = vrk::test::work_dir() + "/sim-traffic.log";
        sim::TrafficLog file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        const double start = sim::now_ms();
        // The same start goes to the file and to the comparison below; with another one the times
        // would differ.
        file.attach(s, start);
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        QCOMPARE(host.exchange("BVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QCOMPARE(host.exchange("*T0\n"), QByteArray("OK\r"));
        // No instrument has the ID X, so the wait has to run out.
        QCOMPARE(host.exchange("XVR\n", 100), QByteArray());
        s.inject("1,2\n", 0, 'B');
        QCOMPARE(host.read_reply(), QByteArray("1,2\n"));
        // Only the first three bytes count, as stream lines may already follow the OK.
        QCOMPARE(host.exchange("AZZXC1\n").left(3), QByteArray("OK\r"));
        host.exchange("AZZ\n"); // the stop, after some lines
        QVERIFY(s.wait_until_idle(1000));
        // A new ID: the reply still goes under the one the frame reached.
        QCOMPARE(host.exchange("AIDC\n"), QByteArray("OK\r"));
        QVERIFY(s.wait_until_idle(1000));
        QCOMPARE(file.error(), QString());

        const QList<sim::LogEntry> log = s.log();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The LFs inside frames are written as "\n" escapes, so a raw LF only ends a line. The
        // last one leaves an empty piece after it, hence one more piece than entries.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), log.size() + 1); // one line an entry, each ending in LF
        for (qsizetype i = 0; i < log.size(); ++i)
            QCOMPARE(lines[i] + '\n', sim::traffic_log_line(log[i], start));

        // A line without its time.
        const auto rest = [&](qsizetype i) { return lines[i].mid(lines[i].indexOf(' ') + 1); };
        QCOMPARE(rest(0), QByteArray("B recv BVR\\n"));
        QCOMPARE(rest(1), QByteArray("B reply Model 1200+ v1.32\\r"));
        // "*": every instrument acts, the first answers.
        QCOMPARE(rest(2), QByteArray("A recv *T0\\n"));
        QCOMPARE(rest(3), QByteArray("A reply OK\\r"));
        QCOMPARE(rest(4), QByteArray("- recv XVR\\n"));
        QCOMPARE(rest(5), QByteArray("B stream 1,2\\n"));
        QCOMPARE(rest(6), QByteArray("A recv AZZXC1\\n"));
        int stream_lines = 0;
        // Entries 0 to 6 are fixed and checked above. From here on the number of stream lines
        // depends on timing, so they are picked out by their flag and not by index.
        for (const sim::LogEntry& e : log.mid(7)) {
            if (e.dir == D::Sent && e.unasked) {
                QCOMPARE(e.id, 'A');
                QVERIFY(e.bytes.endsWith('\n'));
                ++stream_lines;
            }
        }
        QVERIFY(stream_lines >= 1);
        // Five replies and the injection: unasked bytes still count as sent
        // for the tests that read sent().
        QCOMPARE(s.sent_count(), 6 + stream_lines);
        QCOMPARE(rest(log.size() - 2), QByteArray("A recv AIDC\\n"));
        QCOMPARE(rest(log.size() - 1), QByteArray("A reply OK\\r"));
    }

    void a_limited_log_keeps_the_newest_and_the_sink_sees_all() {
        sim::Simulator s;
        QVERIFY(s.open());
        QList<QByteArray> seen;
        s.set_log_sink([&](const sim::LogEntry& e) { seen << e.bytes; });
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        QCOMPARE(host.exchange("AFS1\n"), QByteArray("10000\r"));
        s.set_log_limit(3);
        QCOMPARE(s.log().size(), 2); // within the limit: nothing goes
        for (const char* frame : {"AFS11\n", "AFS12\n"})
            QCOMPARE(host.exchange(frame), QByteArray("OK\r"));
        QVERIFY(s.wait_until_idle(1000));
        // Of six entries the newest three stay: the OK to AFS11, then AFS12 and its OK. That
        // leaves one received frame but two replies.
        QCOMPARE(s.received(), (QList<QByteArray>{"AFS12\n"}));
        QCOMPARE(s.sent(), (QList<QByteArray>{"OK\r", "OK\r"}));
        QCOMPARE(seen,
                 (QList<QByteArray>{"AFS1\n", "10000\r", "AFS11\n", "OK\r", "AFS12\n", "OK\r"}));
        s.set_log_limit(0);
        QVERIFY(s.log().isEmpty());
        QCOMPARE(host.exchange("AVR\n"), QByteArray("Model 1200+ v1.32\r"));
        QVERIFY(s.log().isEmpty());
        // The six from before plus AVR and its reply: a limit of 0 empties the log but does not
        // stop the sink.
        QCOMPARE(seen.size(), 8);
    }
};

VRK_TEST_CLASS(TestTrafficLog)
#include "tst_traffic_log.moc"

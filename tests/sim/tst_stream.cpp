// The sample stream: its set-up texts, the line format, the rate on a paced
// line, and replies that go out between whole lines.
#include "tests/support/registry.h"

#include "sim/simulator.h"
#include "tests/sim/pty_client.h"

using simtest::PtyClient;

namespace {

// The stream lines in what arrived, each without its LF; a reply (ended by
// CR) in between is left out and returned in `replies`.
QList<QByteArray> lines_of(const QByteArray& got, QList<QByteArray>* replies = nullptr) {
    QList<QByteArray> lines;
    QByteArray cur;
    for (char c : got) {
        if (c == '\n') {
            lines << cur;
            cur.clear();
        } else if (c == '\r') {
            if (replies) *replies << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    return lines;
}

bool is_stream_field(const QByteArray& f) {
    if (f.isEmpty() || f.size() > 8 || (f.size() > 1 && f[0] == '0')) return false;
    for (char c : f)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

} // namespace

class TestStream : public QObject {
    Q_OBJECT
private slots:
    void setup_texts_choose_the_fields() {
        sim::Simulator s;
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        struct Case {
            QByteArray setup;
            int fields;
        };
        for (const Case& c : {Case{"YC0", 3}, Case{"XC0", 2}, Case{"YC1", 2}, Case{"YC2", 2},
                              Case{"XC1", 1}, Case{"XC2", 1}}) {
            host.send("AZZ" + c.setup + "\n");
            const QByteArray got =
                host.collect(2000, [](const QByteArray& g) { return g.count('\n') >= 5; });
            // On an unpaced line the first sample comes with the "OK".
            QVERIFY2(got.startsWith("OK\r"), got.constData());
            const QList<QByteArray> lines = lines_of(got.mid(3));
            QVERIFY2(lines.size() >= 5, got.constData());
            for (const QByteArray& line : lines) {
                const QList<QByteArray> fields = line.split(',');
                QCOMPARE(fields.size(), c.fields);
                for (const QByteArray& f : fields)
                    QVERIFY2(is_stream_field(f), line.constData());
            }
            // A channel field is its reading as a count of 655,360,000 to
            // full scale: channel 1 near 10 %, channel 2 near 40 %.
            const QList<QByteArray> f = lines.back().split(',');
            const bool time = c.setup[0] == 'Y';
            if (c.setup[2] != '2') {
                const double v = f[time ? 1 : 0].toUInt(nullptr, 16) / 6.5536e8;
                QVERIFY2(v > 0.049 && v < 0.151, qPrintable(QString::number(v)));
            }
            if (c.setup[2] != '1') {
                const double v = f.back().toUInt(nullptr, 16) / 6.5536e8;
                QVERIFY2(v > 0.349 && v < 0.451, qPrintable(QString::number(v)));
            }
            // The stop's "OK" is the last thing sent.
            host.send("AZZ\n");
            const QByteArray rest =
                host.collect(2000, [](const QByteArray& g) { return g.endsWith("OK\r"); });
            QVERIFY(rest.endsWith("OK\r"));
            QCOMPARE(host.read_for(30), QByteArray());
        }
        for (const char* refused : {"AZZabc\n", "AZZYC3\n", "AZZY\n", "AZZC0\n"})
            QCOMPARE(host.exchange(refused), QByteArray("?\r"));
        QCOMPARE(host.read_for(30), QByteArray());
    }

    void time_stamps_count_ticks_from_the_first_setup() {
        sim::Simulator s;
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        host.send("AZZYC1\n");
        const QByteArray got =
            host.collect(2000, [](const QByteArray& g) { return g.count('\n') >= 40; });
        QCOMPARE(got.left(3), QByteArray("OK\r"));
        const QList<QByteArray> lines = lines_of(got.mid(3));
        const double first = lines.front().split(',')[0].toUInt(nullptr, 16);
        QVERIFY2(first < 7.8125 * 20, lines.front().constData());
        // At least 8 ticks from one sample to the next.
        double prev = -8;
        for (const QByteArray& line : lines) {
            const double t = line.split(',')[0].toUInt(nullptr, 16);
            QVERIFY2(t - prev >= 7, line.constData());
            prev = t;
        }
        // The counter runs on through a stop and a new set-up.
        host.send("AZZ\n");
        host.collect(1000, [](const QByteArray& g) { return g.endsWith("OK\r"); });
        host.read_for(30);
        host.send("AZZYC2\n");
        const QByteArray again =
            host.collect(2000, [](const QByteArray& g) { return g.count('\n') >= 2; });
        QVERIFY(again.startsWith("OK\r"));
        QVERIFY(lines_of(again.mid(3)).front().split(',')[0].toUInt(nullptr, 16) > prev);
        host.exchange("AZZ\n");
    }

    void on_a_paced_line_replies_go_between_whole_lines() {
        sim::Simulator s;
        s.set_pacing_baud(sim::kLineBaud);
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path(), B115200));
        host.send("AZZYC0\n");
        QByteArray got = host.read_for(300);
        QVERIFY(got.startsWith("OK\r"));
        // The line is the limit: close to 11,520 characters a second, never more.
        const double rate = (got.size() - 3) / 0.3;
        QVERIFY2(rate > 0.7 * 11520 && rate <= 11520 * 1.05, qPrintable(QString::number(rate)));

        for (int i = 0; i < 5; ++i) {
            host.send("ASS\n");
            const QByteArray part =
                host.collect(1000, [](const QByteArray& g) { return g.contains("0400\r"); });
            QVERIFY(part.contains("0400\r"));
            got += part;
            got += host.read_for(20);
        }
        QList<QByteArray> replies;
        const QList<QByteArray> lines = lines_of(got.mid(3), &replies);
        QCOMPARE(replies, QList<QByteArray>(5, "0400"));
        // A reply never cuts a line: every reply follows an LF.
        for (qsizetype at = got.indexOf("0400\r"); at >= 0; at = got.indexOf("0400\r", at + 1))
            QCOMPARE(got[at - 1], '\n');
        for (const QByteArray& line : lines)
            QCOMPARE(line.split(',').size(), 3);

        host.send("AZZ\n");
        QVERIFY(host.collect(1000, [](const QByteArray& g) { return g.endsWith("OK\r"); })
                    .endsWith("OK\r"));
        QCOMPARE(host.read_for(50), QByteArray());
        QCOMPARE(s.sent().last(), QByteArray("OK\r"));
    }
};

VRK_TEST_CLASS(TestStream)
#include "tst_stream.moc"

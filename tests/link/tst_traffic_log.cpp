// zorsim's traffic log (--log), read while a program's own link talks to the
// simulator as a separate process, the way a user watches what the line
// carries.
#include "tests/support/registry.h"

#include "link/rs232.h"
#include "platform/serial_port.h"
#include "tests/support/zorsim.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using vrk::test::zorsim_path;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTrafficLog : public QObject {
    Q_OBJECT
private slots:
    void a_short_exchange_appears_in_the_log_exactly() {
        const QString dir = vrk::test::work_dir();
        const QString log = dir + "/traffic.log", com1 = dir + "/com1";
        QFile::remove(log);
        QProcess zorsim;
        zorsim.start(zorsim_path(), {"--id", "AB", "--log", log, "--link", com1});
        QVERIFY(zorsim.waitForStarted(5000));
        while (!zorsim.canReadLine())
            QVERIFY2(zorsim.waitForReadyRead(5000), zorsim.readAllStandardError().constData());

        qputenv("VRK_COM1", com1.toLocal8Bit());
        platform::SerialPort port;
        port.set_comm_port(1);
        rs232::attach_port(&port, "A");
        QCOMPARE(rs232::open_port(port, "115200,n,8,1"), QString());
        QCOMPARE(rs232::send_and_wait("VR", -149), QString("Model 1200+ v1.32\r"));
        rs232::set_id_prefix("B");
        QCOMPARE(rs232::send_and_wait("FS1750", -149), QString("OK\r"));
        // Nobody has ID C: the frame is logged without an instrument, and
        // the link waits out its floor once.
        rs232::set_id_prefix("C");
        QCOMPARE(rs232::send_and_wait("VR", -149), QString());
        // Control and non-ASCII bytes, and the escape character itself.
        rs232::set_id_prefix("A");
        QCOMPARE(rs232::send_and_wait(QString::fromLatin1("VR\t\x01\xB5\\"), -149), QString("?\r"));
        rs232::close_port(port);
        rs232::attach_port(nullptr, "");

        zorsim.terminate();
        QVERIFY(zorsim.waitForFinished(5000));
        QCOMPARE(zorsim.exitCode(), 0);

        const QList<QByteArray> lines = file_bytes(log).split('\n');
        QCOMPARE(lines.last(), QByteArray()); // every line ends in LF
        const QList<QByteArray> expected = {
            "A recv AVR\\n", "A reply Model 1200+ v1.32\\r",   "B recv BFS1750\\n", "B reply OK\\r",
            "- recv CVR\\n", "A recv AVR\\t\\x01\\xB5\\\\\\n", "A reply ?\\r",
        };
        QCOMPARE(lines.size(), expected.size() + 1);
        static const QRegularExpression ms("^\\d+\\.\\d{3}$");
        double previous = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const qsizetype blank = lines[i].indexOf(' ');
            const QByteArray stamp = lines[i].left(blank);
            QVERIFY2(ms.match(QString::fromLatin1(stamp)).hasMatch(), lines[i].constData());
            QVERIFY2(stamp.toDouble() >= previous, lines[i].constData());
            previous = stamp.toDouble();
            QCOMPARE(lines[i].mid(blank + 1), expected[i]);
        }
        // The silent frame's time-out lies between it and the next frame.
        QVERIFY(lines[5].left(lines[5].indexOf(' ')).toDouble() -
                    lines[4].left(lines[4].indexOf(' ')).toDouble() >=
                70);
    }
};

VRK_TEST_CLASS(TestTrafficLog)
#include "tst_traffic_log.moc"

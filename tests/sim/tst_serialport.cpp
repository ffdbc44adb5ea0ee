// The simulator seen through Qt's serial port, the class the platform layer
// builds on: opening, closing and reopening the port as the link's reset
// does, the baud rate it sets, and a hang-up of the line.
#include "tests/support/registry.h"

#include "sim/simulator.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

namespace {

// Sends a frame and collects the reply up to its CR or LF.
QByteArray exchange(QSerialPort& port, const QByteArray& frame, int timeout_ms = 1000) {
    QByteArray got;
    port.write(frame);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&port, &QSerialPort::readyRead, &loop, [&] {
        got += port.readAll();
        if (got.contains('\r') || got.contains('\n')) loop.quit();
    });
    QObject::connect(&port, &QSerialPort::errorOccurred, &loop,
                     [&](QSerialPort::SerialPortError e) {
                         if (e != QSerialPort::NoError) loop.quit();
                     });
    timer.start(timeout_ms);
    loop.exec();
    return got;
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void open_close_reopen_like_a_port_reset() {
        sim::Simulator s;
        QVERIFY(s.open());
        QSerialPort port;
        port.setPortName(s.slave_path());
        for (int round = 0; round < 3; ++round) {
            QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
            port.setBaudRate(115200);
            port.clear();
            QCOMPARE(exchange(port, "AVR\n"), QByteArray("Model 1200+ v1.32\r"));
            QCOMPARE(exchange(port, "AFS1" + QByteArray::number(100 + round) + "\n"),
                     QByteArray("OK\r"));
            port.close();
        }
        QCOMPARE(s.instrument().value("FS1"), QByteArray("102"));
    }

    void pacing_follows_the_rate_the_port_sets() {
        sim::Simulator s;
        s.instrument().set_version_reply(QByteArray(99, 'v'));
        s.set_pacing_baud(sim::kLineBaud);
        QVERIFY(s.open());
        QSerialPort port;
        port.setPortName(s.slave_path());
        QVERIFY(port.open(QIODevice::ReadWrite));
        QVERIFY(port.setBaudRate(19200));
        QElapsedTimer t;
        t.start();
        QCOMPARE(exchange(port, "AVR\n").size(), 100);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms >= 50 && ms < 110, qPrintable(QString::number(ms))); // 52 ms
    }

    void hang_up_is_seen_and_the_link_path_comes_back() {
        QTemporaryDir dir;
        const QString link = dir.path() + "/ttyZOR";
        sim::Simulator s;
        QVERIFY(s.open());
        QVERIFY(s.set_link_path(link));
        QSerialPort port;
        port.setPortName(link);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QCOMPARE(exchange(port, "AVR\n"), QByteArray("Model 1200+ v1.32\r"));
        s.add_fault(sim::Fault::hang_up("SS", 50));
        // No reply: the port reports the lost line or simply times out.
        QCOMPARE(exchange(port, "ASS\n", 300), QByteArray());
        qInfo() << "port error after the hang-up:" << port.error();
        QVERIFY(s.wait_for([&] { return s.is_open(); }, 1000)); // back after 50 ms
        port.close();
        QCOMPARE(QFileInfo(link).symLinkTarget(), s.slave_path());
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QCOMPARE(exchange(port, "ASS\n"), QByteArray("0400\r"));
    }
};

VRK_TEST_CLASS(TestSerialPort)
#include "tst_serialport.moc"

#include "tests/support/registry.h"

#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using platform::SerialError;
using platform::SerialPort;

namespace {

// A pseudo-terminal whose master end plays the instrument. Like the
// simulator, it can hold the slave open itself, so that the line keeps its
// settings between the port's openings.
//
// The port opens it through a link of this process's own (`device`): the
// serial port library locks a device by its name, and a pty's number is
// reused by the system as soon as its master closes, so a port of a
// parallel test that has not yet noticed its hang-up would otherwise hold
// the lock of a brand-new pty of this one.
struct Pty {
    int master = -1;
    int hold = -1;
    QString path;
    QString device;

    explicit Pty(bool hold_slave = true) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        char name[128];
        if (::ptsname_r(master, name, sizeof name) != 0) return;
        path = QString::fromLocal8Bit(name);
        if (hold_slave) hold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        static int count = 0;
        device = vrk::test::work_dir() + QStringLiteral("/pty%1").arg(++count);
        QFile::remove(device);
        if (!QFile::link(path, device)) device.clear();
    }
    ~Pty() {
        close_master();
        if (hold >= 0) ::close(hold);
        if (!device.isEmpty()) QFile::remove(device);
    }
    bool ok() const { return master >= 0 && !path.isEmpty() && !device.isEmpty(); }
    void close_master() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    void send(const QByteArray& bytes) const {
        QCOMPARE(::write(master, bytes.constData(), bytes.size()), ssize_t(bytes.size()));
    }
    // Waits (blocked, not spinning) until the line holds `n` received bytes
    // that nobody has read; the event loop does not run meanwhile.
    bool wait_line_holds(int n, int ms = 2000) const {
        QElapsedTimer t;
        t.start();
        for (;;) {
            int waiting = 0;
            if (::ioctl(hold, FIONREAD, &waiting) == 0 && waiting >= n) return true;
            if (t.elapsed() >= ms) return false;
            if (waiting == 0) {
                pollfd p{hold, POLLIN, 0};
                ::poll(&p, 1, int(ms - t.elapsed()));
            } else {
                platform::clock::sleep_ms(1); // the rest is on its way
            }
        }
    }
    // What the port sent, read from the master end until `n` bytes came.
    QByteArray receive(int n, int ms = 2000) const {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        QSocketNotifier notifier(master, QSocketNotifier::Read);
        while (got.size() < n && t.elapsed() < ms) {
            char buf[512];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0) {
                got.append(buf, r);
                continue;
            }
            QEventLoop loop;
            QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
            platform::clock::run_loop_for(loop, int(ms - t.elapsed()));
        }
        return got;
    }
    termios line() const {
        termios t{};
        ::tcgetattr(hold, &t);
        return t;
    }
};

// Recent kernels keep every pseudo-terminal at 8 data bits without parity,
// whatever is asked; older ones store what they are given.
bool pty_keeps_char_format() {
    Pty pty;
    termios t = pty.line();
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
    ::tcsetattr(pty.hold, TCSANOW, &t);
    t = pty.line();
    return (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & PARENB);
}

// Runs the event loop, woken by the port's signals, until `done` holds.
bool wait_for(SerialPort& port, const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        const int left = ms - int(t.elapsed());
        if (left <= 0) return false;
        QEventLoop loop;
        QObject::connect(&port, &SerialPort::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&port, &SerialPort::hangup, &loop, &QEventLoop::quit);
        platform::clock::run_loop_for(loop, left);
    }
    return true;
}

// The error number a call throws, 0 when it throws none.
int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const SerialError& e) {
        return e.number();
    }
    return 0;
}

QByteArray all_bytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

    // Points COM<n> at a device for one test.
    void map(int n, const QString& device) {
        qputenv(qPrintable(QStringLiteral("VRK_COM%1").arg(n)), device.toLocal8Bit());
    }
    void open_on(SerialPort& port, int n, const Pty& pty) {
        map(n, pty.device);
        port.set_comm_port(n);
        port.set_port_open(true);
    }

private slots:
    void initTestCase() {
        platform::settings::delete_section(QStringLiteral("VRK-Platform"), QStringLiteral("Ports"));
        // No real device of this machine may answer for a number a test
        // leaves unmapped.
        platform::ports::set_device_source([] { return QStringList(); });
    }
    void cleanupTestCase() { platform::ports::set_device_source({}); }

    void opens_a_pty_raw_with_the_settings_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<bool>("two_stop");
        QTest::newRow("9600,n,8,1") << "9600,n,8,1" << int(CS8) << false << false << false;
        QTest::newRow("38400,e,7,1") << "38400,e,7,1" << int(CS7) << true << false << false;
        QTest::newRow("19200,O,8,2") << "19200,O,8,2" << int(CS8) << true << true << true;
    }
    void opens_a_pty_raw_with_the_settings() {
        QFETCH(QString, settings);
        QFETCH(int, size);
        QFETCH(bool, parity);
        QFETCH(bool, odd);
        QFETCH(bool, two_stop);
        Pty pty;
        QVERIFY(pty.ok());
        // Start from a cooked line, as a terminal would leave it.
        termios cooked = pty.line();
        cooked.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
        cooked.c_iflag |= ICRNL | IXON;
        cooked.c_oflag |= OPOST | ONLCR;
        QCOMPARE(::tcsetattr(pty.hold, TCSANOW, &cooked), 0);

        SerialPort port;
        port.set_settings(settings);
        QCOMPARE(port.dtr_enable(), true);
        QCOMPARE(port.rts_enable(), true);
        open_on(port, 3, pty);
        QVERIFY(port.port_open());
        QCOMPARE(port.device(), pty.device);
        QCOMPARE(port.port_name(), QStringLiteral("COM3"));
        // A pty has no modem lines: that is not an error.
        QCOMPARE(port.last_error().number(), 0);
        port.set_dtr_enable(false);
        port.set_rts_enable(false);
        QVERIFY(port.port_open());

        const termios t = pty.line();
        QCOMPARE(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), tcflag_t(0));
        QCOMPARE(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), tcflag_t(0));
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
        if (pty_keeps_char_format()) {
            QCOMPARE(int(t.c_cflag & CSIZE), size);
            QCOMPARE((t.c_cflag & PARENB) != 0, parity);
            QCOMPARE((t.c_cflag & PARODD) != 0, odd);
        }
        QCOMPARE((t.c_cflag & CSTOPB) != 0, two_stop);
        QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));

        port.set_port_open(false);
        QVERIFY(!port.port_open());
        port.set_port_open(false); // closing twice is harmless
        // The lock went with the close: the port opens again.
        port.set_port_open(true);
        QVERIFY(port.port_open());
    }

    void bytes_travel_unchanged_both_ways() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 4, pty);

        // Every byte value, CR, LF, NUL, ^C, ^Z, XON/XOFF and 0xB5 included.
        const QByteArray bytes = all_bytes() + QByteArray("\r\n\n\r", 4);
        pty.send(bytes);
        QString got;
        QVERIFY(wait_for(port, [&] {
            got += port.input();
            return got.size() >= bytes.size();
        }));
        QCOMPARE(got.size(), bytes.size());
        QCOMPARE(got, QString::fromLatin1(bytes));
        QCOMPARE(got[0xB5], QChar(0xB5));

        QVERIFY(port.set_output(QString::fromLatin1(bytes)));
        QCOMPARE(pty.receive(bytes.size()), bytes);
        QVERIFY(port.set_output(QStringLiteral("\u00b5V\r")));
        QCOMPARE(pty.receive(3), QByteArray("\xb5V\r"));
    }

    void output_reaches_the_line_without_the_event_loop() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 5, pty);
        QVERIFY(port.set_output(QStringLiteral("AVR\n")));
        port.set_port_open(false); // right away, no event served
        pollfd p{pty.master, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 2000), 1);
        char buf[16];
        QCOMPARE(::read(pty.master, buf, sizeof buf), ssize_t(4));
        QCOMPARE(QByteArray(buf, 4), QByteArray("AVR\n"));
    }

    void in_buffer_count_and_input() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        QCOMPARE(port.in_buffer_count(), 0); // closed
        QCOMPARE(port.input(), QString());
        open_on(port, 6, pty);
        QCOMPARE(port.in_buffer_count(), 0);

        // Pieces add up until Input takes them all.
        pty.send("12,");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() == 3; }));
        pty.send("34\r");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() == 6; }));
        QCOMPARE(port.input(), QStringLiteral("12,34\r"));
        QCOMPARE(port.in_buffer_count(), 0);
        QCOMPARE(port.input(), QString());

        // Characters the system holds count before the event loop has run.
        pty.send("OK\r");
        QVERIFY(pty.wait_line_holds(3));
        QCOMPARE(port.in_buffer_count(), 3);
        QCOMPARE(port.input(), QStringLiteral("OK\r"));
        pty.send("X");
        QVERIFY(pty.wait_line_holds(1));
        QCOMPARE(port.input(), QStringLiteral("X"));
    }

    void pending_input_is_discarded_on_open() {
        Pty pty;
        QVERIFY(pty.ok());
        pty.send("stale reply\r");
        QVERIFY(pty.wait_line_holds(12));
        SerialPort port;
        open_on(port, 7, pty);
        QCOMPARE(port.in_buffer_count(), 0);
        pty.send("fresh\r");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() >= 6; }));
        QCOMPARE(port.input(), QStringLiteral("fresh\r"));

        // And again on a reopening.
        pty.send("late\r");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() >= 5; }));
        port.set_port_open(false);
        port.set_port_open(true);
        QCOMPARE(port.in_buffer_count(), 0);
    }

    void true_baud_rate_is_set_and_read_back_data() {
        QTest::addColumn<int>("baud");
        for (int b : {9600, 115200, 230400, 256000})
            QTest::newRow(qPrintable(QString::number(b))) << b;
    }
    void true_baud_rate_is_set_and_read_back() {
        QFETCH(int, baud);
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        port.set_settings(QStringLiteral("115200,n,8,1"));
        open_on(port, 8, pty);
        QCOMPARE(port.baud_rate(), 115200);
        port.set_baud_rate(baud);
        QCOMPARE(port.baud_rate(), baud);
        QCOMPARE(port.settings(), QStringLiteral("115200,n,8,1"));
        // The line still carries bytes at that rate.
        QVERIFY(port.set_output(QStringLiteral("ok")));
        QCOMPARE(pty.receive(2), QByteArray("ok"));
    }

    void settings_on_an_open_port_take_effect() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 9, pty);
        QCOMPARE(port.baud_rate(), 9600);
        port.set_baud_rate(230400);
        // The pty refuses 7 data bits and parity on recent kernels: no error.
        port.set_settings(QStringLiteral("38400,e,7,2"));
        QCOMPARE(port.settings(), QStringLiteral("38400,e,7,2"));
        QCOMPARE(port.baud_rate(), 38400);
        const termios t = pty.line();
        QVERIFY(t.c_cflag & CSTOPB);
        if (pty_keeps_char_format()) {
            QCOMPARE(int(t.c_cflag & CSIZE), int(CS7));
            QVERIFY(t.c_cflag & PARENB);
        }
        QCOMPARE(port.last_error().number(), 0);
        QVERIFY(port.port_open());
    }

    void baud_rate_needs_an_open_port() {
        SerialPort port;
        QCOMPARE(error_of([&] { (void)port.baud_rate(); }), int(SerialError::kPortNotOpen));
        QCOMPARE(port.last_error().description(),
                 QStringLiteral("Operation valid only when the port is open"));
        QCOMPARE(error_of([&] { port.set_baud_rate(9600); }), int(SerialError::kPortNotOpen));
        Pty pty;
        QVERIFY(pty.ok());
        open_on(port, 10, pty);
        QCOMPARE(error_of([&] { port.set_baud_rate(0); }), int(SerialError::kInvalidPropertyValue));
        QCOMPARE(port.baud_rate(), 9600);
    }

    void property_values_are_checked() {
        SerialPort port;
        const char* bad[] = {
            "",           "9600",        "9600,n,8",     "9600,x,8,1",  "9600,n,9,1",
            "9600,n,4,1", "9600,n,8,3",  "9600,n,8,1.5", "0,n,8,1",     "-9600,n,8,1",
            "abc,n,8,1",  "9600,n,8,1,", " 9600,n,8,1",  "9600,nn,8,1", "9999999999,n,8,1"};
        for (const char* text : bad) {
            QCOMPARE(error_of([&] { port.set_settings(QString::fromLatin1(text)); }),
                     int(SerialError::kInvalidPropertyValue));
            QCOMPARE(port.settings(), QStringLiteral("9600,n,8,1"));
        }
        QCOMPARE(port.last_error().description(), QStringLiteral("Invalid property value"));
        port.set_settings(QStringLiteral("300,E,7,2"));
        QCOMPARE(port.settings(), QStringLiteral("300,E,7,2"));

        QCOMPARE(error_of([&] { port.set_comm_port(0); }), int(SerialError::kInvalidPortNumber));
        QCOMPARE(error_of([&] { port.set_comm_port(256); }), int(SerialError::kInvalidPortNumber));
        port.set_comm_port(255);
        QCOMPARE(port.comm_port(), 255);
        QCOMPARE(error_of([&] { port.set_handshaking(4); }),
                 int(SerialError::kInvalidPropertyValue));
        QCOMPARE(error_of([&] { port.set_handshaking(-1); }),
                 int(SerialError::kInvalidPropertyValue));
        QCOMPARE(port.handshaking(), 0);

        Pty pty;
        QVERIFY(pty.ok());
        port.set_settings(QStringLiteral("9600,n,8,1"));
        open_on(port, 11, pty);
        QCOMPARE(error_of([&] { port.set_comm_port(12); }), int(SerialError::kPortOpen));
        QCOMPARE(port.comm_port(), 11);
    }

    void opening_fails_with_the_control_errors() {
        SerialPort port;
        // No device named for the number.
        port.set_comm_port(200);
        QCOMPARE(error_of([&] { port.set_port_open(true); }), int(SerialError::kInvalidPortNumber));
        QCOMPARE(port.last_error().description(), QStringLiteral("Invalid port number"));
        QVERIFY(!port.port_open());

        // A device that does not exist.
        map(13, QStringLiteral("/dev/pts/999999"));
        port.set_comm_port(13);
        QCOMPARE(error_of([&] { port.set_port_open(true); }), int(SerialError::kInvalidPortNumber));
        QVERIFY(port.last_error().detail().contains(QStringLiteral("/dev/pts/999999")));

        // A file that is no serial device.
        QFile plain(vrk::test::work_dir() + QStringLiteral("/not-a-port"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        map(14, plain.fileName());
        port.set_comm_port(14);
        QCOMPARE(error_of([&] { port.set_port_open(true); }), int(SerialError::kPortNotAvailable));
        QCOMPARE(port.last_error().description(),
                 QStringLiteral("The specified com port is not available"));
        QVERIFY(!port.port_open());

        // A successful open clears the last error.
        Pty pty;
        QVERIFY(pty.ok());
        open_on(port, 15, pty);
        QCOMPARE(port.last_error().number(), 0);
        QCOMPARE(port.last_error().description(), QString());
    }

    void opening_a_port_twice() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort first;
        open_on(first, 16, pty);
        QCOMPARE(error_of([&] { first.set_port_open(true); }), int(SerialError::kPortAlreadyOpen));
        QVERIFY(first.port_open());

        // Another port object (another program) on the same device.
        SerialPort second;
        second.set_comm_port(16);
        QCOMPARE(error_of([&] { second.set_port_open(true); }), int(SerialError::kPortAlreadyOpen));
        QCOMPARE(second.last_error().description(), QStringLiteral("Port already open"));
        QVERIFY(!second.port_open());

        // The first one is unharmed.
        pty.send("A\r");
        QVERIFY(wait_for(first, [&] { return first.in_buffer_count() == 2; }));
        QCOMPARE(first.input(), QStringLiteral("A\r"));
        first.set_port_open(false);
        second.set_port_open(true);
        QVERIFY(second.port_open());
    }

    void hang_up_is_survived_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("slave held elsewhere") << true;
        QTest::newRow("port alone on the slave") << false;
    }
    void hang_up_is_survived() {
        QFETCH(bool, held);
        Pty pty(held);
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 17, pty);
        QSignalSpy hangups(&port, &SerialPort::hangup);

        pty.send("partial");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() == 7; }));
        pty.close_master();
        // A wait of the link's kind ends at the hang-up, long before its time.
        QElapsedTimer t;
        t.start();
        QVERIFY(wait_for(
            port, [&] { return hangups.size() > 0; }, 5000));
        QVERIFY(t.elapsed() < 2000);
        QVERIFY(!port.port_open());
        QCOMPARE(port.last_error().number(), int(SerialError::kReadError));
        QCOMPARE(port.in_buffer_count(), 0);
        QCOMPARE(port.input(), QString());
        QVERIFY(!port.set_output(QStringLiteral("VR\n")));
        QCOMPARE(error_of([&] { (void)port.baud_rate(); }), int(SerialError::kPortNotOpen));

        // One hang-up, one signal, and the event loop stays quiet afterwards.
        platform::clock::sleep_with_events(50);
        QCOMPARE(hangups.size(), 1);
        port.set_port_open(false);
        QVERIFY(!port.port_open());

        // The same object serves a new line.
        Pty next;
        QVERIFY(next.ok());
        open_on(port, 17, next);
        next.send("B\r");
        QVERIFY(wait_for(port, [&] { return port.in_buffer_count() == 2; }));
        QCOMPARE(port.input(), QStringLiteral("B\r"));
        platform::clock::sleep_with_events(20);
        QCOMPARE(hangups.size(), 1);
    }

    void hang_up_found_while_writing() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 18, pty);
        QSignalSpy hangups(&port, &SerialPort::hangup);
        pty.close_master();
        // No event has been served: the write itself meets the dead line.
        QVERIFY(!port.set_output(QStringLiteral("VR\n")));
        QVERIFY(!port.port_open());
        QVERIFY(wait_for(port, [&] { return hangups.size() > 0; }));
        QCOMPARE(hangups.size(), 1);
    }

    void closing_and_reopening_from_a_ready_read_handler() {
        Pty pty;
        QVERIFY(pty.ok());
        SerialPort port;
        open_on(port, 19, pty);
        int calls = 0;
        QString got;
        connect(&port, &SerialPort::readyRead, this, [&] {
            ++calls;
            got += port.input();
            port.set_port_open(false);
            if (calls == 1) port.set_port_open(true);
        });
        pty.send("one\r");
        QVERIFY(wait_for(port, [&] { return calls == 1; }));
        QVERIFY(port.port_open());
        pty.send("two\r");
        QVERIFY(wait_for(port, [&] { return calls == 2; }));
        QVERIFY(!port.port_open());
        QCOMPARE(got, QStringLiteral("one\rtwo\r"));
        platform::clock::sleep_with_events(20);
        QCOMPARE(calls, 2);
    }
};

VRK_TEST_CLASS(TestSerialPort)
#include "tst_serial_port.moc"

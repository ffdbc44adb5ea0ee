/*
 * Drives a serial line through QSerialPort while keeping the numbered errors and property rules of
 * the older control. Setters check and store their values, then push them to the device if it is
 * open; opening applies the stored values in one go. Errors raised here go through fail(), which
 * records them before throwing. A hang-up takes two steps: on_error() marks the line as gone, and
 * a queued finish_hangup() closes the device and emits the signal. The system calls here fill gaps
 * in QSerialPort: the real rate, the hang-up state and the bytes not yet fetched.
 */
#include "platform/serial_port.h"

#include "platform/port_map.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// The parsed form of the settings text; the defaults equal "9600,n,8,1".
struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data = QSerialPort::Data8;
    QSerialPort::StopBits stop = QSerialPort::OneStop;
};

// Returns nothing unless the whole text is valid, so callers can use it as a check as well as a
// parser. Nothing is trimmed: "9600, n,8,1" fails because its parity part is two characters long.
std::optional<LineSettings> parse_settings(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) return std::nullopt;
    LineSettings s;

    const QString& baud = parts[0];
    // Nine digits give at most 999999999, which fits in a qint32, so toInt() below cannot
    // overflow.
    if (baud.isEmpty() || baud.size() > 9) return std::nullopt;
    // toInt() alone would also take a sign, as in "+9600"; only plain digits are wanted.
    for (QChar c : baud)
        if (c < u'0' || c > u'9') return std::nullopt;
    s.baud = baud.toInt();
    // Texts such as "0" or "000" pass the digit check and are refused here.
    if (s.baud <= 0) return std::nullopt;

    if (parts[1].size() != 1) return std::nullopt;
    switch (parts[1][0].toLower().unicode()) {
    case u'n':
        s.parity = QSerialPort::NoParity;
        break;
    case u'e':
        s.parity = QSerialPort::EvenParity;
        break;
    case u'o':
        s.parity = QSerialPort::OddParity;
        break;
    case u'm':
        s.parity = QSerialPort::MarkParity;
        break;
    case u's':
        s.parity = QSerialPort::SpaceParity;
        break;
    default:
        return std::nullopt;
    }

    const QString& data = parts[2];
    if (data == QLatin1String("5"))
        s.data = QSerialPort::Data5;
    else if (data == QLatin1String("6"))
        s.data = QSerialPort::Data6;
    else if (data == QLatin1String("7"))
        s.data = QSerialPort::Data7;
    else if (data == QLatin1String("8"))
        s.data = QSerialPort::Data8;
    else
        return std::nullopt;

    if (parts[3] == QLatin1String("1"))
        s.stop = QSerialPort::OneStop;
    else if (parts[3] == QLatin1String("2"))
        s.stop = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

// Modes 2 and 3 give the same result because QSerialPort takes a single flow control; mode 3
// therefore runs without XON/XOFF.
QSerialPort::FlowControl flow_of(int handshaking) {
    switch (handshaking) {
    case 1:
        return QSerialPort::SoftwareControl;
    case 2:
    case 3:
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

QString system_text(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) ||     \
                           defined(__arm__) || defined(__riscv))
// The kernel's termios2, which holds the rate as a number; glibc's termios
// knows only the standard rate codes and cannot name 256000.
struct KernelTermios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
// The request number encodes the size of the structure, so the field layout above must match the
// kernel's exactly.
constexpr unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);

// Returns 0 when the rate cannot be had this way, which sends baud_rate() on to the termios codes.
// A rate too large for an int counts as unknown too.
int kernel_rate(int fd) {
    KernelTermios2 t{};
    if (::ioctl(fd, kGetTermios2, &t) != 0) return 0;
    return t.c_ospeed <= static_cast<speed_t>(INT_MAX) ? static_cast<int>(t.c_ospeed) : 0;
}
#else
int kernel_rate(int) {
    return 0;
}
#endif

// Translates a termios speed code to bits per second. The codes need not equal the rates they
// stand for, hence the table; B0 and codes not listed give 0, which baud_rate() reports as an
// unknown rate.
int rate_of_code(speed_t code) {
    struct Pair {
        speed_t code;
        int rate;
    };
    static const Pair table[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const Pair& p : table)
        if (p.code == code) return p.rate;
    return 0;
}

// A hung-up line stays readable with POLLHUP (or POLLERR) set; a spurious
// wake-up or a full output queue does not.
bool line_hung_up(int fd) {
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 makes this a snapshot that never blocks. A failed poll, such as an
    // interrupted one, is not taken as proof of a hang-up.
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool is_pseudo_terminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // The slave ends of Unix 98 pseudo-terminals (UNIX98_PTY_SLAVE_MAJOR
    // and the seven majors after it).
    const unsigned m = major(st.st_rdev);
    // Eight majors in all, 136 to 143.
    return m >= 136 && m <= 143;
}

} // namespace

// ---- SerialError ----------------------------------------------------------------------

SerialError::SerialError(int number, QString detail)
    : number_(number), description_(standard_text(number)), detail_(std::move(detail)) {
    // Builds the text once, because what() must return a pointer that stays valid as long as the
    // object. Number 8002 with detail "COM300" gives "8002: Invalid port number (COM300)".
    QString w = QString::number(number_) + QStringLiteral(": ") + description_;
    if (!detail_.isEmpty()) w += QStringLiteral(" (") + detail_ + u')';
    what_ = w.toStdString();
}

SerialError::SerialError(int number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source)) {
    QString w = QString::number(number_) + QStringLiteral(": ") + description_;
    if (!source_.isEmpty()) w += QStringLiteral(" (") + source_ + u')';
    what_ = w.toStdString();
}

// Maps a number to the control's wording; 0 means no error and has an empty text, and numbers not
// listed share a general one.
QString SerialError::standard_text(int number) {
    switch (number) {
    case 0:
        return QString();
    case kInvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    case kPortOpen:
        return QStringLiteral("Operation not valid while the port is opened");
    case kInvalidPortNumber:
        return QStringLiteral("Invalid port number");
    case kPortAlreadyOpen:
        return QStringLiteral("Port already open");
    case kPortNotAvailable:
        return QStringLiteral("The specified com port is not available");
    case kSetStateFailed:
        return QStringLiteral("Could not set comm state");
    case kPortNotOpen:
        return QStringLiteral("Operation valid only when the port is open");
    case kReadError:
        return QStringLiteral("Error reading comm device");
    case kGetStateFailed:
        return QStringLiteral("Internal error retrieving device control block for the port");
    default:
        return QStringLiteral("Serial port error");
    }
}

// ---- SerialPort -------------------------------------------------------------------------

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &SerialPort::readyRead);
    // This is a direct connection within one thread, so on_error() runs inside the QSerialPort
    // call that hit the error, and port_open() may change during such a call.
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::on_error);
}

SerialPort::~SerialPort() {
    close_device();
}

// Records the error before throwing, so last_error() agrees with what the caller catches. It is
// const, with last_error_ mutable, because baud_rate() is const and fails through it.
void SerialPort::fail(SerialError e) const {
    last_error_ = e;
    throw e;
}

void SerialPort::set_comm_port(int n) {
    // The open check comes first: an out-of-range number on an open port reports 8000, not 8002.
    if (port_open()) fail(SerialError(SerialError::kPortOpen));
    if (n < 1 || n > 255) fail(SerialError(SerialError::kInvalidPortNumber, ports::port_name(n)));
    comm_port_ = n;
}

QString SerialPort::port_name() const {
    return ports::port_name(comm_port_);
}

void SerialPort::set_settings(const QString& text) {
    if (!parse_settings(text))
        fail(SerialError(SerialError::kInvalidPropertyValue, QStringLiteral("Settings ") + text));
    // Stored before the device is asked, so a refused but well-formed text stays and is used by
    // the next open.
    settings_ = text;
    if (port_open()) apply_settings_to_device();
}

void SerialPort::set_handshaking(int mode) {
    if (mode < 0 || mode > 3)
        fail(SerialError(SerialError::kInvalidPropertyValue,
                         QStringLiteral("Handshaking ") + QString::number(mode)));
    // Kept even if the device refuses it below, just as the settings text is.
    handshaking_ = mode;
    if (port_open()) {
        if (!port_.setFlowControl(flow_of(handshaking_))) {
            SerialError err(SerialError::kSetStateFailed,
                            device_ + QStringLiteral(": ") + port_.errorString());
            port_.clearError();
            fail(err);
        }
        // RTS changes hands with the mode: going from 2 to 0 ends hardware control, and the line
        // must then be put back to what rts_enable_ says.
        apply_modem_lines();
    }
}

void SerialPort::set_dtr_enable(bool on) {
    dtr_enable_ = on;
    if (port_open()) apply_modem_lines();
}

// Under hardware handshaking the value is only remembered; apply_modem_lines() uses it once the
// mode leaves RTS free.
void SerialPort::set_rts_enable(bool on) {
    rts_enable_ = on;
    if (port_open()) apply_modem_lines();
}

bool SerialPort::port_open() const {
    // Between a hang-up and its queued clean-up QSerialPort is still open, but callers must
    // already see the port as closed.
    return port_.isOpen() && !line_gone_;
}

void SerialPort::set_port_open(bool open) {
    if (open)
        open_device();
    else
        close_device();
}

// Looks up the device, hands the stored configuration to QSerialPort, opens it and then sorts any
// failure into the control's error numbers. Failures before the device is opened leave the object
// closed, ready for another try.
void SerialPort::open_device() {
    if (port_open()) fail(SerialError(SerialError::kPortAlreadyOpen, port_name()));
    // A connection that hung up and has not been cleaned up yet.
    close_device();
    // Cleared only after the already-open check and before the steps that can fail, so whatever
    // last_error() holds afterwards belongs to this attempt or to the connection it made.
    last_error_ = SerialError();

    const QString dev = ports::device_for(comm_port_);
    if (dev.isEmpty())
        fail(SerialError(SerialError::kInvalidPortNumber,
                         port_name() + QStringLiteral(": no device")));
    if (!QFileInfo::exists(dev))
        fail(
            SerialError(SerialError::kInvalidPortNumber, dev + QStringLiteral(": no such device")));
    device_ = dev;

    // Settings were checked when they were set.
    const LineSettings s = parse_settings(settings_).value_or(LineSettings{});
    // On a closed port these setters only store their values; open() applies them to the device.
    port_.setPortName(dev);
    port_.setBaudRate(s.baud);
    port_.setParity(s.parity);
    port_.setDataBits(s.data);
    port_.setStopBits(s.stop);
    port_.setFlowControl(flow_of(handshaking_));
    // QSerialPort opens the device raw (no echo, no line editing, no CR/LF
    // translation, VMIN = VTIME = 0), locks it against other programs and
    // flushes both queues.
    if (!port_.open(QIODevice::ReadWrite)) {
        // Both the code and the text are read here because clearError() below wipes them.
        const QSerialPort::SerialPortError e = port_.error();
        SerialError err;
        const QString detail = dev + QStringLiteral(": ") + port_.errorString();
        if (e == QSerialPort::DeviceNotFoundError)
            err = SerialError(SerialError::kInvalidPortNumber, detail);
        else if (e == QSerialPort::PermissionError &&
                 ::access(dev.toLocal8Bit().constData(), R_OK | W_OK) == 0)
            // Allowed to use the device, yet refused: another program holds
            // its lock or has it open exclusively.
            err = SerialError(SerialError::kPortAlreadyOpen, detail);
        else
            err = SerialError(SerialError::kPortNotAvailable, detail);
        port_.clearError();
        fail(err);
    }
    // Raised only after a successful open. A hang-up clean-up still queued from the previous
    // connection then carries an older number and is dropped by finish_hangup().
    ++generation_;
    line_gone_ = false;
    // Whatever the line held before this open is not for this connection.
    port_.clear(QSerialPort::Input);
    // clear() empties the system's queue; this drops anything QSerialPort itself already holds.
    port_.readAll();
    apply_modem_lines();
    port_.clearError();
}

// Also works on a closed port, which open_device() and the destructor rely on. Pending output is
// flushed only while the line is there. device_ and last_error_ are kept, so the reason for a
// hang-up can still be read after the close.
void SerialPort::close_device() {
    if (port_.isOpen()) {
        if (!line_gone_) port_.flush();
        port_.close();
    }
    line_gone_ = false;
    port_.clearError();
}

void SerialPort::apply_settings_to_device() {
    const LineSettings s = parse_settings(settings_).value_or(LineSettings{});
    // Rate and stop bits must succeed on any device, pseudo-terminals included.
    bool ok = port_.setBaudRate(s.baud) && port_.setStopBits(s.stop);
    // A pseudo-terminal carries whole bytes: the system keeps it at 8 data
    // bits without parity and refuses anything else, which is no fault.
    const bool framed = !is_pseudo_terminal(port_.handle());
    // The call is made in any case, but its refusal counts only on a real line: "9600,e,7,1" on a
    // pseudo-terminal passes without an error.
    if (ok && !port_.setDataBits(s.data) && framed) ok = false;
    if (ok && !port_.setParity(s.parity) && framed) ok = false;
    if (!ok) {
        SerialError err(SerialError::kSetStateFailed,
                        device_ + QStringLiteral(": ") + port_.errorString());
        port_.clearError();
        fail(err);
    }
    port_.clearError();
}

void SerialPort::apply_modem_lines() {
    // Pseudo-terminals and some adapters have no modem lines; the calls then
    // fail with "unsupported operation", which is no fault of the line.
    port_.setDataTerminalReady(dtr_enable_);
    // Under hardware flow control the driver moves RTS itself, so it must not be set by hand.
    if (flow_of(handshaking_) != QSerialPort::HardwareControl) port_.setRequestToSend(rts_enable_);
    port_.clearError();
}

// Asks the kernel for the numeric rate first and falls back to the termios codes, which can
// express only the rates in the table.
int SerialPort::baud_rate() const {
    if (!port_open()) fail(SerialError(SerialError::kPortNotOpen, port_name()));
    const int fd = port_.handle();
    if (state_unreadable_)
        fail(SerialError(SerialError::kGetStateFailed, device_ + QStringLiteral(": unreadable")));
    if (const int rate = kernel_rate(fd); rate > 0) return rate;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int e = errno;
        SerialError err(SerialError::kGetStateFailed,
                        device_ + QStringLiteral(": ") + system_text(e));
        err.set_os_error(e);
        fail(err);
    }
    const int rate = rate_of_code(::cfgetospeed(&t));
    if (rate <= 0)
        fail(SerialError(SerialError::kGetStateFailed, device_ + QStringLiteral(": unknown rate")));
    return rate;
}

// Changes the device only. With Settings at "9600,n,8,1", a rate of 256000 set here lasts until
// the port is reopened or Settings is assigned again, when 9600 returns.
void SerialPort::set_baud_rate(int baud) {
    if (!port_open()) fail(SerialError(SerialError::kPortNotOpen, port_name()));
    if (baud <= 0)
        fail(SerialError(SerialError::kInvalidPropertyValue,
                         QStringLiteral("baud rate ") + QString::number(baud)));
    if (!port_.setBaudRate(baud)) {
        SerialError err(SerialError::kSetStateFailed,
                        device_ + QStringLiteral(": ") + port_.errorString());
        port_.clearError();
        fail(err);
    }
}

void SerialPort::pull_from_system() {
    // Characters the system holds but the event loop has not fetched yet
    // count as received, as they did for the control.
    int waiting = 0;
    // A wait of 0 fetches what is there without blocking, and is skipped when the system reports
    // nothing waiting.
    if (::ioctl(port_.handle(), FIONREAD, &waiting) == 0 && waiting > 0) port_.waitForReadyRead(0);
}

int SerialPort::in_buffer_count() {
    if (!port_open()) return 0;
    pull_from_system();
    // Checked again because the fetch can run into a hang-up, which on_error() records before the
    // call returns.
    if (!port_open()) return 0;
    const qint64 n = port_.bytesAvailable();
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

QString SerialPort::input() {
    if (!port_open()) return QString();
    pull_from_system();
    if (!port_open()) return QString();
    return QString::fromLatin1(port_.readAll());
}

bool SerialPort::set_output(const QString& text) {
    if (!port_open()) return false;
    // Latin-1 holds codes up to 255; characters beyond that cannot be sent as they are.
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty()) return true;
    if (port_.write(bytes) != bytes.size()) return false;
    // Hand the bytes to the system now rather than on the next turn of the
    // event loop, so that a plain sleep or a close right after still sends them.
    port_.flush();
    // The flush may itself discover a hang-up, so the state is read after it rather than assumed.
    return port_open();
}

void SerialPort::on_error(QSerialPort::SerialPortError error) {
    // Other codes, such as an unsupported operation from the modem-line calls, say nothing about
    // the line being lost.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    // One hang-up can raise several errors; the first marks the line, and the rest stop here so
    // that hangup() is queued once.
    if (!port_.isOpen() || line_gone_) return;
    // An error alone is not enough: the descriptor is polled, and a line that is still up stays
    // open.
    if (!line_hung_up(port_.handle())) return;
    line_gone_ = true;
    last_error_ =
        SerialError(SerialError::kReadError, device_ + QStringLiteral(": the line went away (") +
                                                 port_.errorString() + u')');
    // Qt reports this from inside its own read notifier; the device is
    // closed once that has returned.
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this, [this, g] { finish_hangup(g); }, Qt::QueuedConnection);
}

void SerialPort::finish_hangup(quint64 generation) {
    // Example: the line drops on opening 3 and the program reopens at once, making 4; the call
    // carrying 3 returns without closing the new connection or emitting hangup().
    if (generation != generation_) return;
    // The caller may have closed the port already, which resets the flag; the signal is still
    // emitted, so a waiting event loop ends.
    if (line_gone_) close_device();
    emit hangup();
}

} // namespace platform

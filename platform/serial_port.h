#pragma once
// The serial port object of a program, with the properties of the serial
// communications control the programs were written for (CommPort, Settings,
// Handshaking, DTREnable, RTSEnable, PortOpen, InBufferCount, Input, Output)
// and the true baud rate of the open port in place of the operating-system
// handle calls.
//
// Characters are Latin-1 bytes both ways. Input is always text; NUL
// characters are kept and the end-of-file character (26) is not honoured.
// The line runs raw: no echo, no line editing, no CR/LF translation.
//
// Errors. Opening and configuring throw SerialError, which carries a number
// and a description in the manner of the control's run-time errors; the
// same error stays readable as last_error() until the next successful open.
// Reading and writing never throw: on a closed port InBufferCount is 0,
// Input is "" and Output writes nothing.
//
//   380  "Invalid property value"            Settings text or Handshaking
//                                             value the port cannot take, a
//                                             baud rate of 0 or less
//   8000 "Operation not valid while the port is opened"
//                                             CommPort changed while open
//   8002 "Invalid port number"               port number outside 1 to 255,
//                                             no device mapped to it, or the
//                                             device does not exist
//   8005 "Port already open"                 this object is open already, or
//                                             another program holds the device
//   8010 "The specified com port is not available"
//                                             the device exists but cannot be
//                                             opened (permissions, not a serial
//                                             device, I/O error)
//   8015 "Could not set comm state"          the open device refused new
//                                             settings or a baud rate
//   8018 "Operation valid only when the port is open"
//                                             the baud rate read or set on a
//                                             closed port
//   8020 "Error reading comm device"         the line went away (hang-up);
//                                             recorded, not thrown
//   8021 "Internal error retrieving device control block for the port"
//                                             the baud rate could not be read
//
// Hang-up. When the line goes away while the port is open (a pseudo-
// terminal's other side closed, an adapter pulled out), PortOpen reports
// false at once, last_error() becomes 8020, the port closes itself on the
// next turn of the event loop and emits hangup(). Opening again is allowed.
//
// Waiting: readyRead() is emitted when characters arrive and hangup() when
// the line went away; a wait is a nested QEventLoop that both signals quit.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <exception>
#include <string>

namespace platform {

class SerialError : public std::exception {
public:
    enum : int {
        kInvalidPropertyValue = 380,
        kPortOpen = 8000,
        kInvalidPortNumber = 8002,
        kPortAlreadyOpen = 8005,
        kPortNotAvailable = 8010,
        kSetStateFailed = 8015,
        kPortNotOpen = 8018,
        kReadError = 8020,
        kGetStateFailed = 8021,
    };

    SerialError() = default;
    // The description is the standard text of the number.
    SerialError(int number, QString detail = QString());
    // An error raised by a layer above with a text of its own, naming the
    // object that raised it (its source).
    SerialError(int number, QString description, QString source);

    // 0 for no error.
    int number() const { return number_; }
    QString description() const { return description_; }
    // The device and the system's reason, for traces and message boxes;
    // may be "".
    QString detail() const { return detail_; }
    // The object that raised it ("" for the port layer's own errors).
    QString source() const { return source_; }
    // The system's error number behind it (errno), 0 when none.
    int os_error() const { return os_error_; }
    void set_os_error(int e) { os_error_ = e; }

    const char* what() const noexcept override { return what_.c_str(); }

    static QString standard_text(int number);

private:
    int number_ = 0;
    int os_error_ = 0;
    QString description_;
    QString detail_;
    QString source_;
    std::string what_;
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // ---- Configuration ----------------------------------------------------------

    // The port number, 1 to 255 (default 1). Throws 8002 outside that range
    // and 8000 while the port is open.
    int comm_port() const { return comm_port_; }
    void set_comm_port(int n);
    // "COM" followed by the port number.
    QString port_name() const;

    // "baud,parity,data,stop", such as "9600,n,8,1" (the default): baud a
    // positive decimal number, parity one of n, e, o, m, s (either case),
    // data bits 5 to 8, stop bits 1 or 2. Throws 380 for any other text. On
    // an open port the new settings take effect at once (8015 when the
    // device refuses them; the text is kept all the same). A pseudo-terminal
    // always carries whole bytes; its refusal of 7 data bits or parity is
    // not an error.
    QString settings() const { return settings_; }
    void set_settings(const QString& text);

    // 0 none (default), 1 XON/XOFF, 2 RTS/CTS, 3 RTS/CTS and XON/XOFF (the
    // port can do only one of them and does RTS/CTS). Throws 380 outside 0 to 3.
    int handshaking() const { return handshaking_; }
    void set_handshaking(int mode);

    // The modem lines DTR and RTS while the port is open (both raised by
    // default, as the system raises them on open). A device without modem
    // lines, such as a pseudo-terminal, ignores them without an error.
    bool dtr_enable() const { return dtr_enable_; }
    void set_dtr_enable(bool on);
    bool rts_enable() const { return rts_enable_; }
    void set_rts_enable(bool on);

    // ---- Opening and closing ------------------------------------------------------

    bool port_open() const;
    // True opens the device of CommPort (platform/port_map.h) with the
    // settings in raw mode, discards any input waiting there and sets DTR
    // and RTS as enabled; throws SerialError when that fails. False closes;
    // closing a closed port does nothing.
    void set_port_open(bool open);
    // The device that the last open used ("" before the first).
    QString device() const { return device_; }

    // ---- The true baud rate -----------------------------------------------------------

    // The rate of the open port as the system holds it. Throws 8018 when the
    // port is not open, 8021 when the system does not tell.
    int baud_rate() const;
    // Sets the rate of the open port, any rate the device takes (230400,
    // 256000, ...); Settings keeps its text. Throws 8018 when the port is
    // not open, 380 for a rate of 0 or less, 8015 when the device refuses it.
    void set_baud_rate(int baud);

    // Tests: while set, reading the rate of the open port fails as on a
    // system that cannot tell it (8021).
    void set_state_unreadable_for_tests(bool on) { state_unreadable_ = on; }

    // ---- Characters ---------------------------------------------------------------------

    // The number of characters received and not yet read; 0 when closed.
    int in_buffer_count();
    // All characters waiting, emptying the buffer; "" when closed.
    QString input();
    // Sends text as Latin-1 bytes. False (and nothing sent) when the port is
    // not open or the line refused the bytes.
    bool set_output(const QString& text);

    // ---- Errors -------------------------------------------------------------------

    // The last error raised or recorded; number 0 when none since the last
    // successful open.
    const SerialError& last_error() const { return last_error_; }

signals:
    void readyRead();
    void hangup();

private:
    [[noreturn]] void fail(SerialError e) const;
    void open_device();
    void close_device();
    void apply_settings_to_device();
    void apply_modem_lines();
    void on_error(QSerialPort::SerialPortError error);
    void finish_hangup(quint64 generation);
    void pull_from_system();

    QSerialPort port_;
    int comm_port_ = 1;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int handshaking_ = 0;
    bool dtr_enable_ = true;
    bool rts_enable_ = true;
    QString device_;
    mutable SerialError last_error_;
    // Set from the moment a hang-up is seen until the device is closed.
    bool line_gone_ = false;
    bool state_unreadable_ = false;
    // Counts the openings, so that a late hang-up clean-up never closes a
    // newer connection.
    quint64 generation_ = 0;
};

} // namespace platform

// Connecting to the instrument: the communication settings, the port, the
// identity check and the channel types.
#include "common/end_program.h"
#include "common/names.h"
#include "link/link_screen.h"
#include "link/modelzorp.h"
#include "link/modelzorp_state.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "platform/prompter.h"
#include "platform/serial_port.h"

namespace modelzorp {
namespace {

constexpr int kIdentityTries = 4;
constexpr double kTypeTimeoutS = 0.2;
// Ending the program from a prompt of the connection.
constexpr int kCancelCode = 1;

// The set-up dialog, shown modally after being hidden, with the error text
// or, without one, the text it showed last; returns after Continue (Abort
// there ends the program).
void show_setup_dialog(const std::optional<QString>& err) {
    link_screen::screen().show_setup_dialog(err);
}

// The message after a failed open; a number whose device is unknown or does
// not exist (the port object's invalid-port error) gets the warning to pick
// a valid one.
void show_open_error(Integer port, const QString& err) {
    platform::MessageRequest req;
    req.text =
        QStringLiteral("Error opening COM") + QString::number(port) + QStringLiteral(":") + err;
    if (MSComm1().last_error().number() == platform::SerialError::kInvalidPortNumber) {
        req.text += names::kCrLf + names::kCrLf + QStringLiteral("Select a valid COM port number");
        req.icon = platform::MsgIcon::Warning;
    } else {
        req.text += names::kCrLf + QStringLiteral("Verify settings on ") + names::kModelName +
                    QStringLiteral(" series");
    }
    platform::prompter().message_box(req);
}

// A port number stands for a device here: the error names it and the
// system's reason, or the user could not tell a missing adapter from a
// wrong mapping.
QString described(const platform::SerialError& e) {
    return e.detail().isEmpty() ? e.description() : e.description() + names::kCrLf + e.detail();
}

} // namespace

QString open_instrument_port() {
    detail::State& s = detail::state();
    platform::SerialPort& port = MSComm1();
    s.port = &port;
    try {
        port.set_comm_port(szor::comm_port());
        port.set_settings(QStringLiteral("9600,") + szor::comm_parity_bits() +
                          QStringLiteral(",1"));
        port.set_handshaking(0);
    } catch (const platform::SerialError& e) {
        // The port object refused its configuration: reported the way a
        // refused open is, so the user gets the set-up dialog.
        return QStringLiteral("Unable to open ") + port.port_name() + names::kCrLf + described(e);
    }
    rs232::attach_port(&port, szor::comm_id());
    const QString err = rs232::open_port(port, szor::comm_baud() + u',' + szor::comm_parity_bits() +
                                                   QStringLiteral(",1"));
    if (err.isEmpty()) return QString();
    const platform::SerialError& last = port.last_error();
    return err + names::kCrLf + (last.number() != 0 ? described(last) : QString());
}

void close_instrument_port() {
    detail::State& s = detail::state();
    if (s.port) rs232::close_port(*s.port);
    s.port = nullptr;
}

void connect_instrument() {
    szor::load_comm_settings();
    platform::SerialPort& port = MSComm1();
    QString identity_error; // the last failed identity check of this call
    for (;;) {
        while (rs232::port_is_open(port)) {
            platform::MessageRequest req;
            req.text = rs232::port_name(port) + QStringLiteral(" is already open") + names::kCrLf +
                       names::kCrLf + QStringLiteral("Please select another COM port");
            req.buttons = platform::MsgButtons::RetryCancel;
            req.icon = platform::MsgIcon::Warning;
            if (platform::prompter().message_box(req) != platform::MsgAnswer::Retry)
                tolz::end_program_now(kCancelCode);
            // The port is held by this program: let it go, so that the
            // dialog can list it and the next round does not find it open
            // again for ever.
            rs232::close_port(port);
            detail::state().port = nullptr;
            // The dialog keeps the text it showed last.
            show_setup_dialog(std::nullopt);
        }

        QString err = open_instrument_port();
        while (!err.isEmpty()) {
            // Whatever the failed open left open goes: the dialog's probe and
            // the next try need the port closed.
            if (rs232::port_is_open(port)) close_instrument_port();
            show_open_error(szor::comm_port(), err);
            show_setup_dialog(identity_error);
            err = open_instrument_port();
        }

        QString id_err;
        for (int i = 0; i < kIdentityTries; ++i) {
            id_err = check_identity();
            if (id_err.isEmpty()) break;
        }
        if (id_err.isEmpty()) break;
        identity_error = id_err;
        close_instrument_port();
        show_setup_dialog(id_err);
    }

    detail::State& s = detail::state();
    for (Integer ch = 1; ch <= 3; ++ch)
        s.channel_types[static_cast<size_t>(ch - 1)] =
            query_text(QStringLiteral("TY") + QString::number(ch), kTypeTimeoutS);
}

} // namespace modelzorp

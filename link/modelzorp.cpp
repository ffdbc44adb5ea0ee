/*
 * Turns commands with time-outs in seconds into exchanges of the link, which counts in
 * milliseconds. Text queries end in query_repeat and set commands in the link's send_until_ok,
 * while the hex readers use the link's typed readers at its floor time-out. The channel variants
 * put the selected channel into the command, so select_channel has to run before them. The
 * selection, the channel types and the identity live in one state object, which connect_instrument
 * shares.
 */
#include "link/modelzorp.h"

#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/hexstr.h"
#include "link/modelzorp_state.h"
#include "link/szor.h"
#include "platform/serial_port.h"

#include <cmath>

namespace modelzorp {

namespace detail {
// Built on first use and the same object for each source file that calls it.
State& state() {
    static State s;
    return s;
}
} // namespace detail

namespace {
using detail::state;

// A query waits |t| seconds; a set keeps the sign, so that a negative
// time-out asks for the link's floor.
double query_ms(double timeout_s) {
    return std::fabs(timeout_s) / 0.001;
}
// With -0.2 a set passes -200 ms, which the link raises to its minimum; a query passes 200 ms.
double set_ms(double timeout_s) {
    return timeout_s / 0.001;
}

QString with_channel(const QString& command) {
    return insert_channel(command, state().current_channel);
}
} // namespace

platform::SerialPort& MSComm1() {
    static platform::SerialPort port;
    // The name is set on the first call; rs232::port_baud gives it as the source of the errors it
    // raises.
    if (port.objectName().isEmpty()) port.setObjectName(QStringLiteral("MSComm1"));
    return port;
}

// ---- Queries ------------------------------------------------------------------------

QString query_repeat(const QString& command, double timeout_s, Integer tries, const QString& id) {
    // An empty id leaves the link's prefix as it was; any other id stays in force for later
    // exchanges too.
    if (!id.isEmpty()) rs232::set_id_prefix(id);
    const double ms = query_ms(timeout_s);
    rs232::Exchange e;
    Integer done = 0;
    // The link itself repeats a silent command and asks the user, so an empty text here means Skip
    // or an empty reply line. The command goes out once even when tries is 0 or less. A refused
    // exchange is not repeated, and its text, such as "!COM3 Busy!", is returned like a reply.
    do {
        e = rs232::exchange(command, ms);
        ++done;
    } while (e.text.isEmpty() && e.outcome != rs232::Outcome::Refused && done < tries);
    return e.text;
}

QString query_text(const QString& command, double timeout_s) {
    return query_repeat(command, timeout_s, 3, szor::comm_id());
}

QString query_with_tries(const QString& command, double timeout_s, Integer tries) {
    return query_repeat(command, timeout_s, tries, szor::comm_id());
}

QString query_channel_text(const QString& command, double timeout_s) {
    return query_repeat(with_channel(command), timeout_s, 3, szor::comm_id());
}

Single query_channel_single(const QString& command, double timeout_s) {
    // A reply that is no number has no value; 0, like a skipped reader.
    return static_cast<Single>(
        tolz::to_double_dot(query_channel_text(command, timeout_s)).value_or(0));
}

Long query_channel_long(const QString& command, double timeout_s) {
    const double v = tolz::to_double_dot(query_channel_text(command, timeout_s)).value_or(0);
    // Written as a negated range so that NaN fails it too, because casting such a value to Long
    // would be undefined. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<Long>(tolz::round_half_even(v));
}

Long query_channel_hex_long(const QString& command) {
    // A skipped or refused read gives 0 here, just like a reply of 0; read_channel_hex_long keeps
    // them apart.
    return read_channel_hex_long(command).value_or(0);
}

std::optional<Long> read_channel_hex_long(const QString& command) {
    return rs232::read_hex_long(with_channel(command), rs232::kFloorRequestMs, false);
}

Byte query_channel_hex_byte(const QString& command) {
    // The link accepts exactly two hex digits, so the value is 0 to 255 and the cast loses
    // nothing.
    return static_cast<Byte>(rs232::query_hex_byte(with_channel(command), rs232::kFloorRequestMs));
}

// ---- Set commands -------------------------------------------------------------------

bool send_command(const QString& command, double timeout_s, rs232::Shown shown) {
    // After three replies other than OK the user is asked; Retry starts another three, Skip gives
    // false.
    return rs232::send_until_ok(command, set_ms(timeout_s), 3, shown);
}

bool send_channel_command(const QString& command, double timeout_s) {
    return send_command(with_channel(command), timeout_s);
}

bool send_hex_long(const QString& command, Long value) {
    return rs232::send_until_ok(command + hexstr::long_to_hex(value, 8), rs232::kFloorRequestMs, 3);
}

bool send_channel_hex_long(const QString& command, Long value) {
    return send_hex_long(with_channel(command), value);
}

// ---- Identity and channels ----------------------------------------------------------

QString check_identity() {
    auto& s = state();
    // Cleared before asking, so a failed check leaves no rate or version of an earlier instrument
    // behind.
    s.tick_rate = 0;
    s.firmware.clear();
    double timeout = 0;
    if (platform::SerialPort* port = rs232::attached_port()) {
        try {
            // Always below the link's floor, so the floor applies.
            timeout = rs232::line_time_ms(rs232::port_baud(*port));
        } catch (const platform::SerialError&) {
            timeout = 0;
        }
    }
    // One send without retries or a prompt, so that connect_instrument can repeat the check
    // itself. At 9600 baud the time-out is 768 * 10 * 1000 / 9600 = 800 ms.
    s.identity_reply = rs232::read_reply_once(QStringLiteral("VR"), timeout);
    QString version;
    const QString error = identity_error(s.identity_reply, version);
    if (error.isEmpty()) {
        s.tick_rate = kTickRate;
        s.firmware = version;
    }
    return error;
}

QString firmware_version() {
    return state().firmware;
}
QString version_reply() {
    return state().identity_reply;
}
Single tick_rate() {
    return state().tick_rate;
}

QString channel_type(Integer channel) {
    // Channels count from 1 and the array from 0; the check keeps the index within 0 to 2.
    if (channel < 1 || channel > 3) return QStringLiteral("NONE");
    return state().channel_types[static_cast<size_t>(channel - 1)];
}

void select_channel(Integer channel) {
    // The number is stored unchecked and before the query, so it stays selected even if the user
    // skips the type query; the type is then empty.
    state().current_channel = channel;
    state().current_type = query_text(QStringLiteral("TY") + QString::number(channel), 0.2);
}

Integer current_channel() {
    return state().current_channel;
}
QString current_channel_type() {
    return state().current_type;
}
QString current_type_prefix() {
    return state().current_type.left(3);
}

QString channel_caption(const QString& prefix) {
    return channel_caption_for(prefix, state().current_channel, state().current_type);
}

// ---- Other services -------------------------------------------------------------------

void save_nonvolatile() {
    // The second starts before the send, so a slow send uses up part of it. It is checked only
    // between queries, and one that waits long can run past it.
    const double deadline = tolz::ms_clock() + 1000;
    send_command(QStringLiteral("@@"), 0.2);
    // Each query waits for its reply, so this loop sleeps in the link.
    while (tolz::ms_clock() < deadline)
        if (query_text(QStringLiteral("@@?"), 0.2) == QLatin1String("2")) break;
}

} // namespace modelzorp

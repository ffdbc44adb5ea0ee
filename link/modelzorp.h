#pragma once
// The instrument command layer: connects to the instrument named by the
// communication settings, identifies it, keeps its channel types and firmware
// version, and offers the queries and set commands every dialog uses.
// Time-outs here are seconds: a query drops the sign, a set keeps it (a
// negative one asks for the link's floor).
#include "common/types.h"
#include "link/rs232.h"
#include "link/zorp_words.h"

#include <QString>
#include <optional>

namespace platform {
class SerialPort;
}

namespace modelzorp {

// The program's one serial port object.
platform::SerialPort& MSComm1();

// ---- Connection ------------------------------------------------------------------
// Returns only when connected; the user may end the program on the way.
void connect_instrument();
void close_instrument_port();
// Opens the port from the communication settings; "" or the error text.
QString open_instrument_port();

// ---- Queries ------------------------------------------------------------------------
QString query_repeat(const QString& command, double timeout_s, Integer tries, const QString& id);
QString query_text(const QString& command, double timeout_s);
QString query_with_tries(const QString& command, double timeout_s, Integer tries);
QString query_channel_text(const QString& command, double timeout_s);
Single query_channel_single(const QString& command, double timeout_s);
Long query_channel_long(const QString& command, double timeout_s);
Long query_channel_hex_long(const QString& command);
// As query_channel_hex_long, but nothing when the user skipped the read.
std::optional<Long> read_channel_hex_long(const QString& command);
Byte query_channel_hex_byte(const QString& command);

// ---- Set commands (the reply must be "OK") ----------------------------------------
bool send_command(const QString& command, double timeout_s,
                  rs232::Shown shown = rs232::Shown::Plain);
bool send_channel_command(const QString& command, double timeout_s);
bool send_hex_long(const QString& command, Long value);
bool send_channel_hex_long(const QString& command, Long value);

// ---- Identity and channels ----------------------------------------------------------
QString check_identity();
QString firmware_version();
QString version_reply();
Single tick_rate();
QString channel_type(Integer channel);
void select_channel(Integer channel);
Integer current_channel();
QString current_channel_type();
QString current_type_prefix();
QString channel_caption(const QString& prefix);

// ---- Other services -------------------------------------------------------------------
void save_nonvolatile();

} // namespace modelzorp

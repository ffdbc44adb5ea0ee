#pragma once
// The communication settings every program that talks to an instrument
// shares: port number, baud rate, parity and data bits, and the instrument's
// ID letter. Each accepted value is written to the settings store at once.
#include "common/types.h"

#include <QString>

namespace szor {

// Reads the four stored values; a missing or invalid one is replaced by its
// default, which is written back.
void load_comm_settings();

bool set_comm_port(Integer port);
bool set_comm_baud(const QString& baud);
bool set_comm_parity_bits(const QString& parity_bits);
bool set_comm_id(const QString& id);

Integer comm_port();
QString comm_baud();
QString comm_parity_bits();
QString comm_id();

// "MZorPlus-COM" and the current port number: the per-port settings.
QString port_settings_app();

} // namespace szor

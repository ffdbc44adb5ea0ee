#pragma once
// The command layer's module state, shared by its source files only.
#include "common/types.h"

#include <QString>
#include <array>

namespace platform {
class SerialPort;
}

namespace modelzorp::detail {

struct State {
    platform::SerialPort* port = nullptr; // the connection's port while connected
    std::array<QString, 3> channel_types; // "TY1".."TY3" replies, "" before connecting
    Integer current_channel = 0;
    QString current_type;
    QString identity_reply;
    QString firmware;
    Single tick_rate = 0;
};

State& state();

} // namespace modelzorp::detail

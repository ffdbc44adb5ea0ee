#pragma once
// Port numbers pointed at devices for one test, through VRK_COM<n>.
#include "platform/port_map.h"
#include "platform/settings_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vrk::test {

inline QByteArray port_env_name(int n) {
    return QByteArray("VRK_COM") + QByteArray::number(n);
}

inline void point_port(int n, const QString& device) {
    qputenv(port_env_name(n).constData(), device.toLocal8Bit());
}

// No port number has a device unless a test points it somewhere.
inline void clear_port_map() {
    platform::ports::set_device_source([] { return QStringList{}; });
    platform::settings::delete_section(QString::fromLatin1(platform::ports::kSettingsApp),
                                       QString::fromLatin1(platform::ports::kSection));
    for (int n = 1; n <= 64; ++n)
        qunsetenv(port_env_name(n).constData());
}

} // namespace vrk::test

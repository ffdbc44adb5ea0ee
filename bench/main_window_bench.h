#pragma once
// What the benchmarks of the main window set up before its Load handler:
// port 1 on the given line at 115200 baud, instrument "A", data and
// configuration folders inside the benchmark's own folder, no splash.
#include "common/tolz_settings.h"
#include "link/szor.h"
#include "platform/env.h"

#include <QByteArray>
#include <QDir>
#include <QString>

namespace bench {

inline void prepare_main_window(const QString& line_path, const QString& folder) {
    qputenv("VRK_COM1", line_path.toLocal8Bit());
    szor::set_comm_port(1);
    szor::set_comm_baud(QStringLiteral("115200"));
    szor::set_comm_parity_bits(QStringLiteral("n,8"));
    szor::set_comm_id(QStringLiteral("A"));
    for (const char* key : {"Data Directory", "Configuration Directory"}) {
        const QString dir = folder + u'/' + QString::fromLatin1(key);
        QDir().mkpath(dir);
        tolz::save_setting("MZorPlus", "Directories", key, dir);
    }
    platform::app::set_command_line(QStringLiteral("-nologo"));
}

} // namespace bench

#pragma once
// The zorsim program that tests start as a process: the one VRK_ZORSIM
// names, else the one of this build (a test folder that starts it defines
// VRK_ZORSIM_PATH), else whatever "zorsim" the search path finds.
#include <QString>
#include <QtGlobal>

namespace vrk::test {

inline QString zorsim_path() {
    const QString env = qEnvironmentVariable("VRK_ZORSIM");
    if (!env.isEmpty()) return env;
#ifdef VRK_ZORSIM_PATH
    return QStringLiteral(VRK_ZORSIM_PATH);
#else
    return QStringLiteral("zorsim");
#endif
}

} // namespace vrk::test

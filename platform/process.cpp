#include "platform/process.h"

#include <QProcess>

namespace platform::process {

Stage run_and_wait(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) return Stage::Running;
    if (!p.waitForFinished(-1)) return Stage::TimedOut;
    return Stage::Done;
}

} // namespace platform::process

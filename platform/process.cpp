#include "platform/process.h"

#include "platform/input_hold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace platform::process {

Stage run_and_wait(const QString& program, const QStringList& args, Wait wait) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) return Stage::Running;
    if (wait == Wait::Painting && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        // Windows repaint while the program runs; input waits until it ends.
        if (p.state() != QProcess::NotRunning) {
            const input_hold::HeldLoop held;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return p.state() == QProcess::NotRunning ? Stage::Done : Stage::TimedOut;
    }
    if (!p.waitForFinished(-1)) return Stage::TimedOut;
    return Stage::Done;
}

} // namespace platform::process

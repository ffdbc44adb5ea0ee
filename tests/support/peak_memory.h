#pragma once
// How far this process's resident memory rose while an object lived: the
// peak (VmHWM) is reset when it starts, so an earlier peak does not hide a
// new one. Where the reset is refused, the old peak stands and only a rise
// above it counts, so the figure is never too high.
#include <QFile>
#include <QtGlobal>

namespace vrk::test {

class PeakMemory {
public:
    PeakMemory() {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly)) refs.write("5");
        start_kb_ = peak_kb();
    }
    qint64 grown_kb() const { return peak_kb() - start_kb_; }

    static qint64 peak_kb() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ')[0].toLongLong();
        return 0;
    }

private:
    qint64 start_kb_ = 0;
};

} // namespace vrk::test

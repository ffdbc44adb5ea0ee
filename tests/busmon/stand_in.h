#pragma once
// A stand-in for the main program, which the hand-off starts: it writes its
// arguments, the stored communication ID and how many of its parent's open
// files are the serial line into a log of the test's own, run after run.
#include "tests/link/sim_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace bustest {

// The serial line's device, as the program's open files name it.
inline QString tty_of(const vrk::test::SimLink& link) {
    return QFileInfo(link.sim.line_path()).canonicalFilePath();
}

// How many of this process's open files are the line (the simulator holds
// one of its own).
inline int open_on(const QString& tty) {
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == tty) ++n;
    return n;
}

// A stand-in for the main program: it writes its arguments, the stored
// communication ID and how many of its parent's open files are the line
// into a log of the test's own, one run after another.
struct StandIn {
    QString path = vrk::test::path_of(QStringLiteral("stand-in mzorplus"));
    QString log = vrk::test::path_of(QStringLiteral("stand-in.log"));

    explicit StandIn(const QString& tty) {
        QFile::remove(log);
        vrk::test::write_bytes(
            path, "#!/bin/sh\n"
                  "{\n"
                  "  echo \"args $#\"\n"
                  "  for a in \"$@\"; do echo \"arg [$a]\"; done\n"
                  "  echo \"id $(sed -n 's/^ID=//p' \"$XDG_CONFIG_HOME/vrk/MZorPlus.ini\")\"\n"
                  "  n=0\n"
                  "  for f in /proc/$PPID/fd/*; do\n"
                  "    [ \"$(readlink \"$f\")\" = \"$VRK_STANDIN_TTY\" ] && n=$((n+1))\n"
                  "  done\n"
                  "  echo \"tty $n\"\n"
                  "} >> \"$VRK_STANDIN_LOG\"\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        qputenv("VRK_STANDIN_TTY", tty.toLocal8Bit());
        qputenv("VRK_STANDIN_LOG", log.toLocal8Bit());
    }
    QStringList runs() const {
        return QString::fromLatin1(vrk::test::file_bytes(log)).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace bustest

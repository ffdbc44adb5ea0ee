#pragma once
// The lines of a data file, without their CR LF ends.
#include "tests/link/sim_link.h"

#include <QStringList>

namespace bustest {

inline QStringList lines_of(const QString& path) {
    QStringList lines = QString::fromLatin1(vrk::test::file_bytes(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace bustest

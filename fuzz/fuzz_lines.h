#pragma once
// The lines of a file's bytes as the file layer reads them: CR, LF and CR LF
// end a line; a last line without its end counts, an end at the very end
// opens no further line.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fuzz {

inline QStringList lines_of(const QByteArray& data) {
    QStringList lines;
    QByteArray current;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines << QString::fromLatin1(current);
            current.clear();
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << QString::fromLatin1(current);
    return lines;
}

} // namespace fuzz

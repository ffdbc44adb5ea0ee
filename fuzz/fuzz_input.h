#pragma once
// What the reply fuzzers share: the bytes of one input read as the serial
// layer reads a line (Latin-1), a selector byte in front of them, and the
// report of a broken invariant.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.toLatin1().toHex().constData());
    std::abort();
}

// The first byte chooses what to fuzz; the rest is the text.
struct Input {
    uint8_t selector = 0;
    QByteArray bytes;
    QString text() const { return QString::fromLatin1(bytes); }
};

inline Input input_of(const uint8_t* data, size_t size) {
    Input in;
    if (size == 0) return in;
    in.selector = data[0];
    in.bytes =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    return in;
}

} // namespace fuzz

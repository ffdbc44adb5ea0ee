/*
 * Writes the simulator's log entries to a text file as they are made: attach() installs a sink
 * that formats each entry, escapes its bytes and flushes the line.
 */
#include "sim/traffic_log.h"

namespace sim {

QByteArray escaped_bytes(const QByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, 0xB5 would be negative and c >> 4 would index before the digits;
        // unsigned, it gives "B" and "5".
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                out += digits[c >> 4];
                out += digits[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

QByteArray traffic_log_line(const LogEntry& e, double start_ms) {
    const char* dir = "event";
    switch (e.dir) {
    case LogEntry::Dir::Received:
        dir = "recv";
        break;
    case LogEntry::Dir::Sent:
        dir = e.unasked ? "stream" : "reply";
        break;
    case LogEntry::Dir::Event:
        break;
    }
    return QByteArray::number(e.ms - start_ms, 'f', 3) + ' ' + (e.id ? e.id : '-') + ' ' + dir +
           ' ' + escaped_bytes(e.bytes) + '\n';
}

bool TrafficLog::open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    if (error) *error = QStringLiteral("%1: %2").arg(path, file_.errorString());
    return false;
}

void TrafficLog::attach(Simulator& simulator, double start_ms) {
    start_ms_ = start_ms;
    // The sink keeps a pointer to this object, which must therefore outlive the simulator's use of
    // it.
    simulator.set_log_sink([this](const LogEntry& e) { write(e); });
}

void TrafficLog::write(const LogEntry& entry) {
    // The first failure is final: later entries are dropped, so error() keeps the original cause
    // and the file gets no lines after a gap.
    if (!error_.isEmpty()) return;
    const QByteArray line = traffic_log_line(entry, start_ms_);
    if (file_.write(line) != line.size() || !file_.flush())
        error_ = QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString());
}

} // namespace sim

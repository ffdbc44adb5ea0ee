#pragma once
// A simulated instrument on a pseudo-terminal, reached as COM<port> at
// 115200 baud through the program's own link, and the technician mode set
// from a code list of the test's own.
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "common/vrk_mode.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "sim/simulator_thread.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <functional>

namespace vrk::test {

class SimLink {
public:
    explicit SimLink(Integer port = 1) : port_(port) {
        qputenv(QByteArray("VRK_COM") + QByteArray::number(port), sim.line_path().toLocal8Bit());
        szor::set_comm_port(port);
        szor::set_comm_baud(QStringLiteral("115200"));
        szor::set_comm_parity_bits(QStringLiteral("n,8"));
        szor::set_comm_id(QStringLiteral("A"));
    }
    ~SimLink() { modelzorp::close_instrument_port(); }
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    void connect() { modelzorp::connect_instrument(); }

    // Runs f on the instrument, in the simulator's thread.
    void with(const std::function<void(sim::Instrument&)>& f) {
        sim.call([&](sim::Simulator& s) { f(s.instrument()); });
    }
    void with_sim(const std::function<void(sim::Simulator&)>& f) { sim.call(f); }

    // The frames the instrument received, without ID byte and terminator.
    QByteArrayList commands() const {
        QByteArrayList out;
        for (QByteArray f : sim.simulator().received()) {
            while (f.endsWith('\n') || f.endsWith('\r'))
                f.chop(1);
            if (!f.isEmpty() && f[0] == 'A') f.remove(0, 1);
            out << f;
        }
        return out;
    }
    void clear_log() {
        sim.call([](sim::Simulator& s) { s.clear_log(); });
    }

    Integer port() const { return port_; }
    sim::SimulatorThread sim;

private:
    Integer port_;
};

// Technician mode from a list of five one-letter codes "a".."e", whose words
// are 31, 30, 20, 24 and 16; any other code ends the mode.
inline void set_tech_mode(const QString& code) {
    tolz::save_setting(QString::fromLatin1(vrk_mode::kSharedApp),
                       QString::fromLatin1(vrk_mode::kSettingsSection),
                       QString::fromLatin1(vrk_mode::kTechCodesKey), QStringLiteral("b c d e f"));
    vrk_mode::apply_tech_code(code, false);
}

// A file of the test's own working folder.
inline QString path_of(const QString& name) {
    return QDir(work_dir()).filePath(name);
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Every byte printable ASCII, and CR only in a CR LF line end: what a data
// file may hold.
inline bool only_text_lines(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (b < 0x20 || b > 0x7E) return false;
    }
    return true;
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

} // namespace vrk::test

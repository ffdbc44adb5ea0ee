#pragma once
// What every benchmark program sets up: an offscreen window system and a
// settings folder of its own, and the CPU clock of the calling thread.
#include <QByteArray>
#include <QTemporaryDir>
#include <ctime>

namespace bench {

// Create before the application object.
struct Environment {
    QTemporaryDir tmp;
    Environment() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", tmp.path().toLocal8Bit());
    }
};

// CPU time the calling thread has used, in milliseconds.
inline double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// CPU time the whole process (all its threads) has used, in milliseconds.
inline double process_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

} // namespace bench

#pragma once
// The host end of a simulator line for the tests: plain POSIX on the slave
// of the pseudo-terminal, waiting in an event loop so that a simulator in
// the same thread keeps serving while the test waits.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace simtest {

struct Arrival {
    double ms; // sim::now_ms() clock
    QByteArray bytes;
};

class PtyClient {
public:
    ~PtyClient() { close(); }

    bool open(const QString& path, speed_t speed = B9600) {
        close();
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return false;
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd_, TCSANOW, &t);
        ::tcflush(fd_, TCIOFLUSH);
        hung_up_ = false;
        arrivals.clear();
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool is_open() const { return fd_ >= 0; }
    // The line was closed under us (read gave EIO or end of file).
    bool hung_up() const { return hung_up_; }

    bool send(const QByteArray& bytes) {
        return fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Everything that arrives until `done` holds for what came, or the time
    // runs out; each read is kept with its arrival time.
    template <class Done> QByteArray collect(int timeout_ms, Done done) {
        QByteArray got;
        if (fd_ < 0) return got;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QSocketNotifier n(fd_, QSocketNotifier::Read);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&n, &QSocketNotifier::activated, &loop, [&] {
            char buf[1024];
            for (;;) {
                const ssize_t k = ::read(fd_, buf, sizeof buf);
                if (k > 0) {
                    QByteArray b(buf, k);
                    got += b;
                    arrivals.push_back({now(), b});
                    continue;
                }
                if (k < 0 && errno == EAGAIN) break;
                if (k < 0 && errno == EINTR) continue;
                hung_up_ = true;
                n.setEnabled(false);
                loop.quit();
                return;
            }
            if (done(got)) loop.quit();
        });
        timer.start(timeout_ms);
        loop.exec();
        return got;
    }
    // Up to and including the first CR or LF.
    QByteArray read_reply(int timeout_ms = 1000) {
        return collect(timeout_ms,
                       [](const QByteArray& g) { return g.contains('\r') || g.contains('\n'); });
    }
    // All that arrives within ms.
    QByteArray read_for(int ms) {
        return collect(ms, [](const QByteArray&) { return false; });
    }
    QByteArray exchange(const QByteArray& frame, int timeout_ms = 1000) {
        if (!send(frame)) return QByteArray("<send failed>");
        return read_reply(timeout_ms);
    }

    static double now() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    }

    std::vector<Arrival> arrivals;

private:
    int fd_ = -1;
    bool hung_up_ = false;
};

} // namespace simtest

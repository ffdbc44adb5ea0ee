/*
 * Creates the pseudo-terminal pair and reads back the line speed set on it. open() walks through
 * the system calls in the order they need, and a failure at a checked step goes through one exit
 * that reports the error and closes what was opened. A descriptor of -1 marks a closed end, which
 * lets close() run repeatedly.
 */
#include "sim/pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

Pty::~Pty() {
    close();
}

bool Pty::open(QString* error) {
    close();
    // The errno text is taken before close(), which could overwrite errno.
    auto fail = [&](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return fail("posix_openpt");
    // The slave can be opened only once access is granted and the pair is unlocked.
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname_r");
    slave_path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) return fail("open slave");
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) return fail("tcgetattr");
    ::cfmakeraw(&t);
    // CLOCAL ignores modem control lines and CREAD enables receiving.
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(slave_, TCSANOW, &t) != 0) return fail("tcsetattr");
    // Reads and writes on the master must return EAGAIN instead of blocking the event loop.
    const int fl = ::fcntl(master_, F_GETFL);
    if (fl < 0 || ::fcntl(master_, F_SETFL, fl | O_NONBLOCK) != 0) return fail("fcntl");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    return true;
}

void Pty::close() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

int Pty::line_baud() const {
    if (slave_ < 0) return 0;
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) return 0;
    return baud_of_speed(::cfgetospeed(&t));
}

// The B constants need not equal their rates, so they are matched by name.
int baud_of_speed(unsigned speed) {
    switch (speed) {
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B921600:
        return 921600;
    default:
        return 0;
    }
}

} // namespace sim

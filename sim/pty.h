#pragma once
// A pseudo-terminal pair for the simulator: the master end is the
// instrument's side of the cable, the slave path is what the program under
// test opens as its serial port.
#include <QString>

namespace sim {

class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Opens a new pair. The slave is put in raw mode at 9600 baud and kept
    // open by the simulator itself, so the line survives the program under
    // test closing and reopening its port (the kernel would otherwise reset
    // the line settings on the last close, and the master would report a
    // hang-up while no one holds the slave).
    bool open(QString* error);
    // Closes both ends: whoever holds the slave sees a hang-up.
    void close();
    bool is_open() const { return master_ >= 0; }

    int master_fd() const { return master_; }
    QString slave_path() const { return slave_path_; }

    // The baud rate the slave's line settings name now (what the program
    // under test asked for), 0 when unknown.
    int line_baud() const;

private:
    int master_ = -1;
    int slave_ = -1;
    QString slave_path_;
};

// Maps a termios speed constant to baud, 0 when unknown.
int baud_of_speed(unsigned speed);

} // namespace sim

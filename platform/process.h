#pragma once
// Starting another program and waiting for it: a program path and an
// argument list, never a shell and never one joined command line.
#include <QString>
#include <QStringList>

namespace platform::process {

enum class Stage { Done, Running, Opening, TimedOut, Closing };

// How the caller waits for the program to end.
enum class Wait {
    Blocking, // the thread blocks and delivers no events
    Painting, // the thread sleeps in an event loop that serves timers and
              // painting; user input waits until the program has ended
};

// Starts the program and waits until it ends. Returns Done, or the stage at
// which it failed: Running (it did not start), TimedOut (the wait failed).
Stage run_and_wait(const QString& program, const QStringList& args, Wait wait = Wait::Blocking);

} // namespace platform::process

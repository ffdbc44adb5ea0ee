#pragma once
// Starting another program and waiting for it: a program path and an
// argument list, never a shell and never one joined command line.
#include <QString>
#include <QStringList>

namespace platform::process {

enum class Stage { Done, Running, Opening, TimedOut, Closing };

// Starts the program and blocks, without delivering events, until it ends.
// Returns Done, or the stage at which it failed: Running (it did not start),
// TimedOut (the wait failed).
Stage run_and_wait(const QString& program, const QStringList& args);

} // namespace platform::process

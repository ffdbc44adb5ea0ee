#pragma once
// The environment and the running program as the suite needs them.
#include <QString>
#include <QStringList>

namespace platform::env {

// An environment variable, with the fallbacks the suite relies on: where
// HOMEDRIVE and HOMEPATH are both unset, HOMEDRIVE reads "" and HOMEPATH the
// home folder, so the two joined name it; the temporary-folder variables TMP,
// TEMP, TMPDIR and TEMPDIR, when unset, read as the system's temporary folder.
QString get(const QString& name);

} // namespace platform::env

namespace platform::app {

// The running program file, its folder (no trailing separator) and its file
// name without extension.
QString program_path();
QString program_dir();
QString program_base_name();
// The command line after the program's name, its words joined by blanks.
QString command_line();
// Tests and embedding programs set the command line the modules see.
void set_command_line(const QString& text);

} // namespace platform::app

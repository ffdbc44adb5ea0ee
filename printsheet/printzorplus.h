#pragma once
// The program state and the pieces of vrk-printzorplus that are not windows:
// its command line, reading a configuration file's lines, and choosing one.
// The two sheet windows share the state.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform::printing {
class Job;
}

namespace printsheet {

struct ProgramState {
    // The file shown; "" when none is.
    QString config_file_name;
    // True only while the print command shows the logic I/O sheet, which then
    // prints itself and closes.
    bool print_io_sheet = false;
    // Pattern rows of the logic I/O sheet: 8 once a file named the model.
    int pattern_count = 0;
    // The print command's job, which the logic I/O sheet prints its page into.
    platform::printing::Job* print_job = nullptr;
};
ProgramState& state();

// What the command line asks for: the whole line as the path, or "-p "
// (minus, "p", one blank) and the path to print before the program ends.
struct StartRequest {
    bool print = false;
    QString path;
};
StartRequest parse_command_line(const QString& line);

// The setting that keeps the folder the open dialog starts in.
inline const QString kConfigurationDirectorySection = QStringLiteral("Directories");
inline const QString kConfigurationDirectoryKey = QStringLiteral("Configuration Directory");

// The open dialog, starting in the stored folder; a chosen file's folder is
// stored back. "" when cancelled.
QString choose_configuration_file(QWidget* owner);

// The lines of a configuration file (surrounding double quotes of the path
// are dropped); the file's retry prompt when it cannot be opened, and nothing
// when that prompt is cancelled. Reading stops at a line that cannot be read.
std::optional<QStringList> read_configuration_lines(const QString& path);

} // namespace printsheet

/*
 * Holds the program's shared state and does the work around a configuration file that needs no
 * sheet: splitting the command line, asking for a path and reading the lines. The functions hand
 * their results back by value and do not change the shared state themselves. Only the dialog's
 * folder is kept between runs, as a stored setting.
 */
#include "printsheet/printzorplus.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"

namespace printsheet {

ProgramState& state() {
    static ProgramState s;
    return s;
}

// The blank belongs to the switch: "-p a.zorp" prints "a.zorp", while "-pa.zorp" as a whole is a
// path to show.
StartRequest parse_command_line(const QString& line) {
    if (line.startsWith(QLatin1String("-p "))) return {true, line.mid(3)};
    return {false, line};
}

QString choose_configuration_file(QWidget* owner) {
    const QString folder = tolz::get_setting(names::kMZorPlus, kConfigurationDirectorySection,
                                             kConfigurationDirectoryKey, QString());
    QString error;
    const QString path =
        tolz::file_dialog(owner, tolz::kInput,
                          QStringLiteral("Series Zor+ Configurations") + QChar(0) +
                              QStringLiteral("*.zorp") + QChar(0),
                          folder, QString(), error, QStringLiteral("Get Zor+ configuration"));
    if (!path.isEmpty())
        tolz::save_setting(names::kMZorPlus, kConfigurationDirectorySection,
                           kConfigurationDirectoryKey, tolz::dir_part(path));
    return path;
}

std::optional<QStringList> read_configuration_lines(const QString& path) {
    Integer file = 0;
    try {
        file = tolz::open_file_retry(path, tolz::kInput, false);
    } catch (const tolz::FileError&) {
        // The prompt's one more try failed as well.
    }
    // A file number of 0 covers both a failed open and a cancelled prompt; an empty file gives an
    // empty list instead.
    if (file == 0) return std::nullopt;
    QStringList lines;
    try {
        while (!tolz::at_end(file))
            lines << tolz::read_line(file);
    } catch (const tolz::FileError&) {
        // What could be read is shown; the rest of a damaged file is not.
    }
    // Reached after a full read and after a read error alike, so the file is closed either way.
    tolz::close_file(file);
    return lines;
}

} // namespace printsheet

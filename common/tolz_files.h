#pragma once
// The file layer: text files by file number (Latin-1, lines written with
// CR LF), retry prompts, file dialogs, path helpers, writable folders, and
// starting another program.
#include "common/types.h"
#include "platform/process.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class QWidget;

namespace tolz {

// The mode of an open and the kind of a file dialog.
enum FileOpenMode : Long {
    kInput = 0x061B957C,  // read; the file must exist; open dialog
    kOutput = 0x167773D5, // write; created or emptied; save dialog
    kAppend = 0x48EF0B17, // write at the end; created when missing; save dialog
};

// A failure of the file layer, with a number and a description for prompts.
struct FileError : std::runtime_error {
    FileError(int number, const QString& description);
    int number;
    QString description;
};

// The lowest free file number (1 to 255), opened in the mode; a value that is
// no mode opens nothing and still returns the number. Throws FileError.
Integer open_file(const QString& path, Long mode);
// open_file with the retry prompt; 0 when quiet and it failed, or after Cancel.
Integer open_file_retry(const QString& path, Long mode, bool quiet);
// A whole file, opened for Output with the retry prompt: the lines go to a
// temporary file beside path, which takes the place of path only when
// close_file finds every write done. Until then path keeps what it held, and
// discard_file, a failed write or close, and close_all_files (the program
// ending at once) leave it so. 0 as open_file_retry.
Integer open_whole_file_retry(const QString& path, bool quiet);
// The next line of a file opened for Input, without its line end (CR, LF or
// CR LF). Throws FileError, also past the end.
QString read_line(Integer file_number);
// read_line that reads at most max_chars (at least 1) characters: a longer
// line is cut there, and the next read goes on with the rest of it. A caller
// that takes a line of max_chars characters as too long thus never reads
// more of it.
QString read_line(Integer file_number, qsizetype max_chars);
// True when a file opened for Input has nothing more to read (also for a
// number that names no open file).
bool at_end(Integer file_number);
// Writes the text (and CR LF when line_end) and flushes it to the system at
// once. Throws FileError.
void print_text(Integer file_number, const QString& text, bool line_end);
void print_retry(Integer file_number, const QString& text, bool line_end);

// What becomes of a data file when the program ends at once.
enum class AtEnd {
    KeepWholeLines, // cut back to its last whole line
    Delete,         // removed, as the program's own shutdown would
};
// A data file (a recording of rows): open_file_retry's prompt, asked again
// for as long as its Retry fails. 0 after Cancel.
Integer open_data_file(const QString& path, Long mode, AtEnd at_end = AtEnd::KeepWholeLines);
// The one way to write to a data file: a failed write asks Retry/Cancel for
// as long as Retry fails, and a retry goes on where the failed write
// stopped. Cancel ends the program (end_program_now(1)). Never throws.
void write_data(Integer file_number, const QString& text, bool line_end);
// Closes the file; a whole file replaces its target now. Throws FileError
// when data could not be written (a whole file's target is then unchanged).
void close_file(Integer file_number);
// Closes the file without keeping what was written to a whole file.
void discard_file(Integer file_number);
void delete_file(const QString& path);
// Flushes and closes every open file (used before the program ends at once):
// whole files are discarded, as they were not finished; a file written to is
// cut back to its last whole line (what an appended file held before stays),
// and a data file opened with AtEnd::Delete is removed.
void close_all_files();

// The filter list holds descriptions and patterns, each followed by a NUL.
// The chosen path, or "" (cancelled).
QString file_dialog(QWidget* owner, Long mode, const QString& filter_list,
                    const QString& initial_dir, const QString& initial_name, QString& error_text,
                    const QString& title);

// Path helpers; both "/" and "\" separate.
QString dir_part(const QString& path);
QString file_part(const QString& path);

bool dir_is_writable(const QString& directory);
// The preferred folder when it is writable; else the first fallback folder
// (documents, the temporary folders, the program's folder, then the system
// temporary folder) that is writable and where the sub-folder can be made
// and written. Never throws; "" only when not even the system temporary
// folder can be used.
QString writable_dir(const QString& preferred, const QString& sub_folder);
QString temp_dir();

// Starts the program with its arguments and waits until it ends, without
// serving the window system; with `wait` Painting the caller's windows go on
// painting meanwhile (user input waits). False, after a message, when it
// failed.
bool shell_and_wait(const QString& program, const QStringList& arguments, Integer window_style,
                    platform::process::Wait wait = platform::process::Wait::Blocking);

} // namespace tolz

#pragma once
// The graph file and the data files go through the file layer's data-file
// writer: every failure asks again, as long as the user keeps answering
// Retry (or Yes), so a full disk never ends in an error nobody sees and
// nothing counts as written that was not.
#include "common/tolz_files.h"
#include "common/types.h"

#include <QString>

namespace mainwin::recording {

// The file number, or 0 after Cancel (No ends the program, as the prompt
// says). What the program's sudden end leaves of the file is at_end.
inline Integer open_retrying(const QString& path, Long mode,
                             tolz::AtEnd at_end = tolz::AtEnd::KeepWholeLines) {
    return tolz::open_data_file(path, mode, at_end);
}
// A line with its line end: returns only when it is written (Cancel ends
// the program, as the prompt says, the file cut back to its last whole line).
inline void print_retrying(Integer file_number, const QString& text) {
    tolz::write_data(file_number, text, true);
}
// Closes a file; a failure of the close is traced, not raised.
void close_quietly(Integer file_number, const QString& what);

} // namespace mainwin::recording

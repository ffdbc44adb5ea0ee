#pragma once
// The graph file and the data files go through the file layer's Retry
// prompts. The layer asks once and hands a failed retry to its caller;
// here every failure asks again, as long as the user keeps answering
// Retry (or Yes), so a full disk never ends in an error nobody sees and
// nothing counts as written that was not.
#include "common/types.h"

#include <QString>

namespace mainwin::recording {

// open_file_retry, not quiet: the file number, or 0 after Cancel (No ends
// the program, as the prompt says).
Integer open_retrying(const QString& path, Long mode);
// print_retry with a line end: returns only when the line is written
// (Cancel ends the program, as the prompt says).
void print_retrying(Integer file_number, const QString& text);
// Closes a file; a failure of the close is traced, not raised.
void close_quietly(Integer file_number, const QString& what);

} // namespace mainwin::recording

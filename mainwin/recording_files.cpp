/*
 * Closes a recording file, turning a FileError into a trace line.
 */
#include "mainwin/recording_files.h"

#include "common/tolz_files.h"
#include "common/tolz_time.h"

namespace mainwin::recording {

void close_quietly(Integer file_number, const QString& what) {
    // 0 is open_retrying's result after Cancel: nothing to close.
    if (file_number == 0) return;
    try {
        tolz::close_file(file_number);
    } catch (const tolz::FileError& e) {
        tolz::debug_trace(what + QStringLiteral(" CLOSE: ") + e.description, false);
    }
}

} // namespace mainwin::recording

/*
 * Wraps the file layer's open, print and close so that its FileError does not reach the caller:
 * open and print loop until a call returns normally, close traces the error and goes on.
 */
#include "mainwin/recording_files.h"

#include "common/tolz_files.h"
#include "common/tolz_time.h"

namespace mainwin::recording {

// Any normal return ends the loop, including the 0 after Cancel, so callers must check for 0.
Integer open_retrying(const QString& path, Long mode) {
    for (;;) {
        try {
            return tolz::open_file_retry(path, mode, false);
        } catch (const tolz::FileError& e) {
            tolz::debug_trace(
                QStringLiteral("OPEN AGAIN ") + path + QStringLiteral(": ") + e.description, false);
        }
    }
}

void print_retrying(Integer file_number, const QString& text) {
    for (;;) {
        try {
            tolz::print_retry(file_number, text, true);
            return;
        } catch (const tolz::FileError& e) {
            tolz::debug_trace(QStringLiteral("PRINT AGAIN #") + QString::number(file_number) +
                                  QStringLiteral(": ") + e.description,
                              false);
        }
    }
}

void close_quietly(Integer file_number, const QString& what) {
    // 0 is what open_retrying returns after Cancel: no file to close.
    if (file_number == 0) return;
    try {
        tolz::close_file(file_number);
    } catch (const tolz::FileError& e) {
        tolz::debug_trace(what + QStringLiteral(" CLOSE: ") + e.description, false);
    }
}

} // namespace mainwin::recording

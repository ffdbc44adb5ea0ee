/*
 * Writes received blocks to a data file of the file layer, with file_number_ as the one sign that
 * the file is open: open sets it, close clears it, and 0 means closed. erase closes, deletes and
 * reopens the path that open stored, so open has to come first.
 */
#include "utilities/savedata/capture_file.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"

#include <QFileInfo>

namespace savedata {

CaptureFile::~CaptureFile() {
    close();
}

bool CaptureFile::open(const QString& path) {
    path_ = path;
    file_number_ = tolz::open_data_file(path, tolz::kOutput);
    return file_number_ != 0;
}

void CaptureFile::append(const QString& block) {
    if (block.isEmpty()) return;
    if (!is_open()) {
        tolz::debug_trace(QStringLiteral("SAVEDATA after close: ") + block, false);
        return;
    }
    chars_read += block.size();
    chars_saved += block.size();
    last_block = block;
    tolz::write_data(file_number_, tolz::replace_all(block, QStringLiteral("\n"), names::kCrLf),
                     false);
}

bool CaptureFile::erase() {
    close();
    try {
        if (QFileInfo::exists(path_)) tolz::delete_file(path_);
    } catch (const tolz::FileError& e) {
        // Opening it for output below empties it all the same.
        tolz::debug_trace(QStringLiteral("SAVEDATA erase: ") + e.description, false);
    }
    chars_saved = 0;
    chars_read = 0;
    last_block.clear();
    return open(path_);
}

void CaptureFile::close() {
    if (!is_open()) return;
    // The number is cleared before close_file can throw, so a failed close still leaves the object
    // closed and the destructor does not try again.
    const short n = file_number_;
    file_number_ = 0;
    try {
        tolz::close_file(n);
    } catch (const tolz::FileError& e) {
        // Every block went to the disk as it was written; nothing is lost.
        tolz::debug_trace(QStringLiteral("SAVEDATA close: ") + e.description, false);
    }
}

} // namespace savedata

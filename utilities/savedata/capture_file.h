#pragma once
// The capture file: what the instrument sends, block by block as it is
// read, with every LF made CR LF, written through the file layer and on the
// disk at once, so that a capture cut short keeps every character up to
// that moment. It counts the characters received (before the CR are added).
#include <QString>

namespace savedata {

class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Creates or empties the file; the file layer's Retry prompt when that
    // fails (No there ends the program). False when the user cancelled.
    bool open(const QString& path);
    bool is_open() const { return file_number_ != 0; }
    QString path() const { return path_; }

    // Appends a block as received through the file layer's data-file
    // writer: a failed write asks Retry/Cancel for as long as Retry fails
    // (Cancel ends the program, the file cut back to its last whole line).
    // A closed file takes nothing: the block is only traced.
    void append(const QString& block);

    // Closes, deletes and opens the same path again, the counts back at 0.
    bool erase();
    // Closes the file; the file layer reports a failure to flush it.
    void close();

    // Characters appended since the last erase (the Data model's
    // "chars saved" and "chars read"). 64 bits: at 115200 baud a 32-bit
    // count would run over after some two days of logging.
    qint64 chars_saved = 0;
    qint64 chars_read = 0;
    // The last block appended, as received.
    QString last_block;

private:
    short file_number_ = 0;
    QString path_;
};

} // namespace savedata

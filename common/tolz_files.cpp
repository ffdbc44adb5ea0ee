#include "common/tolz_files.h"
#include "common/names.h"

#include "common/end_program.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <unistd.h>

namespace tolz {
namespace {

struct OpenFile {
    std::unique_ptr<QFileDevice> device; // a QFile, or a QSaveFile for a whole file
    Long mode = 0;
    bool whole = false;
    // The line whose write stopped part-way (a full disk), and how much of
    // it is on the disk: its retry writes only the rest.
    QByteArray broken_line;
    qint64 broken_written = 0;
    QString path;
    AtEnd at_end = AtEnd::KeepWholeLines;
    // Bytes in the file, and how many of them end with its last line end:
    // where a program ended at once cuts the file back to.
    qint64 size = 0;
    qint64 whole_end = 0;
    int whole_failure = 0; // the system's error that failed a whole file
    QSaveFile* save_file() const { return whole ? static_cast<QSaveFile*>(device.get()) : nullptr; }
};

std::map<int, std::unique_ptr<OpenFile>>& table() {
    static std::map<int, std::unique_ptr<OpenFile>> t;
    return t;
}

int lowest_free_number() {
    for (int n = 1; n <= 255; ++n)
        if (!table().count(n)) return n;
    throw FileError(67, QStringLiteral("Too many files"));
}

bool is_mode(Long mode) {
    return mode == kInput || mode == kOutput || mode == kAppend;
}

QString mode_name(Long mode) {
    switch (mode) {
    case kInput:
        return QStringLiteral("Input");
    case kOutput:
        return QStringLiteral("Output");
    case kAppend:
        return QStringLiteral("Append");
    default:
        return QString();
    }
}

FileError open_error(const QFileDevice& f, const QString& path, Long mode) {
    if (mode == kInput && !QFileInfo::exists(path))
        return FileError(53, QStringLiteral("File not found"));
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir()) return FileError(76, QStringLiteral("Path not found"));
    if (f.error() == QFileDevice::PermissionsError)
        return FileError(70, QStringLiteral("Permission denied"));
    return FileError(75, QStringLiteral("Path/File access error"));
}

OpenFile& file_of(Integer n) {
    auto it = table().find(n);
    if (it == table().end()) throw FileError(52, QStringLiteral("Bad file name or number"));
    return *it->second;
}

bool is_separator(QChar c) {
    return c == u'/' || c == u'\\';
}

QString strip_trailing_separators(QString s) {
    while (!s.isEmpty() && is_separator(s.back()))
        s.chop(1);
    return s;
}

// A whole file is written unbuffered, so a failed write is seen at the
// line that failed, and it is never renamed into place over the target
// unless every write went through: the save file does not notice a
// failure of its last buffered flush.
Integer open_any(const QString& path, Long mode, bool whole) {
    const int n = lowest_free_number();
    if (!is_mode(mode)) return static_cast<Integer>(n);
    auto of = std::make_unique<OpenFile>();
    of->mode = mode;
    of->whole = whole;
    QIODevice::OpenMode m = QIODevice::ReadOnly;
    if (whole) {
        auto save = std::make_unique<QSaveFile>(path);
        // Never write into the target itself: a failure would leave it cut short.
        save->setDirectWriteFallback(false);
        of->device = std::move(save);
        m = QIODevice::WriteOnly | QIODevice::Unbuffered;
    } else {
        of->device = std::make_unique<QFile>(path);
        // Unbuffered, a write that stops part-way says how far it got, so
        // its retry neither repeats nor loses a byte.
        if (mode == kOutput)
            m = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
        else if (mode == kAppend)
            m = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    }
    if (path.isEmpty() || QFileInfo(path).isDir() || !of->device->open(m))
        throw open_error(*of->device, path, mode);
    of->path = path;
    // What an appended file held before is not this program's to cut.
    if (mode == kAppend) of->size = of->whole_end = of->device->size();
    table()[n] = std::move(of);
    return static_cast<Integer>(n);
}

Integer open_retry(const QString& path_in, Long mode, bool quiet, bool whole) {
    QString path = path_in;
    while (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    int attempted = 0;
    try {
        attempted = lowest_free_number();
        return open_any(path, mode, whole);
    } catch (const FileError& e) {
        if (quiet) return 0;
        const QString text = QStringLiteral("Error ") + QString::number(e.number) + u':' +
                             e.description + names::kCrLf +
                             QStringLiteral("Unable to open file \"") + path + u'"' + names::kCrLf +
                             QStringLiteral("   for ") + mode_name(mode) + names::kCrLf +
                             QStringLiteral("File Number:") + QString::number(attempted) +
                             names::kCrLf + names::kCrLf + QStringLiteral("Retry opening?");
        const auto a = platform::prompter().message_box(
            {text, QString(), platform::MsgButtons::YesNoCancel, platform::MsgIcon::None});
        if (a == platform::MsgAnswer::Yes) return open_any(path, mode, whole);
        if (a == platform::MsgAnswer::No) end_program_now(1);
        return 0;
    }
}

} // namespace

FileError::FileError(int n, const QString& d)
    : std::runtime_error(d.toStdString()), number(n), description(d) {}

Integer open_file(const QString& path, Long mode) {
    return open_any(path, mode, false);
}

Integer open_file_retry(const QString& path, Long mode, bool quiet) {
    return open_retry(path, mode, quiet, false);
}

Integer open_whole_file_retry(const QString& path, bool quiet) {
    return open_retry(path, kOutput, quiet, true);
}

QString read_line(Integer n) {
    return read_line(n, std::numeric_limits<qsizetype>::max());
}

QString read_line(Integer n, qsizetype max_chars) {
    OpenFile& of = file_of(n);
    if (of.mode != kInput) throw FileError(54, QStringLiteral("Bad file mode"));
    QFileDevice& file = *of.device;
    if (file.atEnd()) throw FileError(62, QStringLiteral("Input past end of file"));
    // Looks ahead a block at a time for the line end rather than reading
    // a character at a time: a replay reads many thousands of lines. The
    // block grows while a line goes on, so a long line passes quickly.
    QByteArray line;
    char block[8192];
    qint64 want = 128;
    for (;;) {
        // With no room left, one more character tells a line that ends
        // here from one that goes on.
        const qint64 room = max_chars - line.size();
        const qint64 got = file.peek(block, std::min(want, std::max<qint64>(room, 1)));
        if (got <= 0) break;
        qint64 end = 0;
        while (end < got && block[end] != '\r' && block[end] != '\n')
            ++end;
        if (end == got) {
            if (room <= 0) break; // cut: the next read goes on with the rest
            line.append(block, static_cast<qsizetype>(end));
            file.skip(end);
            want = std::min<qint64>(want * 2, sizeof block);
            continue;
        }
        line.append(block, static_cast<qsizetype>(end));
        // CR LF is one line end, also when the LF is in the next block.
        file.skip(end + 1);
        char next;
        if (block[end] == '\r' && file.peek(&next, 1) == 1 && next == '\n') file.skip(1);
        break;
    }
    if (file.error() != QFileDevice::NoError)
        throw FileError(57, QStringLiteral("Device I/O error"));
    return QString::fromLatin1(line);
}

bool at_end(Integer n) {
    auto it = table().find(n);
    if (it == table().end()) return true;
    return it->second->mode != kInput || it->second->device->atEnd();
}

namespace {

// A full disk, a full quota and a file-size limit are all a full disk to
// the user; anything else is an I/O error with the system's own reason.
FileError write_error(int err) {
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        return FileError(61, QStringLiteral("Disk full"));
    QString d = QStringLiteral("Device I/O error");
    if (err != 0) d += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + u')';
    return FileError(57, d);
}

// Straight to the system, so that a write that stops part-way says how far
// it got and why it stopped.
qint64 write_all(int fd, const char* data, qint64 size, int& err) {
    qint64 done = 0;
    err = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, data + done, size_t(size - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : EIO;
            break;
        }
        done += w;
    }
    return done;
}

platform::MsgAnswer ask_print_retry(Integer n, const FileError& e) {
    const QString msg = QStringLiteral("Error ") + QString::number(e.number) + u':' +
                        e.description + names::kCrLf +
                        QStringLiteral("Unable to print to file number ") + QString::number(n);
    return platform::prompter().message_box(
        {msg, QString(), platform::MsgButtons::RetryCancel, platform::MsgIcon::None});
}

} // namespace

void print_text(Integer n, const QString& text, bool line_end) {
    OpenFile& of = file_of(n);
    if (of.mode == kInput) throw FileError(54, QStringLiteral("Bad file mode"));
    QByteArray bytes = text.toLatin1();
    if (line_end) bytes += "\r\n";
    // A whole file that failed once stays failed: a part of it is missing.
    if (of.whole && of.whole_failure != 0) throw write_error(of.whole_failure);
    // A retry of the line that stopped part-way goes on where it stopped.
    const qint64 from = bytes == of.broken_line ? of.broken_written : 0;
    of.broken_line.clear();
    of.broken_written = 0;
    // On the disk at once: a recording cut short keeps every row written,
    // and a full disk is reported by the write that met it.
    int err = 0;
    const int fd = of.device->handle();
    const qint64 written = fd < 0
                               ? (err = EBADF, 0)
                               : write_all(fd, bytes.constData() + from, bytes.size() - from, err);
    if (written > 0) {
        const qint64 last_end = bytes.lastIndexOf('\n', from + written - 1);
        if (last_end >= from) of.whole_end = of.size + (last_end - from) + 1;
    }
    of.size += written;
    if (written != bytes.size() - from) {
        of.broken_line = bytes;
        of.broken_written = from + written;
        // Part of a line may have gone out: a whole file can no longer be
        // complete, so it stays failed even if a retry writes.
        if (QSaveFile* save = of.save_file()) {
            save->cancelWriting();
            of.whole_failure = err != 0 ? err : EIO;
        }
        throw write_error(err);
    }
}

void print_retry(Integer n, const QString& text, bool line_end) {
    try {
        print_text(n, text, line_end);
    } catch (const FileError& e) {
        if (ask_print_retry(n, e) == platform::MsgAnswer::Retry) {
            print_text(n, text, line_end);
            return;
        }
        end_program_now(1);
    }
}

Integer open_data_file(const QString& path, Long mode, AtEnd at_end) {
    for (;;) {
        try {
            const Integer n = open_file_retry(path, mode, false);
            if (n != 0) file_of(n).at_end = at_end;
            return n;
        } catch (const FileError& e) {
            debug_trace(QStringLiteral("OPEN AGAIN ") + path + QStringLiteral(": ") + e.description,
                        false);
        }
    }
}

void write_data(Integer n, const QString& text, bool line_end) {
    for (;;) {
        try {
            print_text(n, text, line_end);
            return;
        } catch (const FileError& e) {
            if (ask_print_retry(n, e) != platform::MsgAnswer::Retry) end_program_now(1);
        }
    }
}

namespace {

std::unique_ptr<OpenFile> take_file(Integer n) {
    auto it = table().find(n);
    if (it == table().end()) throw FileError(52, QStringLiteral("Bad file name or number"));
    std::unique_ptr<OpenFile> of = std::move(it->second);
    table().erase(it);
    return of;
}

// Closes a file; a whole file replaces its target when `keep` and every
// write went through, else its temporary file goes. False when data was lost.
bool finish(OpenFile& of, bool keep) {
    if (QSaveFile* save = of.save_file()) {
        const bool written = save->error() == QFileDevice::NoError;
        if (!keep || !written) {
            save->cancelWriting();
            save->commit(); // removes the temporary file
            return written;
        }
        return save->commit();
    }
    auto& file = static_cast<QFile&>(*of.device);
    file.flush();
    const bool failed = file.error() != QFileDevice::NoError;
    file.close();
    return !failed;
}

} // namespace

void close_file(Integer n) {
    const std::unique_ptr<OpenFile> of = take_file(n);
    if (!finish(*of, true)) throw FileError(57, QStringLiteral("Device I/O error"));
}

void discard_file(Integer n) {
    finish(*take_file(n), false);
}

void delete_file(const QString& path) {
    if (!QFileInfo::exists(path)) throw FileError(53, QStringLiteral("File not found"));
    if (!QFile::remove(path)) throw FileError(75, QStringLiteral("Path/File access error"));
}

void close_all_files() {
    for (auto& [n, of] : table()) {
        if (of->at_end == AtEnd::Delete) {
            of->device->close();
            QFile::remove(of->path);
            continue;
        }
        if (!of->whole && of->mode != kInput) {
            // A row cut short by the failure that ends the program goes, so
            // the file ends with a whole line.
            if (of->size != of->whole_end) {
                const int fd = of->device->handle();
                if (fd < 0 || ::ftruncate(fd, of->whole_end) != 0)
                    static_cast<QFile&>(*of->device).resize(of->whole_end);
            }
        }
        finish(*of, false);
    }
    table().clear();
}

QString file_dialog(QWidget*, Long mode, const QString& filter_list, const QString& initial_dir,
                    const QString& initial_name, QString& error_text, const QString& title) {
    error_text.clear();
    platform::FileDialogRequest req;
    QString default_title;
    switch (mode) {
    case kInput:
        req.kind = platform::FileDialogRequest::Kind::Open;
        req.must_exist = true;
        req.path_must_exist = true;
        default_title = QStringLiteral("Read File");
        break;
    case kOutput:
        req.kind = platform::FileDialogRequest::Kind::Save;
        req.path_must_exist = true;
        req.overwrite_prompt = true;
        default_title = QStringLiteral("Write File");
        break;
    case kAppend:
        req.kind = platform::FileDialogRequest::Kind::Save;
        req.path_must_exist = true;
        default_title = QStringLiteral("Append File");
        break;
    default:
        platform::prompter().message_box(
            {QStringLiteral("Unknown file open mode:") + QString::number(mode), QString(),
             platform::MsgButtons::Ok, platform::MsgIcon::None});
        end_program_now(1);
    }
    const QStringList entries = split_list(filter_list, QString(QChar(0)), 20);
    QString first_pattern;
    for (int i = 0; i + 1 < entries.size(); i += 2) {
        // A description without a pattern (or the list's own terminator)
        // skips its own pair only.
        if (entries[i + 1].isEmpty()) continue;
        req.filters.append(
            {entries[i] + QStringLiteral(" (") + entries[i + 1] + u')', entries[i + 1]});
        if (first_pattern.isEmpty()) first_pattern = entries[i + 1];
    }
    req.filters.append({QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")});
    if (!first_pattern.isEmpty()) {
        qsizetype p = first_pattern.indexOf(u'*');
        if (p < 0) p = first_pattern.indexOf(u'?');
        req.default_suffix = p < 0 ? first_pattern : first_pattern.mid(p + 1);
    }
    req.title = title.isEmpty() ? default_title : title;
    req.initial_dir = initial_dir;
    req.initial_name = initial_name.left(254);
    const auto chosen = platform::prompter().file_dialog(req);
    return chosen.value_or(QString());
}

QString dir_part(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 1; --i)
        if (is_separator(path[i])) return path.left(i);
    return QString();
}

QString file_part(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (is_separator(path[i])) return path.mid(i + 1);
    return path;
}

bool dir_is_writable(const QString& directory) {
    if (directory.isEmpty()) return false;
    const QString dir = strip_trailing_separators(directory);
    // A name that cannot belong to a file of the user's: created exclusively,
    // so an existing file is never emptied or removed.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString probe = dir + QStringLiteral("/,,,") +
                              QString::number(QRandomGenerator::global()->generate64(), 36) +
                              QStringLiteral(".tmp");
        QFile f(probe);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(probe)) continue;
            return false;
        }
        const bool wrote = f.write("1\r\n", 3) == 3;
        f.close();
        const bool removed = f.remove();
        return wrote && removed;
    }
    return false;
}

QString writable_dir(const QString& preferred, const QString& sub_folder) {
    if (dir_is_writable(preferred)) return strip_trailing_separators(preferred);
    const QString home = platform::env::get(QStringLiteral("HOMEDRIVE")) +
                         platform::env::get(QStringLiteral("HOMEPATH"));
    const QStringList candidates = {
        home + QStringLiteral("/Documents"),
        home + QStringLiteral("/My Documents"),
        platform::env::get(QStringLiteral("TMP")),
        platform::env::get(QStringLiteral("TEMP")),
        platform::env::get(QStringLiteral("TMPDIR")),
        platform::env::get(QStringLiteral("TEMPDIR")),
        platform::app::program_dir(),
        // Last, so that data never lands at the file system's root.
        QDir::tempPath(),
    };
    for (const QString& c : candidates) {
        if (!dir_is_writable(c)) continue;
        QString result = strip_trailing_separators(c);
        if (!sub_folder.isEmpty()) {
            result += u'/' + sub_folder;
            // A plain file in the sub-folder's place: on to the next candidate.
            if (!QDir().mkpath(result) || !dir_is_writable(result)) continue;
        }
        return strip_trailing_separators(result);
    }
    return QString();
}

QString temp_dir() {
    for (const char* name : {"TMP", "TEMP", "TMPDIR", "TEMPDIR"}) {
        const QString v = platform::env::get(QString::fromLatin1(name));
        if (!v.isEmpty() && QFileInfo::exists(v)) return v;
    }
    // Never "": data files must not land at the file system's root.
    return QDir::tempPath();
}

bool shell_and_wait(const QString& program, const QStringList& arguments, Integer,
                    platform::process::Wait wait) {
    QString stage;
    if (!QFileInfo(program).isFile()) {
        stage = QStringLiteral("Can't find");
    } else {
        switch (platform::process::run_and_wait(program, arguments, wait)) {
        case platform::process::Stage::Done:
            return true;
        case platform::process::Stage::Running:
            stage = QStringLiteral("Running");
            break;
        case platform::process::Stage::Opening:
            stage = QStringLiteral("Opening");
            break;
        case platform::process::Stage::TimedOut:
            stage = QStringLiteral("Timed Out");
            break;
        case platform::process::Stage::Closing:
            stage = QStringLiteral("Closing");
            break;
        }
    }
    platform::prompter().message_box(
        {QStringLiteral("Error ") + stage + QStringLiteral(": \"") + program + u'"', QString(),
         platform::MsgButtons::Ok, platform::MsgIcon::None});
    return false;
}

} // namespace tolz

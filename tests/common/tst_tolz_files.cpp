/*
 * Runs the tolz file functions against real files, and a few system paths, and checks the exact
 * bytes, error numbers, prompts and dialog requests that result. Files are known by small numbers
 * from one shared table, which is emptied after every test so that the next one starts counting at
 * 1. Message boxes and dialogs go to a scripted prompter that plays the user, and a file size
 * limit plays the full disk. Failures surface as FileError, while a program end surfaces as
 * ProgramEnded, so a test can go on and look at what was left on disk. File names are mostly
 * relative, so the tests share one current folder and must not reuse names carelessly.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/end_program.h"
#include "common/tolz_files.h"
#include "common/tolz_time.h"
#include "platform/env.h"
#include "tests/support/file_size_limit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace tolz;
using platform::MsgAnswer;

namespace {
// Reads through a handle of its own, so a test can look at a file that is still open for writing
// and see what has really reached it. The "<missing>" marker keeps a file that can't be opened
// apart from an empty one, which gives "".
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}
// Replaces any earlier content. A failed QVERIFY marks the running test as failed but returns from
// this helper alone, so the caller still runs on to its next line.
void write_bytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
}
// Sets or clears environment variables for one test and puts them back.
struct EnvGuard {
    // The value each touched variable had before the guard first changed it; nullopt means that it
    // wasn't set at all, which is not the same as set but empty.
    QMap<QByteArray, std::optional<QByteArray>> old;
    // A string sets the variable, even an empty one, and nullopt removes it.
    void set(const char* name, const std::optional<QString>& v) {
        // Saves on the first call for a name and not again. When a test sets TEMP twice, the
        // second call would otherwise store the test's own first value and the destructor would
        // put that back.
        if (!old.contains(name))
            old[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (v)
            qputenv(name, v->toLocal8Bit());
        else
            qunsetenv(name);
    }
    // Runs also when a failed check returns early from the test, so changed variables don't leak
    // into later tests.
    ~EnvGuard() {
        for (auto it = old.begin(); it != old.end(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }
};
} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot without that ending. Several tests count on "missing.txt"
// not existing, so no test may create it.
class TestTolzFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, passed or failed. Without
    // it a file left open by a failed test would shift the numbers that later tests expect.
    void cleanup() { close_all_files(); }

    void numbers_and_modes() {
        const Integer a = open_file("a.txt", kOutput);
        const Integer b = open_file("b.txt", kOutput);
        QCOMPARE(a, Integer(1));
        QCOMPARE(b, Integer(2));
        // Frees 1 while 2 stays in use, so the next open must fill the gap and return 1, and the
        // one after it must pass over both and return 3.
        close_file(a);
        QCOMPARE(open_file("c.txt", kAppend), Integer(1)); // the lowest free number
        QCOMPARE(open_file("d.txt", 12345), Integer(3));   // no mode: nothing opened
        QVERIFY(!QFile::exists("d.txt"));
        // A plain open_file reports failure by throwing and asks nobody; the prompting variant is
        // open_file_retry.
        QVERIFY_THROWS_EXCEPTION(FileError, open_file("missing.txt", kInput));
    }

    void writes_exact_bytes_and_appends() {
        Integer f = open_file("w.txt", kOutput);
        print_text(f, "one ", false);
        // The last argument decides whether CR LF follows, so these two calls make one line.
        print_text(f, "line", true);
        print_text(f, QString("\u00b5V"), true);
        close_file(f);
        // The micro sign is stored as the single byte B5, not as the two bytes of UTF-8. In the
        // literal the hex escape stops at V because V is no hex digit; a letter from A to F there
        // would be swallowed by the escape.
        QCOMPARE(bytes_of("w.txt"), QByteArray("one line\r\n\xb5V\r\n"));
        f = open_file("w.txt", kAppend);
        print_text(f, "more", true);
        close_file(f);
        QCOMPARE(bytes_of("w.txt"), QByteArray("one line\r\n\xb5V\r\nmore\r\n"));
        // Opening for output empties an existing file at once, even when nothing is then printed.
        f = open_file("w.txt", kOutput);
        close_file(f);
        QCOMPARE(bytes_of("w.txt"), QByteArray(""));
    }

    void reads_every_line_end() {
        // Mixes all three line ends. The pair of CR LF after "d" must give one empty line, and the
        // last line has no line end but still counts as a line.
        write_bytes("r.txt", "a\r\nb\nc\rd\r\n\r\ne\xb5");
        const Integer f = open_file("r.txt", kInput);
        QStringList lines;
        while (!at_end(f))
            lines << read_line(f);
        QCOMPARE(lines, (QStringList{"a", "b", "c", "d", "", QString("e\u00b5")}));
        // Reading past the end and reading from a closed number both throw, while at_end is true
        // for a number that isn't open. A loop on at_end therefore stops instead of running into
        // the error.
        QVERIFY_THROWS_EXCEPTION(FileError, read_line(f));
        close_file(f);
        QVERIFY_THROWS_EXCEPTION(FileError, read_line(f));
        QVERIFY(at_end(0));
    }

    void long_lines_are_read_whole_or_cut_short() {
        // Lines that end with CR, LF or CR LF where the look-ahead blocks
        // meet (128, 256, ... 8192 bytes), and one far longer than a block.
        QByteArray content;
        QList<QByteArray> lines;
        for (const qsizetype n : {0, 127, 128, 255, 383, 8191, 8192, 16384, 100000}) {
            // The letter comes from the number of lines so far, so neighbouring lines differ and a
            // piece taken from the wrong line shows up in the comparison.
            lines << QByteArray(n, char('a' + lines.size()));
            // The size is taken after the append, so the third, sixth and ninth lines (128, 8191
            // and 100000 bytes) end with LF and the others with CR LF.
            content += lines.last() + (lines.size() % 3 == 0 ? "\n" : "\r\n");
        }
        // A lone CR ends this line, and the text after it has no line end at all, so both cases
        // are also met behind the long lines.
        lines << QByteArray(129, 'z');
        content += lines.last() + '\r';
        lines << "end";
        content += "end";
        write_bytes("long.txt", content);
        // A cut line goes on in the next read; a line of exactly the limit
        // ends with its own line end, not with an empty piece.
        for (const qsizetype keep : {qsizetype(0), qsizetype(1), qsizetype(128), qsizetype(9000)}) {
            // Here keep 0 stands for the call without a limit; the other values are passed on as
            // the largest number of characters for one read.
            const Integer f = open_file("long.txt", kInput);
            QStringList got;
            while (!at_end(f))
                got << (keep == 0 ? read_line(f) : read_line(f, keep));
            close_file(f);
            QStringList expected;
            for (const QByteArray& l : lines) {
                const qsizetype piece = keep == 0 ? std::max<qsizetype>(l.size(), 1) : keep;
                qsizetype at = 0;
                // The loop body runs at least once, so an empty line still yields one empty
                // string. With a limit of 128 the line of 383 gives pieces of 128, 128 and 127,
                // while the line of 128 gives one piece and no empty one after it.
                do {
                    expected << QString::fromLatin1(l.mid(at, piece));
                    at += piece;
                } while (at < l.size());
            }
            QCOMPARE(got, expected);
        }
    }

    // The result column holds codes that open_prompt makes up: 0 is the number returned after
    // Cancel, -1 stands for FileError and -2 for ProgramEnded.
    void open_prompt_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << int(MsgAnswer::Cancel) << 0;
        QTest::newRow("yes then fails") << int(MsgAnswer::Yes) << -1;
        QTest::newRow("no ends") << int(MsgAnswer::No) << -2;
    }
    void open_prompt() {
        QFETCH(int, answer);
        QFETCH(int, result);
        vrk::test::ScriptedPrompter p;
        p.message_answers.push_back(MsgAnswer(answer));
        // A value that no row expects, so it can't pass for a result.
        int got = 99;
        try {
            got = open_file_retry("\"missing.txt\"", kInput, false);
        } catch (const FileError&) {
            got = -1;
        } catch (const tolz::ProgramEnded&) {
            got = -2;
        }
        QCOMPARE(got, result);
        // One message even after Yes: the second failure is thrown to the caller instead of being
        // asked about again.
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::YesNoCancel);
        // The path was passed with quotes around it and appears here with one pair, not two: the
        // quotes are taken off before the message adds its own. The file number is the one the
        // open would have used.
        QCOMPARE(p.messages[0].text, QString("Error 53:File not found\r\n"
                                             "Unable to open file \"missing.txt\"\r\n"
                                             "   for Input\r\n"
                                             "File Number:1\r\n"
                                             "\r\n"
                                             "Retry opening?"));
    }

    void open_prompt_retry_succeeds_and_quiet() {
        vrk::test::ScriptedPrompter p;
        // The quiet flag turns a failure into the result 0, with no prompt and no exception.
        QCOMPARE(open_file_retry("missing.txt", kInput, true), Integer(0));
        QVERIFY(p.messages.empty());
        write_bytes("late.txt", "x\r\n");
        p.message_answers.push_back(MsgAnswer::Yes);
        QDir().mkpath("sub");
        // The folder is missing at first; the user makes it and says Yes.
        QFile::remove("sub/out.txt");
        QDir("sub").removeRecursively();
        const Integer f = [&] {
            p.message_answers.clear();
            p.message_answers.push_back(MsgAnswer::Yes);
            // Stands between the code and the scripted prompter and creates the folder while the
            // question is on screen, so the retry after Yes finds it. All calls are passed on to
            // the inner prompter, which keeps the record that is checked below.
            struct Maker : platform::Prompter {
                vrk::test::ScriptedPrompter& inner;
                explicit Maker(vrk::test::ScriptedPrompter& i) : inner(i) {}
                platform::MsgAnswer message_box(const platform::MessageRequest& r) override {
                    QDir().mkpath("sub");
                    return inner.message_box(r);
                }
                std::optional<int> gmb(const platform::GmbRequest& r) override {
                    return inner.gmb(r);
                }
                std::optional<QString> file_dialog(const platform::FileDialogRequest& r) override {
                    return inner.file_dialog(r);
                }
                std::optional<QString> input_box(const platform::InputBoxRequest& r) override {
                    return inner.input_box(r);
                }
            } maker(p);
            auto* old = platform::set_prompter(&maker);
            const Integer n = open_file_retry("sub/out.txt", kOutput, false);
            // Puts the scripted prompter back before maker is destroyed; otherwise the installed
            // pointer would refer to a dead object.
            platform::set_prompter(old);
            return n;
        }();
        QVERIFY(f > 0);
        QVERIFY(p.messages.back().text.contains("Path not found"));
        QVERIFY(p.messages.back().text.contains("   for Output"));
        // A lone double quote is not a quoted path.
        p.message_answers.push_back(MsgAnswer::Cancel);
        // The quote stays part of the name, so the message shows three in a row: the name itself
        // between the two that the message adds.
        QCOMPARE(open_file_retry("\"", kInput, false), Integer(0));
        QVERIFY(p.messages.back().text.contains("Unable to open file \"\"\""));
    }

    void print_prompt() {
        vrk::test::ScriptedPrompter p;
        p.message_answers.push_back(MsgAnswer::Retry);
        // Number 0 is never a valid file, so the one Retry fails as well and the error is thrown.
        // Cancel, tried below with the unused number 7, ends the program instead.
        QVERIFY_THROWS_EXCEPTION(FileError, print_retry(0, "x", true));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::RetryCancel);
        QCOMPARE(p.messages[0].text,
                 QString("Error 52:Bad file name or number\r\nUnable to print to file number 0"));
        p.message_answers.push_back(MsgAnswer::Cancel);
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, print_retry(7, "x", true));
    }

    void a_line_cut_short_by_a_full_disk_is_retried_once() {
        const Integer f = open_file("full.txt", kOutput);
        print_text(f, "header", true);
        {
            // Room for 8 more bytes: the line stops after "1.5,2.5,".
            vrk::test::FileSizeLimit full(16);
            QVERIFY_THROWS_EXCEPTION(FileError, print_text(f, "1.5,2.5,3.5", true));
            QCOMPARE(bytes_of("full.txt"), QByteArray("header\r\n1.5,2.5,"));
            // Still full: nothing more, nothing twice.
            QVERIFY_THROWS_EXCEPTION(FileError, print_text(f, "1.5,2.5,3.5", true));
            QCOMPARE(bytes_of("full.txt"), QByteArray("header\r\n1.5,2.5,"));
        }
        // With room again the retry writes the rest of the line, once.
        print_text(f, "1.5,2.5,3.5", true);
        print_text(f, "next", true);
        QCOMPARE(bytes_of("full.txt"), QByteArray("header\r\n1.5,2.5,3.5\r\nnext\r\n"));
        // print_retry's Retry is such a retry.
        {
            // The limit equals the present size, so not one byte fits and both the first try and
            // the Retry fail. The same line printed after the limit is gone must then appear once.
            vrk::test::FileSizeLimit full(bytes_of("full.txt").size());
            vrk::test::ScriptedPrompter p;
            p.message_answers.push_back(MsgAnswer::Retry);
            QVERIFY_THROWS_EXCEPTION(FileError, print_retry(f, "again", true));
        }
        print_text(f, "again", true);
        close_file(f);
        QCOMPARE(bytes_of("full.txt"), QByteArray("header\r\n1.5,2.5,3.5\r\nnext\r\nagain\r\n"));
    }

    void ending_the_program_keeps_written_data() {
        const Integer f = open_file("kept.txt", kOutput);
        print_text(f, "written before the end", true);
        // Ending the program throws, so the test survives it, and the files are closed on the way.
        // The code 3 has no influence on what is checked here.
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, end_program_now(3));
        QCOMPARE(bytes_of("kept.txt"), QByteArray("written before the end\r\n"));
        QVERIFY(at_end(f)); // the number is free again
    }

    void the_data_file_writer_asks_until_the_row_is_written() {
        // Stands by as the outer prompter; the check at the end shows that no question came up
        // outside the block, where h takes over.
        vrk::test::ScriptedPrompter p;
        const Integer f = open_data_file("rows.csv", kOutput);
        write_data(f, "header", true);
        {
            // Room for 8 more bytes: the row stops after "1.5,2.5,".
            std::optional<vrk::test::FileSizeLimit> full(16);
            struct Hooked : vrk::test::ScriptedPrompter {
                std::function<void()> second;
                MsgAnswer message_box(const platform::MessageRequest& r) override {
                    // The base class records a message when it is called, so a size of 1 means
                    // that the second question is just arriving. The first Retry thus meets a disk
                    // that is still full and the second one has room.
                    if (messages.size() == 1) second();
                    return ScriptedPrompter::message_box(r);
                }
            } h;
            h.second = [&] { full.reset(); }; // room made before the second Retry
            h.message_answers = {MsgAnswer::Retry, MsgAnswer::Retry};
            // Returns normally once the row is complete. Unlike print_retry, which gives up after
            // one Retry, write_data asks again after every failed try.
            write_data(f, "1.5,2.5,3.5", true);
            VERIFY_PROMPTER_DONE(h);
            const QString asked =
                "Error 61:Disk full\r\nUnable to print to file number " + QString::number(f);
            QCOMPARE(h.messages.size(), size_t(2));
            QCOMPARE(h.messages[0].text, asked);
            QCOMPARE(h.messages[1].text, asked);
            QCOMPARE(h.messages[0].buttons, platform::MsgButtons::RetryCancel);
        }
        write_data(f, "4.5,5.5,6.5", true);
        QCOMPARE(bytes_of("rows.csv"), QByteArray("header\r\n1.5,2.5,3.5\r\n4.5,5.5,6.5\r\n"));
        close_file(f);
        QVERIFY(p.messages.empty());
    }

    void write_failures_name_a_full_disk_and_the_system_reason() {
        // A device that is always full.
        const Integer full = open_file("/dev/full", kOutput);
        QVERIFY(full != 0);
        try {
            print_text(full, "x", true);
            QFAIL("a write to a full device went through");
        } catch (const FileError& e) {
            QCOMPARE(e.number, 61);
            QCOMPARE(e.description, QString("Disk full"));
        }
        close_file(full);
        // A file whose descriptor no longer writes: another failure, with
        // the system's own reason after the description.
        const Integer f = open_file("reason.txt", kOutput);
        // The links under /proc/self/fd hold absolute, resolved paths, so the name must be brought
        // into the same form before comparing.
        const QByteArray target = QFileInfo("reason.txt").canonicalFilePath().toLocal8Bit();
        int fd = -1;
        // Starts at 3 because 0 to 2 are the standard streams.
        for (int n = 3; n < 1024 && fd < 0; ++n) {
            char link[4096];
            const QByteArray name = "/proc/self/fd/" + QByteArray::number(n);
            const ssize_t len = ::readlink(name.constData(), link, sizeof link);
            // readlink doesn't add a terminating zero, so the length it returns must bound the
            // text.
            if (len > 0 && QByteArray(link, len) == target) fd = n;
        }
        QVERIFY(fd >= 0);
        const int read_only = ::open("/dev/null", O_RDONLY);
        // The file object keeps its descriptor number, but that number now refers to /dev/null
        // opened for reading, so the next write fails with EBADF. dup2 makes a copy, which is why
        // read_only can be closed right after.
        QVERIFY(::dup2(read_only, fd) == fd);
        ::close(read_only);
        try {
            print_text(f, "x", true);
            QFAIL("a write to a read-only descriptor went through");
        } catch (const FileError& e) {
            QCOMPARE(e.number, 57);
            QCOMPARE(e.description, "Device I/O error (" + QString(std::strerror(EBADF)) + ")");
        }
        close_file(f);
    }

    void cancel_cuts_data_files_back_to_their_last_whole_line() {
        write_bytes("log.old", "kept as it was, no line end");
        // Three kinds of data file are open together, because a Cancel for one of them must tidy
        // up all: a new file, one to be deleted at the end, and one that is appended to.
        const Integer rows = open_data_file("cut.csv", kOutput);
        const Integer graph = open_data_file("graph.dat", kOutput, AtEnd::Delete);
        const Integer old = open_data_file("log.old", kAppend);
        write_data(rows, "# header", true);
        write_data(rows, "1,2", true);
        write_data(graph, "1,2", true);
        // No line end, so this is an unfinished line. The old text has no line end either, and
        // going back to the last line end would wipe the whole file; the cut must stop at the
        // length the file had when it was opened.
        write_data(old, "+", false);
        {
            // The next row stops after "3,"; Cancel ends the program.
            vrk::test::FileSizeLimit full(bytes_of("cut.csv").size() + 2);
            // The file holds 10 bytes of header and 5 of the first row, so the limit is 17 and
            // just "3," of the next row fits. The size is read before the limit takes effect.
            vrk::test::ScriptedPrompter p;
            p.message_answers = {MsgAnswer::Cancel};
            try {
                write_data(rows, "3,4", true);
                QFAIL("Cancel did not end the program");
            } catch (const ProgramEnded& e) {
                QCOMPARE(e.code, 1);
            }
            VERIFY_PROMPTER_DONE(p);
        }
        QCOMPARE(bytes_of("cut.csv"), QByteArray("# header\r\n1,2\r\n"));
        QVERIFY(!QFileInfo::exists("graph.dat"));
        // What was there before this program's writes is not its to cut.
        QCOMPARE(bytes_of("log.old"), QByteArray("kept as it was, no line end"));
        QVERIFY(at_end(rows) && at_end(graph) && at_end(old));
    }

    void the_last_step_runs_once_before_the_files_close() {
        const Integer f = open_data_file("last.csv", kOutput);
        write_data(f, "row", true);
        write_data(f, "half", false);
        QByteArray seen;
        int runs = 0;
        // The step captures local variables by reference, so the program end that runs it must
        // happen within this test.
        set_last_step([&] {
            ++runs;
            seen = bytes_of("last.csv");
        });
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, end_program_now(1));
        // Ending a second time throws again but doesn't run the step again.
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, end_program_now(1));
        QCOMPARE(runs, 1);
        // The step still sees the unfinished "half"; the cut back to the last whole line comes
        // afterwards, when the files close.
        QCOMPARE(seen, QByteArray("row\r\nhalf"));
        QCOMPARE(bytes_of("last.csv"), QByteArray("row\r\n"));
    }

    void a_whole_file_replaces_its_target_only_when_complete() {
        QDir().mkpath("whole");
        const QString path = "whole/target.zorp";
        // True when the folder holds the target and nothing else. Hidden files are listed too, so
        // a leftover working file is found whatever its name.
        const auto others = [] {
            return QDir("whole").entryList(QDir::Files | QDir::Hidden) ==
                   QStringList{"target.zorp"};
        };
        write_bytes(path, "the previous file\r\n");

        // Closed: the new text takes the target's place.
        Integer f = open_whole_file_retry(path, false);
        print_text(f, "first", true);
        // Before the close the target still has its old text, so a reader never meets a
        // half-written file there.
        QCOMPARE(bytes_of(path), QByteArray("the previous file\r\n"));
        close_file(f);
        QCOMPARE(bytes_of(path), QByteArray("first\r\n"));
        QVERIFY(others());

        // Discarded, or the program ending at once: the target stays.
        f = open_whole_file_retry(path, false);
        print_text(f, "second", true);
        discard_file(f);
        QCOMPARE(bytes_of(path), QByteArray("first\r\n"));
        f = open_whole_file_retry(path, false);
        print_text(f, "third", true);
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, end_program_now(1));
        QCOMPARE(bytes_of(path), QByteArray("first\r\n"));
        QVERIFY(others());

        // A write that fails on a full disk fails every later one and the
        // close, also when a retry of the line would fit.
        f = open_whole_file_retry(path, false);
        {
            // "1234" with CR LF takes 6 of the 8 bytes, so the second line can't fit.
            vrk::test::FileSizeLimit full(8);
            print_text(f, "1234", true);
            QVERIFY_THROWS_EXCEPTION(FileError, print_text(f, "5678", true));
        }
        // The limit is gone, yet the print must fail. This differs from open_file, where printing
        // again finishes the line: a whole file that once failed can't become complete, and its
        // close must throw and leave the target as it was.
        QVERIFY_THROWS_EXCEPTION(FileError, print_text(f, "5678", true));
        QVERIFY_THROWS_EXCEPTION(FileError, close_file(f));
        QCOMPARE(bytes_of(path), QByteArray("first\r\n"));
        QVERIFY(others());
        QVERIFY(at_end(f)); // the number is free again

        // A folder that does not exist gets the open prompt.
        vrk::test::ScriptedPrompter p;
        p.message_answers.push_back(MsgAnswer::Cancel);
        QCOMPARE(open_whole_file_retry("whole/no such folder/x.zorp", false), Integer(0));
        QVERIFY(p.messages[0].text.startsWith("Error 76:Path not found\r\n"));
        QVERIFY(p.messages[0].text.contains("   for Output\r\n"));
    }

    void log_entries() {
        // Entries are appended and the pattern below covers the whole file, so a log left by an
        // earlier run would make the match fail.
        QFile::remove("log.txt");
        QCOMPARE(log_to_file("log.txt", "one line"), QString());
        // Text of several lines gets a heading with nine stars and the time, and then starts on a
        // line of its own; a single line shares its line with the time. An empty result means
        // success.
        QCOMPARE(log_to_file("log.txt", "first\r\nsecond"), QString());
        const QString text = QString::fromLatin1(bytes_of("log.txt"));
        const QRegularExpression re(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d one line\r\n"
            "#\\*{9} \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\r\nfirst\r\nsecond\r\n$");
        QVERIFY2(re.match(text).hasMatch(), qPrintable(text));
    }

    void log_to_unopenable_file() {
        vrk::test::ScriptedPrompter p;
        p.message_answers.push_back(MsgAnswer::Cancel);
        QCOMPARE(log_to_file("no/such/dir/log.txt", "x"),
                 QString("Error logging data to no/such/dir/log.txt\r\n"));
        QCOMPARE(p.messages.size(), size_t(1)); // nothing written, so no print prompt
        VERIFY_PROMPTER_DONE(p);
    }

    void dialog_requests() {
        vrk::test::ScriptedPrompter p;
        QString err = "x";
        p.file_answers.push_back(QString("/tmp/a.zorp"));
        // The filter is a list of description and pattern pairs, each part ended by a zero
        // character. It is joined from pieces because a zero inside a plain literal would end the
        // QString there.
        const QString filter = QString("Zor+ Configuration Files") + QChar(0) + "*.zorp" + QChar(0);
        QCOMPARE(file_dialog(nullptr, kOutput, filter, "/tmp", "", err, ""),
                 QString("/tmp/a.zorp"));
        QCOMPARE(err, QString());
        // Refers into the prompter's list, so it is read before the next dialog adds an entry.
        const auto& r = p.files[0];
        QCOMPARE(r.kind, platform::FileDialogRequest::Kind::Save);
        QVERIFY(r.overwrite_prompt);
        QCOMPARE(r.title, QString("Write File"));
        // Taken from the pattern "*.zorp". Below, "data?.csv" gives ".csv" in the same way, and a
        // filter without a pattern gives no suffix and leaves "All Files" as the one entry.
        QCOMPARE(r.default_suffix, QString(".zorp"));
        QCOMPARE(r.filters.size(), 2);
        QCOMPARE(r.filters[0].first, QString("Zor+ Configuration Files (*.zorp)"));
        QCOMPARE(r.filters[1].first, QString("All Files (*.*)"));
        p.file_answers.push_back(std::nullopt);
        QCOMPARE(file_dialog(nullptr, kInput, "Only a description", "", "", err, "T"), QString());
        QCOMPARE(p.files[1].filters.size(), 1);
        QCOMPARE(p.files[1].default_suffix, QString());
        QCOMPARE(p.files[1].title, QString("T"));
        QVERIFY(p.files[1].must_exist);
        p.file_answers.push_back(QString("x"));
        file_dialog(nullptr, kAppend, QString("D") + QChar(0) + "data?.csv", "", "", err, "");
        QCOMPARE(p.files[2].title, QString("Append File"));
        QVERIFY(!p.files[2].overwrite_prompt);
        QCOMPARE(p.files[2].default_suffix, QString(".csv"));
        // A description without a pattern skips its own pair only.
        p.file_answers.push_back(QString("y"));
        // The two zero characters in a row are an empty pattern. That pair is dropped, but reading
        // must stay in step, or "Data (raw) files" would be taken for a pattern.
        file_dialog(nullptr, kInput,
                    QString("No pattern") + QChar(0) + QChar(0) + "Data (raw) files" + QChar(0) +
                        "*.dat" + QChar(0),
                    "", "", err, "");
        QCOMPARE(p.files[3].filters.size(), 2);
        QCOMPARE(p.files[3].filters[0].first, QString("Data (raw) files (*.dat)"));
        QCOMPARE(p.files[3].filters[0].second, QString("*.dat"));
        QCOMPARE(p.files[3].default_suffix, QString(".dat"));
        // The unknown mode is first reported in a message box, which needs this answer, and then
        // ends the program.
        p.message_answers.push_back(MsgAnswer::Ok);
        QVERIFY_THROWS_EXCEPTION(tolz::ProgramEnded, file_dialog(nullptr, 5, "", "", "", err, ""));
        QCOMPARE(p.messages[0].text, QString("Unknown file open mode:5"));
    }

    void the_real_dialog_shows_the_filters_as_built() {
        const QString dir = vrk::test::work_dir() + "/dialog";
        QDir().mkpath(dir);
        for (const char* name : {"a.zorp", "b.txt", "README"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList shown;
        QStringList all_files_patterns;
        // file_dialog blocks in its own event loop, so the checks must be scheduled before the
        // call. The captured variables stay alive because the call doesn't return until the dialog
        // is closed.
        QTimer::singleShot(50, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            shown = dlg->nameFilters();
            // The user picks "All Files (*.*)" in the list of file types.
            if (auto* types = dlg->findChild<QComboBox*>("fileTypeCombo")) {
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Down);
            }
            if (auto* model = dlg->findChild<QFileSystemModel*>())
                all_files_patterns = model->nameFilters();
            dlg->resize(700, 450);
            // The folder's listing comes in the background.
            QTimer::singleShot(300, dlg, [dlg] {
                dlg->grab().save(vrk::test::output_dir() + "/file_dialog.png");
                dlg->reject();
            });
        });
        QString err;
        const QString filter = QString("Zor+ Configuration Files") + QChar(0) + "*.zorp" + QChar(0);
        QCOMPARE(file_dialog(nullptr, kInput, filter, dir, "", err, "Program the Model Zor+"),
                 QString());
        QCOMPARE(shown, (QStringList{"Zor+ Configuration Files (*.zorp)", "All Files (*.*)"}));
        // "*.*" takes names without a dot too.
        QVERIFY2(all_files_patterns.contains("*"), qPrintable(all_files_patterns.join(' ')));
    }

    void path_parts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("file");
        QTest::newRow("win") << "C:\\data\\x.csv"
                             << "C:\\data"
                             << "x.csv";
        // The separator is dropped even at a root, so the result is "C:" and not "C:\". For the
        // same reason "\x.csv" and "/x.csv" give the same empty folder as a bare name.
        QTest::newRow("drive root") << "C:\\x.csv"
                                    << "C:"
                                    << "x.csv";
        QTest::newRow("bare") << "x.csv"
                              << ""
                              << "x.csv";
        QTest::newRow("leading") << "\\x.csv"
                                 << ""
                                 << "x.csv";
        QTest::newRow("unix") << "/home/u/x.csv"
                              << "/home/u"
                              << "x.csv";
        QTest::newRow("unix root") << "/x.csv"
                                   << ""
                                   << "x.csv";
        QTest::newRow("trailing") << "/home/u/"
                                  << "/home/u"
                                  << "";
        // The cut is at the last separator, the slash, and the backslash before it stays in the
        // folder part.
        QTest::newRow("mixed") << "/a\\b/c"
                               << "/a\\b"
                               << "c";
    }
    void path_parts() {
        QFETCH(QString, path);
        QFETCH(QString, dir);
        QFETCH(QString, file);
        QCOMPARE(dir_part(path), dir);
        QCOMPARE(file_part(path), file);
    }

    void writable_probe_keeps_user_files() {
        QDir().mkpath("probe");
        // A user's file that must survive the probe with its content. The listing afterwards also
        // shows that the probe leaves no file of its own behind.
        write_bytes("probe/,,,.tmp", "user data");
        QVERIFY(dir_is_writable("probe//"));
        QCOMPARE(bytes_of("probe/,,,.tmp"), QByteArray("user data"));
        QCOMPARE(QDir("probe").entryList(QDir::Files), QStringList{",,,.tmp"});
        QVERIFY(!dir_is_writable(""));
        QVERIFY(!dir_is_writable("no/such/folder"));
    }

    void writable_fallbacks() {
        EnvGuard env;
        const QString base = QDir::currentPath();
        QDir().mkpath("home/Documents");
        QDir().mkpath("tmpa");
        env.set("HOMEDRIVE", QString());
        env.set("HOMEPATH", base + "/home");
        // A writable first choice is returned as it is, without its trailing slashes and without
        // the sub-folder; "Sub" is added to the fallback folders alone, and created there.
        QCOMPARE(writable_dir(base + "/tmpa//", "Sub"), base + "/tmpa");
        QCOMPARE(writable_dir("no/such", "Sub"), base + "/home/Documents/Sub");
        QVERIFY(QFileInfo(base + "/home/Documents/Sub").isDir());
        QCOMPARE(writable_dir("no/such", ""), base + "/home/Documents");
        // No documents folder: the temporary folders in their order.
        env.set("HOMEPATH", base + "/nohome");
        env.set("TMP", base + "/missing");
        env.set("TEMP", base + "/tmpa/");
        // TMP names a missing folder and is passed over, so TEMP is used, with its trailing slash
        // removed before the sub-folder is added.
        QCOMPARE(writable_dir("no/such", "D"), base + "/tmpa/D");
        // HOMEDRIVE and HOMEPATH unset: HOME stands for both.
        env.set("HOMEDRIVE", std::nullopt);
        env.set("HOMEPATH", std::nullopt);
        env.set("HOME", base + "/home");
        QCOMPARE(writable_dir("no/such", ""), base + "/home/Documents");
        // A plain file where the sub-folder should be: the next candidate;
        // none left: the system's temporary folder, never "".
        write_bytes("home/Documents/Plain", "a file");
        env.set("TEMP", base + "/tmpa");
        QCOMPARE(writable_dir("no/such", "Plain"), base + "/tmpa/Plain");
        for (const char* n : {"TMP", "TEMP", "TMPDIR", "TEMPDIR"})
            env.set(n, std::nullopt);
        // The process number keeps this name apart from those of other runs, since the program's
        // folder and the system's temporary folder may be shared.
        const QString sub = "vrk-writable-" + QString::number(QCoreApplication::applicationPid());
        const QString beside_program = platform::app::program_dir() + "/" + sub;
        write_bytes("home/Documents/" + sub, "a file");
        // The program's own folder is also a candidate, so it is blocked with a plain file as
        // well, to leave the system's temporary folder as the last one.
        write_bytes(beside_program, "a file");
        // Stored first, so that the blocking file beside the program is removed before a failed
        // comparison can return from the test.
        const QString chosen = writable_dir("no/such", sub);
        QFile::remove(beside_program);
        QCOMPARE(chosen, QDir::tempPath() + "/" + sub);
        // Cleans up and also proves that the sub-folder was really created.
        QVERIFY(QDir(QDir::tempPath() + "/" + sub).removeRecursively());
    }

    void temporary_folder_never_empty() {
        EnvGuard env;
        for (const char* n : {"TMP", "TEMP", "TMPDIR", "TEMPDIR"})
            env.set(n, QString("/no/such/place"));
        // The expected value is asked for while the variables are changed, because on Unix
        // QDir::tempPath itself looks at TMPDIR.
        QCOMPARE(temp_dir(), QDir::tempPath());
        // The other three still name a missing folder, so they must be passed over to reach this
        // one.
        env.set("TEMPDIR", QDir::currentPath());
        QCOMPARE(temp_dir(), QDir::currentPath());
        for (const char* n : {"TMP", "TEMP", "TMPDIR", "TEMPDIR"})
            env.set(n, std::nullopt);
        QCOMPARE(temp_dir(), QDir::tempPath());
    }

    void child_program_is_waited_for() {
        vrk::test::ScriptedPrompter p;
        QElapsedTimer t;
        t.start();
        QVERIFY(
            shell_and_wait("/bin/sh", {"-c", "sleep 0.3; echo done > \"$0\"", "child out.txt"}, 1));
        QVERIFY(t.elapsed() >= 300);
        QCOMPARE(bytes_of("child out.txt"), QByteArray("done\n"));
        p.message_answers.push_back(MsgAnswer::Ok);
        // A program that can't be started gives false and one message, not an exception.
        QVERIFY(!shell_and_wait("/no/such program", {}, 1));
        QCOMPARE(p.messages[0].text, QString("Error Can't find: \"/no/such program\""));
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestTolzFiles)
#include "tst_tolz_files.moc"

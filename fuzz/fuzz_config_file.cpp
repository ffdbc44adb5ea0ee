// Fuzzes the path of a configuration file from the disk to the wire: the
// file layer's line reader, the uploader's split of a line into command and
// comment, its loop (against a stand-in instrument that checks every frame),
// and the filter of settings lines.
//
// Invariants: the reader gives exactly the lines between CR, LF and CR LF;
// no command that reaches the instrument holds a control character other
// than TAB (so it is one frame) or is empty; a "#" line never sends; only
// the two exported sections pass the settings-line filter.
#include "common/tolz_files.h"
#include "fuzz/fuzz_lines.h"
#include "link/zorp_config.h"
#include "link/zorp_words.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.toLatin1().toHex().constData());
    std::abort();
}

bool has_controls(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 32 && c != u'\t') return true;
    return false;
}

// In memory where the system has a tmpfs: a write per run on a disk would
// make the disk, not the code, the bottleneck. The file has no name from the
// start (it is reached through this process's descriptor), so nothing is
// left behind however the process ends.
const QString& scratch_path() {
    static const QString path = [] {
        char shm[] = "/dev/shm/fuzz_config_XXXXXX";
        char tmp[] = "/tmp/fuzz_config_XXXXXX";
        char* name = access("/dev/shm", W_OK) == 0 ? shm : tmp;
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        unlink(name);
        return QStringLiteral("/proc/self/fd/") + QString::number(fd);
    }();
    return path;
}

QStringList read_back(const QByteArray& data) {
    {
        QFile f(scratch_path());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            std::abort();
    }
    QStringList lines;
    const Integer n = tolz::open_file(scratch_path(), tolz::kInput);
    while (!tolz::at_end(n))
        lines << tolz::read_line(n);
    tolz::close_file(n);
    return lines;
}

// The instrument: checks each frame, refuses where the input says so.
struct CheckingPeer : modelzorp::UploadPeer {
    QByteArray refuse_marks; // a command containing one of these bytes is refused
    bool trims_answer = false;
    int sent = 0;

    QString send_line(const QString& command) override {
        if (command.isEmpty()) fail("empty command sent", command);
        if (has_controls(command)) fail("control character on the wire", command);
        ++sent;
        for (char c : refuse_marks)
            if (command.contains(QLatin1Char(c))) return QStringLiteral("?");
        return QStringLiteral("OK");
    }
    QString query_type(const QString& command) override {
        if (command == QLatin1String("TY1")) return QStringLiteral("DCSB");
        if (command == QLatin1String("TY2")) return QStringLiteral("ACUA");
        if (command == QLatin1String("TY3")) return QStringLiteral("CALC");
        fail("unexpected type query", command);
    }
    bool ask_trims() override { return trims_answer; }
    void show_mismatch(const QString&) override {}
};

void check_line(const QString& line) {
    using K = modelzorp::UploadLine::Kind;
    const modelzorp::UploadLine u = modelzorp::split_upload_line(line);
    if (line.startsWith(u'#') && u.kind != K::Comment) fail("a # line is not a comment", line);
    if (u.kind == K::Command) {
        if (u.command.isEmpty() || has_controls(u.command))
            fail("sendable command with controls", line);
        if (u.command != modelzorp::filter_command(u.command_text))
            fail("command is not the filtered text", line);
    }
    if (!u.comment.isEmpty() && !u.comment.startsWith(QLatin1String(";;")) &&
        !u.comment.startsWith(u'#'))
        fail("comment without marker", line);
    if (u.command_text.startsWith(u' ') || u.command_text.endsWith(u' '))
        fail("blanks around the command text", line);

    const auto e = modelzorp::accepted_registry_line(line, QStringLiteral("MZorPlus-COM1"));
    if (e) {
        const bool graph =
            e->section == modelzorp::kGraphingSection && e->app == QLatin1String("MZorPlus-COM1");
        const bool dirs = e->section == modelzorp::kDirectoriesSection &&
                          e->app == QLatin1String("MZorPlus") &&
                          !e->key.startsWith(QLatin1String("Configuration"));
        if (!graph && !dirs) fail("foreign settings line accepted", line);
        if (e->key.contains(u'\t') || e->value.contains(u'\t'))
            fail("TAB in an accepted settings line", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));

    const QStringList lines = read_back(data);
    const QStringList expected = fuzz::lines_of(data);
    if (lines != expected) fail("reader lines differ", QString::fromLatin1(data));
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n')) fail("line end inside a line", line);
        check_line(line);
    }

    CheckingPeer peer;
    peer.refuse_marks = data.right(1);
    peer.trims_answer = size > 0 && (bytes[0] & 1);
    qsizetype next = 0;
    const modelzorp::LineReader reader = [&](QString& line) {
        if (next >= lines.size()) return modelzorp::ReadStatus::End;
        line = lines[next++];
        return modelzorp::ReadStatus::Line;
    };
    const modelzorp::UploadOutcome r =
        modelzorp::upload_lines(reader, peer, size > 1 && (bytes[1] & 1));
    if (r.end == modelzorp::UploadOutcome::End::FileEnd && !r.error.isEmpty())
        fail("error text at the end of the file", r.error);
    if (r.end == modelzorp::UploadOutcome::End::Stopped && r.error.isEmpty())
        fail("stop without error text", QString::fromLatin1(data));
    return 0;
}

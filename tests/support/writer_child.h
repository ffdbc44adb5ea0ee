#pragma once
// A writer of data files run in a child process, its files limited in size
// as a full disk limits them: a crash fails the test that ran it rather
// than the whole test program, and the limit can be raised while the child
// runs (prlimit), as a user makes room before answering Retry. The child's
// message boxes come to the test over a pipe, and the child waits for the
// test's answer. The child ends as the program would: end_program_now ends
// it with its code, and the end of its work with status 0.
#include "common/end_program.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompter.h"

#include <QString>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vrk::test {

class WriterChild {
public:
    WriterChild(rlim_t limit, const std::function<void()>& body) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            // A crash ends the child at once, with its signal, rather than
            // in the test framework's handler of the parent's crashes.
            for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
                ::signal(sig, SIG_DFL);
            limit_file_size(limit);
            PipePrompter prompter(up[1], down[0]);
            tolz::set_end_program_hook({});
            // An exception that escapes ends the child as it ends a program
            // (std::terminate), not in the test framework it was forked from.
            [&body]() noexcept { body(); }();
            tolz::end_program_now(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        from_child_ = up[0];
        to_child_ = down[1];
    }
    ~WriterChild() {
        if (pid_ > 0 && status_ == kRunning) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (from_child_ >= 0) ::close(from_child_);
        if (to_child_ >= 0) ::close(to_child_);
    }
    WriterChild(const WriterChild&) = delete;
    WriterChild& operator=(const WriterChild&) = delete;

    bool started() const { return pid_ > 0; }

    // The text of the next message box the child shows; nothing when it
    // ended first (or showed none within the time limit).
    std::optional<QString> next_box(int timeout_ms = 20000) {
        uint32_t size = 0;
        if (!read_all(&size, sizeof size, timeout_ms)) return std::nullopt;
        QByteArray text(qsizetype(size), '\0');
        if (!read_all(text.data(), size, timeout_ms)) return std::nullopt;
        return QString::fromUtf8(text);
    }
    void answer(platform::MsgAnswer a) {
        const char c = char(a);
        if (::write(to_child_, &c, 1) != 1) return;
    }
    // Room on the disk again: no limit from now on.
    bool raise_limit() {
        rlimit r = {};
        if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &r) != 0) return false;
        r.rlim_cur = r.rlim_max;
        return ::prlimit(pid_, RLIMIT_FSIZE, &r, nullptr) == 0;
    }
    // Waits for the end: its exit status, or minus the signal that ended it
    // (SIGKILL when it neither ended nor asked anything within 30 s).
    int finish() {
        if (status_ != kRunning) return status_;
        // Its end closes the pipe; whatever else it still says is dropped.
        for (;;) {
            pollfd pf = {from_child_, POLLIN, 0};
            const int r = ::poll(&pf, 1, 30000);
            if (r < 0 && errno == EINTR) continue;
            char drop[256];
            if (r == 1 && ::read(from_child_, drop, sizeof drop) > 0) continue;
            if (r != 1) ::kill(pid_, SIGKILL);
            break;
        }
        int s = 0;
        if (::waitpid(pid_, &s, 0) != pid_) return status_ = -1000;
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -WTERMSIG(s);
        return status_;
    }
    static QString describe(int status) {
        return status < 0 ? QStringLiteral("the child died from signal %1").arg(-status)
                          : QStringLiteral("the child ended with status %1").arg(status);
    }

private:
    static constexpr int kRunning = -2000;

    // Each message box goes up as its length and its UTF-8 text; the
    // answer comes down as one byte.
    struct PipePrompter : ScriptedPrompter {
        PipePrompter(int up, int down) : up_(up), down_(down) {}
        platform::MsgAnswer message_box(const platform::MessageRequest& req) override {
            const QByteArray text = req.text.toUtf8();
            const uint32_t size = uint32_t(text.size());
            char a = char(platform::MsgAnswer::Cancel);
            if (::write(up_, &size, sizeof size) != sizeof size ||
                ::write(up_, text.constData(), size) != ssize_t(size) || ::read(down_, &a, 1) != 1)
                ::_exit(97); // the test went away
            return platform::MsgAnswer(a);
        }
        int up_, down_;
    };

    bool read_all(void* into, size_t size, int timeout_ms) {
        auto* p = static_cast<char*>(into);
        while (size > 0) {
            pollfd pf = {from_child_, POLLIN, 0};
            const int r = ::poll(&pf, 1, timeout_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r != 1) return false;
            const ssize_t got = ::read(from_child_, p, size);
            if (got <= 0) return false;
            p += got;
            size -= size_t(got);
        }
        return true;
    }

    pid_t pid_ = -1;
    int from_child_ = -1;
    int to_child_ = -1;
    int status_ = kRunning;
};

} // namespace vrk::test

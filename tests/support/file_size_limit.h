#pragma once
// A full disk, for root as for any user: the limit on the size a file may
// grow to (RLIMIT_FSIZE), with SIGXFSZ ignored, so that a write past it
// fails with EFBIG as a write to a full disk fails with ENOSPC. Only the
// soft limit moves, so it can always be put back.
#include <csignal>
#include <sys/resource.h>

namespace vrk::test {

inline void set_file_size_signal(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigaction(SIGXFSZ, &action, nullptr);
}

inline void set_soft_file_size_limit(rlim_t bytes) {
    rlimit r = {};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = bytes < r.rlim_max ? bytes : r.rlim_max;
    setrlimit(RLIMIT_FSIZE, &r);
}

// Sets only the limit, SIGXFSZ left at the system's default, so that a
// program started under it must handle the limit itself. Safe between fork
// and exec, for a child process's modifier.
inline void limit_file_size_only(rlim_t bytes) {
    set_file_size_signal(SIG_DFL);
    set_soft_file_size_limit(bytes);
}

// Sets the limit for this process and what it starts from now on. Safe
// between fork and exec, for a child process's modifier.
inline void limit_file_size(rlim_t bytes) {
    set_file_size_signal(SIG_IGN);
    set_soft_file_size_limit(bytes);
}

// The limit for this process while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, nullptr, &saved_action_);
        limit_file_size(bytes);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &saved_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ = {};
    struct sigaction saved_action_ = {};
};

} // namespace vrk::test

#include "common/end_program.h"

#include "common/tolz_files.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace tolz {
namespace {
EndProgramHook& hook() {
    static EndProgramHook h;
    return h;
}
LastStep& last_step() {
    static LastStep s;
    return s;
}
} // namespace

void end_program_now(int code) {
    // Taken first, so that a failure inside it that ends the program again
    // does not run it twice.
    if (const LastStep step = std::exchange(last_step(), {})) step();
    close_all_files();
    if (hook()) hook()(code);
    std::fflush(nullptr);
    ::_exit(code);
}

LastStep set_last_step(LastStep step) {
    return std::exchange(last_step(), std::move(step));
}

EndProgramHook set_end_program_hook(EndProgramHook h) {
    EndProgramHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

} // namespace tolz

/*
 * Ends the process through _exit, which skips exit handlers and static destructors, after closing
 * the file layer's files and giving the hook its chance to throw.
 */
#include "common/end_program.h"

#include "common/tolz_files.h"

#include <cstdio>
#include <unistd.h>

namespace tolz {
namespace {
EndProgramHook& hook() {
    static EndProgramHook h;
    return h;
}
} // namespace

void end_program_now(int code) {
    close_all_files();
    if (hook()) hook()(code);
    // _exit does not write out stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    ::_exit(code);
}

EndProgramHook set_end_program_hook(EndProgramHook h) {
    EndProgramHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

} // namespace tolz

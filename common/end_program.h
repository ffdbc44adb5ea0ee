#pragma once
// Ending the program at once (Abort in the communications-failure prompt, a
// malformed hex reply, a declined file prompt): every open file of the file
// layer is flushed and closed first, so no written data is lost, and none of
// the program's shutdown steps run.
#include <functional>

namespace tolz {

[[noreturn]] void end_program_now(int code);

// A program's last words before it ends at once, run before its files are
// closed (the data logger stops the instrument's stream). It must not wait
// for the instrument: the link may be inside an exchange. Runs once.
using LastStep = std::function<void()>;
LastStep set_last_step(LastStep step);

// Tests replace the final step. The hook must not return (the test hook
// throws ProgramEnded); should it return, the process ends anyway.
using EndProgramHook = std::function<void(int code)>;
EndProgramHook set_end_program_hook(EndProgramHook hook);

struct ProgramEnded {
    int code;
};

} // namespace tolz

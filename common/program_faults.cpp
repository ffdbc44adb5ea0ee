#include "common/program_faults.h"

#include "common/tolz_time.h"

#include <utility>

namespace tolz {
namespace {
struct State {
    Long count = 0;
    ProgramFaultHook hook;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void program_fault(const QString& what) {
    State& s = state();
    ++s.count;
    debug_trace(QStringLiteral("PROGRAM FAULT ") + what, false);
    // A copy, so that a hook that replaces itself stays alive while it runs.
    const ProgramFaultHook hook = s.hook;
    if (hook) hook(what);
}

Long program_faults() {
    return state().count;
}

ProgramFaultHook set_program_fault_hook(ProgramFaultHook hook) {
    ProgramFaultHook old = std::move(state().hook);
    state().hook = std::move(hook);
    return old;
}

} // namespace tolz

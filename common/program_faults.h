#pragma once
// Faults of the program's own making that it survives, such as an exchange
// with the instrument asked for while another one waits for its reply (the
// link refuses it). Each is traced and counted; the test support installs a
// hook that fails the test in which one happens, so that none goes unnoticed.
#include "common/types.h"

#include <QString>
#include <functional>

namespace tolz {

void program_fault(const QString& what);
// How many faults there were in this process.
Long program_faults();

// Called at each fault, after the trace; returns the previous hook.
using ProgramFaultHook = std::function<void(const QString& what)>;
ProgramFaultHook set_program_fault_hook(ProgramFaultHook hook);

} // namespace tolz

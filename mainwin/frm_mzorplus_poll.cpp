// The poll cycle and the live display: the main loop runs poll_cycle once a
// pass while the graphing gate is open.
#include "mainwin/frm_mzorplus.h"

// Reads nothing yet: the instrument's data, status and logic I/O come with
// the live display, so a pass is one task at most.
void frm_mzorplus::poll_cycle() {}

void frm_mzorplus::enter_graph_limit(Integer) {}

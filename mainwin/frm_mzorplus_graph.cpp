// The real-time graph and its graph file. The file is opened by the Load
// handler and deleted by the shutdown; the points it holds come with the
// graph.
#include "mainwin/frm_mzorplus.h"

void frm_mzorplus::restart_screen(bool, bool) {}

void frm_mzorplus::set_graph_limits(double, Integer) {}

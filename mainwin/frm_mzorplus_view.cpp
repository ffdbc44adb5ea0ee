// The view settings of the serial port and the View menu's marks.
#include "mainwin/frm_mzorplus.h"

// The view state keeps its defaults until the settings of the port are read.
void frm_mzorplus::load_graph_settings() {}

void frm_mzorplus::store_view_settings() {}

void frm_mzorplus::set_axis_labels() {}

void frm_mzorplus::apply_graph_style() {}

// The window's layout from its inner size and the channels' view state.
#include "mainwin/frm_mzorplus.h"

void frm_mzorplus::create_main_controls() {}

void frm_mzorplus::layout_main_window() {}

// The menus, the front-panel keys, test mode and the logic I/O clicks.
#include "link/modelzorp.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/window_messages.h"

void frm_mzorplus::set_test_mode(bool on) {
    // The box is not touched: the next status read shows the new mode.
    if (on == test_mode_) return;
    modelzorp::send_command(on ? QStringLiteral("T1") : QStringLiteral("T0"),
                            mainwin::kCommandTimeoutS);
}

// Of the channel-dependent parts of the window only the caption exists yet.
void frm_mzorplus::refresh_channels() {
    update_caption();
}

void frm_mzorplus::run_file_task(Long) {}

void frm_mzorplus::run_edit_task(Long) {}

void frm_mzorplus::toggle_forced_output(Long) {}

void frm_mzorplus::update_menu_enabling() {}

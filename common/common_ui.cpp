/*
 * Runs two installers in order, the platform's windows first and frm_gib's box window second.
 */
#include "common/common_ui.h"

#include "common/frm_gib.h"
#include "platform/platform_ui.h"

namespace common_ui {

void install() {
    platform_ui::install();
    frm_gib::install_box_window();
}

} // namespace common_ui

/*
 * Connects the platform layer to Qt's windows; the static prompter outlives every question asked
 * through the pointer registered here.
 */
#include "platform/platform_ui.h"

#include "platform/prompter_qt.h"
#include "platform/twips.h"

namespace platform_ui {

void install() {
    static platform::QtPrompter qt;
    platform::set_real_prompter(&qt);
    platform::twips::install_font_substitutions();
}

} // namespace platform_ui

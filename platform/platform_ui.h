#pragma once
// The windows of the platform layer: a windowed program calls install() once
// in main(), after its QApplication exists (common_ui::install and
// link_ui::install call it too). It makes the Qt dialogs the real prompter
// and maps the designed font faces onto the installed ones.
namespace platform_ui {

void install();

} // namespace platform_ui

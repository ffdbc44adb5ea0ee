#pragma once
// The windows of the shared foundation: a windowed program calls install()
// once in main(), after its QApplication exists (link_ui::install calls it
// too). It installs the platform's windows (platform_ui::install) and makes
// frm_gib the message box's window.
namespace common_ui {

void install();

} // namespace common_ui

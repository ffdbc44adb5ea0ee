#pragma once
// The windows of the instrument link: a windowed program that talks to an
// instrument calls install() once in main(), after its QApplication exists.
// It installs the foundation's windows (common_ui::install) and gives the
// link's protocol code its screen (link/link_screen.h): the active window's
// title marking and flashing, and the set-up dialog frm_commzor.
namespace link_ui {

void install();

} // namespace link_ui

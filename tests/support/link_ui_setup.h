#pragma once
// Tests that show the link's windows, or use the link in a windowed test
// executable, include this header: they run with the program's real windows,
// the set-up dialog and the title marking of link_ui::install().
#include "link/link_ui.h"
#include "tests/support/registry.h"

inline const bool vrk_link_ui_installed = vrk::test::register_setup(link_ui::install);

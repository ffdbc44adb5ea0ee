#pragma once
// The tests of the link's windows run with the program's real windows: the
// set-up dialog and the title marking of link_ui::install().
#include "link/link_ui.h"
#include "tests/support/registry.h"

inline const bool vrk_link_ui_installed = vrk::test::register_setup(link_ui::install);

// Compiled into every windowed test executable that links the link's windows
// (vrk_test_folder sees to it): such tests run with the program's real
// windows, the set-up dialog and the title marking of link_ui::install().
#include "link/link_ui.h"
#include "tests/support/registry.h"

namespace {
const bool installed = vrk::test::register_setup(link_ui::install);
}

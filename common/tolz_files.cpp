#include "common/tolz_files.h"

namespace tolz {

void close_all_files() {}

} // namespace tolz

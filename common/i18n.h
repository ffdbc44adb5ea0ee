#pragma once
// The regional number format override of the main program: while it runs its
// process sees "." as decimal separator and "," as list and thousands
// separator; the values it replaced are put back when it ends. The change
// stays inside the process.
#include "common/types.h"

#include <QString>

namespace i18n {

void set_locale_item(Long lctype, const QString& wanted, Integer item);
void force_number_format();
void restore_number_format();
// The remembered text of an item ("" when the program did not change it).
QString remembered_text(Integer item);

} // namespace i18n

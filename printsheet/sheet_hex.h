#pragma once
// Hex values of a configuration file as the sheets read them: a value that is
// not hex text is no value, and the sheet shows its cell as unreadable
// instead of ending the program.
#include "common/types.h"

#include <QString>
#include <optional>

namespace printsheet {

// Hex text of at most 8 significant digits, read as 32 bits (two's
// complement); nothing for other text, "" included.
std::optional<Long> hex_value(const QString& text);
// Pairs of hex digits decoded up to the first code outside 32 to 126, trailing
// blanks removed; nothing when the text is not hex.
std::optional<QString> hexstr_text(const QString& text);

} // namespace printsheet

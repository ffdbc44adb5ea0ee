#pragma once
// The user's regional number settings as this process sees them. They start
// as the system locale's separators; a change stays inside this process and
// never touches the desktop's settings.
#include <QString>
#include <cstdint>

namespace platform::regional {

// The locale item codes the suite uses.
constexpr int32_t LOCALE_SLIST = 0x0C;
constexpr int32_t LOCALE_SDECIMAL = 0x0E;
constexpr int32_t LOCALE_STHOUSAND = 0x0F;

// The item's current text; "" for an item this layer does not keep.
QString get_locale_info(int32_t lctype);
// Sets the item for this process; false for an item this layer does not keep.
bool set_locale_info(int32_t lctype, const QString& text);
// Back to the system locale's values (tests).
void reset_from_system();

} // namespace platform::regional

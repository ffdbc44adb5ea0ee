#pragma once
// Colours as the windows store them: a BGR Long (0x00BBGGRR). Widget-free, so
// the record models that keep colours need no GUI library.
#include <cstdint>

namespace platform::twips {

// RGB(r, g, b) as a BGR Long.
constexpr int32_t rgb(int r, int g, int b) {
    return static_cast<int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

} // namespace platform::twips

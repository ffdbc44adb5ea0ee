#pragma once
// The two font faces the windows were designed with (the platform maps them
// onto the installed Liberation faces, platform/twips.h): the form font of
// the dialogs, and the fixed-width face of reports and the message box.
namespace platform::fonts {

struct FontSpec {
    const char* face;
    float size; // points
};

inline constexpr FontSpec kFormFont{"MS Sans Serif", 9.75f};
inline constexpr const char* kFixedFont = "Courier New";

} // namespace platform::fonts

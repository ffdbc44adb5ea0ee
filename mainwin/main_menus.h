#pragma once
// The main window's menus as designed, and the rules of their tasks that
// need no window: the items by member index, the next instrument ID, the
// channel walk of the Edit tasks, the calibration dialog of a module type,
// the reasons that block editing and the forced-output word.
#include "common/types.h"
#include "mainwin/main_services.h"

#include <QString>
#include <optional>
#include <vector>

namespace mainwin::menus {

// One member of a menu; a separator has no caption.
struct Item {
    const char* caption = nullptr; // nullptr: a separator
    const char* shortcut = "";     // portable key text ("Shift+F1"), "" for none
    bool checkable = false;
    bool is_separator() const { return caption == nullptr; }
};

// The titles of the menu bar, in order.
inline constexpr char kFileTitle[] = "&File";
inline constexpr char kEditTitle[] = "&Edit";
inline constexpr char kViewTitle[] = "Vie&w";
inline constexpr char kMiscTitle[] = "Misc";

// Member i of each menu posts its first task code + i.
const std::vector<Item>& file_items(); // 500 + i
const std::vector<Item>& edit_items(); // 700 + i
const std::vector<Item>& view_items(); // 100 + i
const std::vector<Item>& misc_items(); // 600 + i

// Members of the File menu.
namespace file {
inline constexpr int kOpen = 0;
inline constexpr int kSave = 1;
inline constexpr int kSaveAs = 2;
inline constexpr int kPrint = 3;
inline constexpr int kKeyboard = 5;
inline constexpr int kHideWindows = 6;
inline constexpr int kNextId = 7;
inline constexpr int kSaveOptions = 9;
inline constexpr int kSaveNonvolatile = 10;
inline constexpr int kExit = 12;
// Open, save, save as and keyboard are usable only while the edit menus are unlocked.
inline constexpr int kLockedMembers[] = {kOpen, kSave, kSaveAs, kKeyboard};
} // namespace file

// Members of the Edit menu.
namespace edit {
inline constexpr int kSettings1 = 0;  // 0..2 "CH<n> Settings..."
inline constexpr int kCalibrate1 = 4; // 4..6 "CH<n> Calibrate..."
inline constexpr int kLogicIo1 = 8;   // 8..10 "CH<n> Logic I/O..."
inline constexpr int kPatterns = 12;
inline constexpr int kShowLimits = 14;
inline constexpr int kLock = 16;
inline constexpr int kChangePassword = 17;
inline constexpr int kAdjustAnalog = 19;
inline constexpr int kAnalogOutputs = 20;
inline constexpr int kSystemOptions = 22;
} // namespace edit

// Members of the View menu that the menus themselves need.
namespace view {
inline constexpr int kTechnicalInfo = 22;
} // namespace view

// The ID after `id`: "A".."Y" to "B".."Z", "Z" to "a", "a".."y" to
// "b".."z", "z" to "A". An ID that is not one letter (such as "*", which
// addresses every instrument of a bus) gives "A".
QString next_instrument_id(const QString& id);

// ---- The channel walk --------------------------------------------------------------------
// Member i of the Edit menu works on channel (i And 3) + 1.
inline Integer walk_channel(int i) {
    return static_cast<Integer>((i & 3) + 1);
}
// The member after i in its group of three: channel 3 is followed by channel 1.
inline int next_walk_member(int i) {
    ++i;
    return i % 4 == 3 ? i - 3 : i;
}
// A walk that meets this many empty slots in a row has nothing left to show.
inline constexpr int kEmptySlotsEndWalk = 3;

// The calibration dialog of a module type by the first three letters of
// its type code; no value for a type that has none ("Unknown Channel Type:").
std::optional<Dialog> calibration_dialog(const QString& prefix);

// What member i of the Edit menu shows for a fitted slot of the type:
// the settings (0..2), the calibration (4..6) or the logic I/O (8..10).
struct WalkStep {
    enum Kind { Show, Unknown, Nothing } kind = Nothing;
    Dialog dialog = Dialog::Chn;
};
WalkStep walk_step(int i, const QString& type_prefix);

inline const QString kUnknownTypeText = QStringLiteral("Unknown Channel Type:");

// ---- Editing blocked ----------------------------------------------------------------------
inline const QString kUnableToEdit = QStringLiteral("Unable to Edit");
// "" when editing is allowed; else the title of the "Unable to Edit" box.
QString edit_blocked_reasons(bool test_mode, bool saving);

// ---- Forced outputs -----------------------------------------------------------------------
// The word after a click on lamp k: lamps 0..11 (outputs and matrix bits)
// invert their bit, the logic inputs 12..15 change nothing.
Integer toggled_output_word(Integer word, int k);

} // namespace mainwin::menus

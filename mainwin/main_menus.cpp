/*
 * Supplies the menu tables and the window-free decisions behind some menu tasks. A member's
 * position in its table is its index i, and both the header's constants and walk_step rely on
 * those positions. For the channel tasks of the Edit menu, walk_step turns the index into a group
 * and asks calibration_dialog only for the middle one. The tables are built once and shared; the
 * other functions depend on their arguments alone.
 */
#include "mainwin/main_menus.h"

#include "common/names.h"
#include "common/numz.h"

namespace mainwin::menus {

namespace {
// A default Item has a null caption, which is_separator() tests. A separator still takes an index,
// so adding or dropping one shifts every member after it.
constexpr Item kSeparator{};
} // namespace

const std::vector<Item>& file_items() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Item> items = {
        {"&Open [disk configuration -> Zor]..."},
        {"Sa&ve [Zor configuration -> disk]..."},
        {"Save As [Zor configuration -> disk]..."},
        {"Printzorplus.exe"},
        kSeparator,
        {"&Keyboard...", "Ctrl+K"},
        {"&Hide Windows", "", true},
        {"Talk to Zor with D&ifferent ID..."},
        kSeparator,
        {"&Save Options..."},
        {"Save non-volatile memory"},
        kSeparator,
        {"E&xit"},
    };
    return items;
}

// The first twelve entries form groups of four: three channels and a separator. The channel walk
// computes with that spacing: "CH2 Calibrate..." is member 5, and (5 & 3) + 1 gives channel 2.
const std::vector<Item>& edit_items() {
    static const std::vector<Item> items = {
        {"CH1 Settings...", "Shift+F1"},
        {"CH2 Settings...", "Shift+F2"},
        {"CH3 Settings...", "Shift+F3"},
        kSeparator,
        {"CH1 Calibrate...", "Ctrl+F1"},
        {"CH2 Calibrate...", "Ctrl+F2"},
        {"CH3 Calibrate...", "Ctrl+F3"},
        kSeparator,
        {"CH1 Logic I/O...", "Shift+F4"},
        {"CH2 Logic I/O...", "Shift+F5"},
        {"CH3 Logic I/O...", "Shift+F6"},
        kSeparator,
        {"System &Logic I/O", "Ctrl+I"},
        kSeparator,
        {"Show Limits", "", true},
        kSeparator,
        {"Lock Edit Menus...", "", true},
        {"Change Locking Password..."},
        kSeparator,
        {"&Adjust Analog Outputs", "Ctrl+A"},
        {"A&nalog Outputs..."},
        kSeparator,
        {"&System Options...", "Ctrl+S"},
    };
    return items;
}

// Separators included, "Technical Information" must stay at index 22 to match
// view::kTechnicalInfo.
const std::vector<Item>& view_items() {
    static const std::vector<Item> items = {
        {"X Axis - Time", "", true},
        {"X Axis - CHN 1", "", true},
        {"X Axis - CHN 2", "", true},
        {"X Axis - CHN3", "", true},
        kSeparator,
        {"Plot CHN1", "", true},
        {"Plot CHN2", "", true},
        {"Plot CHN3", "", true},
        kSeparator,
        {"Display Data CHN1", "", true},
        {"Display Data CHN2", "", true},
        {"Display Data CHN3", "", true},
        kSeparator,
        {"Grid Lines on X-Y Plot", "", true},
        kSeparator,
        {"Set Graphing Limits to +/- Full Scale"},
        {"Center Graphing Limits about 0"},
        {"Center Graphing Limits about current data"},
        {"Zoom In Graphing Limits"},
        {"Zoom Out Graphing Limits"},
        kSeparator,
        {"Data Files"},
        {"Technical Information", "F12"},
        kSeparator,
        {"About"},
    };
    return items;
}

const std::vector<Item>& misc_items() {
    static const std::vector<Item> items = {
        {"Noise Test - Raw"},      {"Noise Test - Engineering Units"},
        {"Send Message...", "F7"}, {"Personality"},
        {"20 zero cals"},          {"Test Gains"},
    };
    return items;
}

// The size test comes first so that id[0] is never read from an empty string. Repeated calls run
// through all 52 letters and return to "A".
QString next_instrument_id(const QString& id) {
    if (id.size() != 1) return QStringLiteral("A");
    const char16_t c = id[0].unicode();
    if (c == u'Z') return QStringLiteral("a");
    if (c == u'z') return QStringLiteral("A");
    if ((c >= u'A' && c < u'Z') || (c >= u'a' && c < u'z')) return QString(QChar(c + 1));
    return QStringLiteral("A");
}

// The match is exact and case-sensitive, so a full type code or "dci" gives no value.
std::optional<Dialog> calibration_dialog(const QString& prefix) {
    if (prefix == QLatin1String("DCI")) return Dialog::Dcia;
    if (prefix == QLatin1String("ACU") || prefix == QLatin1String("DCV") ||
        prefix == QLatin1String("DCS"))
        return Dialog::Acua;
    if (prefix == QLatin1String("CTU")) return Dialog::Ctua;
    if (prefix == QLatin1String("UDC")) return Dialog::Udca;
    if (prefix == QLatin1String("CAL")) return Dialog::Calc;
    return std::nullopt;
}

WalkStep walk_step(int i, const QString& type_prefix) {
    // Members 3, 7 and 11 would name a fourth channel: they show nothing.
    if (i < 0 || i % 4 == 3 || i > edit::kLogicIo1 + 2) return {};
    if (i < edit::kCalibrate1) return {WalkStep::Show, Dialog::Chn};
    if (i >= edit::kLogicIo1) return {WalkStep::Show, Dialog::Io};
    // Only members 4 to 6 get here: member 5 with "DCV" shows Acua, while a prefix without a
    // dialog gives Unknown, whose Chn is just a filler.
    if (const auto d = calibration_dialog(type_prefix)) return {WalkStep::Show, *d};
    return {WalkStep::Unknown, Dialog::Chn};
}

QString edit_blocked_reasons(bool test_mode, bool saving) {
    QString reasons;
    if (test_mode) reasons = QStringLiteral("Stop running test");
    if (saving) {
        // The joining text is needed only when both reasons apply; saving alone gives just "Stop
        // saving to disk".
        if (test_mode) reasons += QStringLiteral(" and") + names::kCrLf;
        reasons += QStringLiteral("Stop saving to disk");
    }
    return reasons;
}

Integer toggled_output_word(Integer word, int k) {
    if (k < 0 || k >= 12) return word;
    // XOR flips one bit and keeps the others: word 5 with lamp 0 becomes 4, and a second click
    // restores 5.
    return static_cast<Integer>(static_cast<uint16_t>(word) ^
                                static_cast<uint16_t>(numz::shift_by(1, k)));
}

} // namespace mainwin::menus

#pragma once
// The pure rules of the main window's view settings: the 16-colour palette,
// the stored form of a channel's graph settings, the keys and defaults of
// the port's "Graphing Settings", the table of displayed data kinds, the
// marks and enabled states of the View menu, and the axis captions. No
// widgets: the window applies what these give.
#include "common/types.h"
#include "mainwin/view_state.h"

#include <QString>
#include <array>
#include <optional>

namespace mainwin::view {

// ---- Palette -----------------------------------------------------------------------

inline constexpr int kPaletteSize = 16;
// The BGR colour of a palette index; an index outside 0..15 is taken modulo 16.
Long palette_colour(Integer index);

// ---- Settings of the port ------------------------------------------------------------

inline const QString kSection = QStringLiteral("Graphing Settings");
inline const QString kBackcolorKey = QStringLiteral("Graphing Backcolor");
inline const QString kStyleKey = QStringLiteral("Graphing Style");
inline const QString kDataTypeKey = QStringLiteral("Data Type");
inline const QString kSecondsKey = QStringLiteral("Seconds Per Screen");
inline const QString kSingleScreenKey = QStringLiteral("Single Screen");
inline const QString kLabelKey = QStringLiteral("Label");
inline const QString kShowGridKey = QStringLiteral("Show Grid");
inline const QString kShowLimitsKey = QStringLiteral("Show Limits");
inline const QString kXyPlotKey = QStringLiteral("X-Y Plot");
inline const QString kDefaultLabel = QStringLiteral("[Put Comments Here]");
// MZorPlus / "Other".
inline const QString kOtherSection = QStringLiteral("Other");
inline const QString kVisibleWindowsKey = QStringLiteral("Visible Windows");

// The key of channel n (1 to 3) for the instrument ID: "<id>-CHANNEL<n>".
// Each ID on a port has channel settings of its own; the other keys are
// shared by the port.
QString channel_key(const QString& id, Integer channel);

// ---- ChannelGraphSettings -------------------------------------------------------------
// Six fields separated by ",": channel colour index, text colour index,
// lower limit, upper limit, plot flag, display flag.

struct ChannelGraphSettings {
    Integer channel_colour = 0;
    Integer text_colour = 0;
    Single lower = -10000;
    Single upper = 10000;
    bool plot = true;
    bool display = true;
};

// The defaults of channel 1, 2 and 3: "11,0,-10000,10000,1,1",
// "13,0,-10000,10000,1,1", "10,0,-10000,10000,1,1".
QString default_channel_text(Integer channel);
ChannelGraphSettings default_channel_settings(Integer channel);

// A stored text read back. Not exactly six fields: the channel's default as
// a whole. A field that is no number (or a limit beyond single precision)
// takes that field's default; indexes are rounded (halves to even) and
// clamped to 0..15; a flag is set when its number is not 0.
ChannelGraphSettings parse_channel_settings(const QString& text, Integer channel);
// Indexes and flags as decimal integers (flags 1 or 0), limits as the
// general number text of the single-precision value.
QString format_channel_settings(const ChannelGraphSettings& s);

// The record's part that the settings keep, and the record from them.
ChannelGraphSettings settings_of(const ChannelView& c);
void apply_settings(ChannelView& c, const ChannelGraphSettings& s);

// ---- Displayed data ------------------------------------------------------------------

struct DisplayedDataType {
    QString command; // reads that kind for all three channels
    QString caption;
};
inline constexpr int kDisplayedTypes = 6;
// Rows 0..5: "EC0" "Current", "DX0" "Max", "DN0" "Min", "DS0" "Spread",
// "DH0" "Held", "DT0" "Tare".
const std::array<DisplayedDataType, kDisplayedTypes>& displayed_data_types();
// The list entry of a row: its caption and " Data is Displayed".
QString displayed_type_entry(int index);

// ---- The View menu -------------------------------------------------------------------------
// Members by index: 0 "X Axis - Time", 1..3 the X-axis items of channels 1
// to 3, 5..7 "Plot CHN1".."Plot CHN3", 9..11 "Display Data CHN1".."CHN3",
// 13 "Grid Lines on X-Y Plot".

inline constexpr int kViewMembers = 25;
struct ViewMenuState {
    // The check mark of every member; members the view does not mark keep
    // theirs (nullopt).
    std::array<std::optional<bool>, kViewMembers> checked{};
    // The enabled state; nullopt leaves the member as it is.
    std::array<std::optional<bool>, kViewMembers> enabled{};
};
// The marks and enabled states that mirror the view. On the time axis
// every plot item is enabled; in X-Y mode the X channel's plot item is
// disabled and another channel's is enabled while all three are plotted,
// else only while that channel is not plotted, so at least one channel
// besides the X channel stays plotted. A channel's X-axis item is enabled
// while it is plotted and at least two channels are.
ViewMenuState view_menu_state(const ViewState& v);

// ---- Axis captions --------------------------------------------------------------------------

struct AxisCaptions {
    QString x;           // "CH<n>:<unit>" of the X channel, "" on the time axis
    QString y;           // "CH<n>:<unit>" CR LF for every other plotted channel
    bool x_bold = false; // only in X-Y mode
};
AxisCaptions axis_captions(const ViewState& v);

} // namespace mainwin::view

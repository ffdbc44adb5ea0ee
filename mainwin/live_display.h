#pragma once
// The pure rules of the poll cycle's live display: reading the "EC0" and
// "ST0" replies, the instrument's time since power-up, the value label's
// text, the status lamps, the logic I/O indicators, the shunt keys and the
// points-plotted readout. Parsers of the instrument's replies give no value
// for a reply they cannot read, so one garbled line never ends a program.
#include "common/types.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace mainwin::live {

// ---- Texts ----------------------------------------------------------------------------

// The caption while "EC0" gets no reply.
QString no_reply_caption();
// The X-axis label's tool tip.
inline const QString kSecondsToolTip = QStringLiteral("Seconds since the Model Zor was powered up");

// ---- Replies ----------------------------------------------------------------------------

// The value of one to eight hex digits (either case); nothing for anything
// else, blanks and signs included.
std::optional<uint32_t> parse_hex_field(const QString& text);

// "EC0": the tick counter as hex, then the three channel values as
// received. Nothing unless there are exactly four fields, the first is hex
// of at most eight digits and the values hold only printable ASCII (0x20 to
// 0x7E); `why` then says what was wrong.
struct EcReply {
    uint32_t ticks = 0;
    std::array<QString, 3> values;
};
std::optional<EcReply> parse_ec0(const QString& reply, QString* why = nullptr);

// "ST0": the status of channel 1, 2 and 3, each hex of at most eight digits
// (of which only the byte's bits mean anything). Nothing unless there are
// exactly three such fields; `why` then says what was wrong.
std::optional<std::array<uint32_t, 3>> parse_st0(const QString& reply, QString* why = nullptr);

// Exactly three fields, or nothing: the displayed data of the three channels.
std::optional<std::array<QString, 3>> split_three(const QString& reply);

// The part of the "EC0" reply after its first ",": the current data.
QString current_data_of(const QString& ec0_reply);

// ---- Time ------------------------------------------------------------------------------

// The instrument's tick counter is an unsigned 32-bit count that wraps
// after 2^32 ticks (6.4 days). The counter extends it past its wraps: a
// reading below the previous one by more than half the range is the next
// lap; any other step back is a restart of the instrument, which counts
// from its new reading again.
class TickCounter {
public:
    int64_t extend(uint32_t ticks);
    int64_t value() const { return value_; }
    void reset() { *this = TickCounter(); }

private:
    bool have_ = false;
    uint32_t last_ = 0;
    int64_t laps_ = 0;
    int64_t value_ = 0;
};

// The ticks in seconds at the given rate, "0.0000" (four decimals, "."
// whatever the regional format, no grouping). "0.0000" for a rate of 0.
QString seconds_text(int64_t ticks, double tick_rate);

// ---- Value labels ---------------------------------------------------------------------------

struct ValueText {
    QString text;
    // The value shown, when the reply was a number: the channel's last
    // displayed value.
    std::optional<Single> shown;
};
// v: the channel's field of the displayed data; status: its ChannelStatus;
// current: the displayed kind is "Current". Overload shows "Overload" only
// for current data. A number within 1,000,000 is rounded to the step
// (unless `unrounded`) and formatted with the pattern, any other text
// shown as received; then a text longer than 8 characters loses its last
// characters until it fits or ends in ".".
ValueText value_text(const QString& v, uint32_t status, bool current, Single step,
                     const QString& pattern, bool unrounded);

// ---- Lamps -----------------------------------------------------------------------------------

inline constexpr uint32_t kOverload = 0x80;
// Colours as BGR Longs.
inline constexpr Long kRed = 0x0000FF;
inline constexpr Long kYellow = 0x00FFFF;
inline constexpr Long kGreen = 0x00FF00;
inline constexpr Long kMagenta = 0xFF00FF;
inline constexpr Long kWhite = 0xFFFFFF;
inline constexpr Long kBlack = 0x000000;

// Lamps 1, 2 and 3 of a channel: 0x04 lamp 1 (red with 0x08, else
// yellow), 0x02 lamp 2 green, 0x01 lamp 3 (red with 0x40, else yellow); a
// lamp that is off is white.
std::array<Long, 3> lamp_colours(uint32_t status);

// Logic I/O indicator k (bit k of the word): set and forced magenta, set
// red, clear the system's window colour (nothing).
std::optional<Long> io_colour(Integer word, Integer forced, int k);
// The tool tip of indicator k (0..15).
QString io_tool_tip(int k);

// The shunt calibration key (3 "No Cal", 4 "+CAL", 5 "-CAL") that the "AS"
// reply lights; nothing for any other reply.
std::optional<int> shunt_key(const QString& as_reply);
// "AS" is asked only of firmware newer than "0.80", compared as text.
bool asks_shunt_state(const QString& firmware_version);

// "Points plotted:<points> -- <rate>Hz", the rate being the points plotted
// between two completed status groups per second, rounded down (0 when no
// time passed).
QString points_text(Long points_plotted, Long points_since_status, double elapsed_ms);

// Numeric value of an "FM" reply, 0 for text that is no number.
double fm_value(const QString& reply);

} // namespace mainwin::live

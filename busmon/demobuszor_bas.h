#pragma once
// The bus monitor's record of one channel or one efficiency ratio, and the
// pure rules around it: the colour palette, the graph limits that must
// differ, the graph settings as the settings store keeps them, the
// efficiency records between neighbouring instruments, the status lamps,
// the sweep graph's y and the reordering of the ID string. No widgets and no
// serial traffic: the window and the record table call these.
#include "common/types.h"

#include <QString>
#include <optional>
#include <utility>

namespace demobuszor_bas {

// Where the bus monitor keeps its settings.
inline const QString kSettingsSection = QStringLiteral("buszor-Demo");
inline const QString kIdStringKey = QStringLiteral("ID String");
inline const QString kSecondsPerScreenKey = QStringLiteral("Seconds Per Screen");
inline const QString kBaseExecutableKey = QStringLiteral("Base-Executable");
// The title of the bus monitor's own message boxes.
inline const QString kMessageTitle = QStringLiteral("buszor Demo");

// A previous value of this or more means "no value yet".
inline constexpr Single kNoValue = 1000000.0f;
// The ID and type of an efficiency record.
inline const QString kEffId = QStringLiteral("EFF");

struct ChannelRecord {
    Single full_scale = 0;
    Single previous_value = kNoValue;
    Single upper_limit = 0;
    Single lower_limit = 0;
    QString units;
    QString name;             // "1" to "3", or the ratio X/Y
    QString id;               // the ID letter, or "EFF"
    QString type;             // the module type code ("DCSB", "NONE", ...), or "EFF"
    Long colour = 0;          // BGR, the palette colour of the colour index
    Integer colour_index = 0; // 0: not graphed; else 1 to 15
    QString format;           // display pattern
    Single display_step = 0;
    bool graph_flag = true;
    Single multiplier = 0; // the efficiency factor; kept but unused on a channel

    bool is_efficiency() const { return id == kEffId; }
    bool is_empty_slot() const { return type == QLatin1String("NONE"); }
    bool has_value() const { return previous_value < kNoValue; }
    // Whether the poll cycle draws this record's next value.
    bool plotted() const;
};

// The palette colour (BGR) of a colour index; black outside 1 to 15.
Long palette_colour(int index);

// When the two limits are equal, upper := lower + 1.
void ensure_limits_differ(ChannelRecord& record);

// What a ticked or cleared "graph" box stores in a record: the working
// colour index, its colour and the graph flag set; or index 0, black and the
// flag cleared.
void set_graphing(ChannelRecord& record, bool ticked, Integer working_index);

// A limit as typed: a number in the user's number format that a Single can
// hold; none for any other text.
std::optional<Single> limit_number(const QString& text);

// The record's settings key: ID, "-CHANNEL-", name ("A-CHANNEL-2", "EFF-CHANNEL-B/A").
QString settings_key(const ChannelRecord& record);

// The graph settings as stored: colour index, lower limit, upper limit,
// graph flag ("True"/"False") and multiplier, joined by ",". Numbers are
// written with "." whatever the user's locale.
QString graph_settings_text(const ChannelRecord& record);

// Takes stored graph settings into the record. False, and the record
// unchanged, unless the text has exactly five fields. A field that does not
// read as its kind keeps the record's value (a colour index outside 0 to 15
// reads as 0); an empty slot's colour index is always 0 when none_rule is
// set. The colour follows the index and the limits are made to differ.
bool apply_graph_settings(ChannelRecord& record, const QString& stored, bool none_rule);

// The number of efficiency records for n instruments: 0 when not shown or
// n < 2, 1 for two instruments, n from three on.
int eff_count(int instruments, bool shown);
// The name X/Y of efficiency record k of m for the ID string: X the letter
// at k + 1 and Y the one at k, the last record the last letter over the first.
QString eff_name(const QString& id_string, int k, int m);
// The numerator and denominator records (the channel-3 records) of
// efficiency record e of m.
std::pair<int, int> eff_operands(int e, int m);
// multiplier x 100 x numerator / denominator in single precision; 0 for a
// zero denominator; no value when either side has none yet or the result is
// not finite.
std::optional<Single> efficiency_value(Single multiplier, Single numerator, Single denominator);

// The character at 1-based position `from` moved to position `to`; the
// others keep their order. Positions outside 1..length leave the text.
QString move_char(const QString& text, int from, int to);

// The value's height on the graph, 0 at the lower limit and 1 at the upper,
// 10 when the limits are equal, clamped to -10..10.
double graph_y(const ChannelRecord& record, double value);

// A channel value as its label shows it: rounded down to a whole multiple of
// the display step (a step that cannot round leaves the value) and
// formatted with the record's format.
QString display_text(const ChannelRecord& record, double value);

// The colour of status lamp 0, 1 or 2 for a status word.
Long lamp_colour(uint32_t flags, int lamp);
// Status bits 0 to 6 hold the CAL buttons back.
inline constexpr uint32_t kCalBlockingBits = 0x7F;
// The colour of a logic I/O box.
Long io_box_colour(bool set);

// A reply of hexadecimal digits (at most 8) as a number; none for any other
// text, the empty one included.
std::optional<uint32_t> hex_word(const QString& text);

// The poll rate and refresh slots of the poll cycle, on the millisecond clock.
struct PollClock {
    Long cycle_count = 0;
    double last_rate_ms = 0;
    double last_refresh_ms = 0;

    // Counts the cycle; in the first cycle of a new 200 ms slot the rate in
    // cycles per second since the last update, and the count starts again.
    std::optional<double> count_cycle(double now);
    // True in the first cycle of a new 100 ms slot.
    bool refresh_due(double now);
};

// The poll rate as the rate label shows it ("###.00 Hz").
QString rate_text(double hz);

// The platform's standard text of a Single with "." as the decimal point
// whatever the user's separators, so that stored numbers read back.
QString dot_text(Single v);
// A value formatted with a pattern of tolz::format_pattern, with "." as the
// decimal point whatever the user's separators: the efficiency labels, whose
// text is read back as the value, and the data files.
QString dot_pattern(double value, const QString& pattern);

// The colour index a "graph" check box draws from r in [0, 1): the nearest
// whole number (halves to even) to 1 + 14 r, so 1 to 15.
Integer colour_index_of(double r);
// A new colour index from the module's random source.
Integer draw_colour_index();
// Seeds the random source (it starts from a seed of the system's).
void seed_colour_draw(uint32_t seed);

} // namespace demobuszor_bas

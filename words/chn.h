#pragma once
// The general settings of one channel: the limit options byte "LC", the key
// and display options byte "CK", the filter setting "FL", the unit name and
// the texts of the filter and display resolution lists. Pure: the channel
// dialog, the configuration sheet and the technical report read the same
// bits through these functions.
//
// Every byte unpacks into a struct that keeps all of its bits, so packing
// what was unpacked gives back the byte read; a caller that cannot show a
// field leaves it as it came and so writes it back unchanged.
#include "common/types.h"

#include <QString>
#include <QStringList>

namespace words::chn {

// ---- Commands and their widths ------------------------------------------------------

// Per channel; the command layer inserts the channel digit after the code.
inline constexpr char kLc[] = "LC";
inline constexpr char kCk[] = "CK";
inline constexpr char kFl[] = "FL";
inline constexpr char kFs[] = "FS";
inline constexpr char kUn[] = "UN";
inline constexpr Integer kLcDigits = 2;
inline constexpr Integer kCkDigits = 2;
inline constexpr Integer kFlDigits = 2;

// ---- Limit options byte "LC" ----------------------------------------------------------
//
//   bit 0   0x01  absolute limits: the limits test the value's magnitude
//   bit 1   0x02  latch the high limit once it is broken
//   bit 2   0x04  latch the low limit once it is broken
//   bit 3   0x08  the backlight does not flash while a limit is broken
//   bits 4-6 0x70 the data the limits test: 0 current, 1 max, 2 min, 3 spread,
//                 4 held (5 to 7 name nothing)
//   bit 7   0x80  no meaning; kept as the instrument holds it

inline constexpr Long kLcAbsolute = 0x01;
inline constexpr Long kLcLatchHigh = 0x02;
inline constexpr Long kLcLatchLow = 0x04;
inline constexpr Long kLcNoFlash = 0x08;
inline constexpr Long kLcLimitData = 0x70;
inline constexpr Long kLcSpare = 0x80;

struct LimitOptions {
    bool absolute = false;
    bool latch_high = false;
    bool latch_low = false;
    bool no_flash = false;
    int limit_data = 0; // 0 to 7; kLimitDataCount of them have a name
    bool spare = false;
};

// Bits above 7 of the value are not part of the byte.
LimitOptions unpack_lc(Long byte);
Long pack_lc(const LimitOptions& options);

// The names of the limit data choices, by value: "Current Data", "Max Data",
// "Min Data", "Spread Data", "Held Data".
inline constexpr int kLimitDataCount = 5;
QStringList limit_data_texts();

// ---- Key and display options byte "CK" -------------------------------------------------
//
//   bit 0   0x01  the Tare key does not tare
//   bit 1   0x02  Reset does not clear the tare
//   bit 2   0x04  max and min follow the raw (unfiltered) data
//   bit 3   0x08  the Reset key resets the counter (counter modules)
//   bits 4-7 0xF0 the display resolution index: 0 to 6 for every user, 7 and 8
//                 ("None") in the technician lists; 9 to 15 name nothing

inline constexpr Long kCkNoTare = 0x01;
inline constexpr Long kCkResetKeepsTare = 0x02;
inline constexpr Long kCkMaxMinRaw = 0x04;
inline constexpr Long kCkResetCounter = 0x08;
inline constexpr Long kCkResolution = 0xF0;

struct KeyOptions {
    bool no_tare = false;
    bool reset_keeps_tare = false;
    bool maxmin_raw = false;
    bool reset_counter = false;
    int resolution = 0; // 0 to 15
};

KeyOptions unpack_ck(Long byte);
Long pack_ck(const KeyOptions& options);

// ---- Display resolution list -------------------------------------------------------------
//
// Item k is the display step resolution_step(full scale, k, 5) of the command
// layer; the last technician item, "None", has the step full scale / 10^6.

// 7 items for every user; 9 (k = 7 and "None") in the technician lists.
int resolution_item_count(bool technician);
inline constexpr int kResolutionNoneIndex = 8;
inline constexpr char kResolutionNone[] = "None";
// An item with a step: the step in about six significant digits of the full
// scale's magnitude, three blanks, then "(1:" and the full scale over the
// step as a grouped whole number, then ")": "0.1   (1:100,000)" for 0.1 of
// 10000.
QString resolution_item_text(double full_scale, double step);

// ---- Filter setting "FL" ------------------------------------------------------------------
//
// A 2-digit hex index into the filter list. Setting 0 is the module's
// unfiltered rate; setting s from 1 has the corner frequency
// 7812.5 Hz / filter_factor(s + 2). The third channel has no filter.

bool channel_has_filter(Integer channel);
// 11 items (settings 0 to 10) for every user, 14 (0 to 13) in the technician lists.
int filter_item_count(bool technician);
// The corner frequency of setting 1 or more, in Hz.
double filter_corner_hz(int setting);
// The list's item: setting 0 by the full module type ("NONE" for "UDCA" and
// "CTUA", "1000 Hz" for "DCSB", "200 Hz" for the rest); from 1 the corner
// frequency (rounded to 1, 2 or 5 times a power of ten outside the technician
// lists) in its first four characters with three decimals, then " Hz":
// "100. Hz", "0.50 Hz", technician "72.1 Hz".
QString filter_item_text(const QString& type_code, int setting, bool technician);
QStringList filter_items(const QString& type_code, bool technician);

// ---- Unit name "UN" ------------------------------------------------------------------------

// The characters a unit name may hold: letters, digits, blank, "[", "\", "]",
// the grave accent and "#@&.%^-+/*_". All of them belong to the command
// alphabet.
QString unit_name_chars();
bool unit_name_ok(const QString& name);
// The message of a unit name with another character.
QString unit_name_message();
// The reply to "UN" as the name shows: trailing blanks removed.
QString unit_name_from_reply(const QString& reply);
// What a set command carries for a name: an empty name goes out as one blank.
QString unit_name_to_send(const QString& name);

} // namespace words::chn

#pragma once
// The logic I/O programming of a channel: its input-action rows "IA" and its
// output-event rows "OE", one 16-bit word per row in the layout of the logic
// I/O word. The logic I/O dialog, the logic I/O sheet and the data logger's
// set-up use these rows.
#include "common/types.h"

#include <QString>

namespace words::io {

// ---- The logic I/O word ---------------------------------------------------------------------
//
//   bits 0-5   0x003F  logic outputs 1 to 6
//   bits 6-11  0x0FC0  internal matrix bits 1 to 6
//   bits 12-15 0xF000  logic inputs 1 to 4

inline constexpr Long kOutputs = 0x003F;
inline constexpr Long kMatrix = 0x0FC0;
inline constexpr Long kInputs = 0xF000;
inline constexpr Long kWord = 0xFFFF;
inline constexpr int kOutputCount = 6;
inline constexpr int kMatrixCount = 6;
inline constexpr int kInputCount = 4;

// The bits under the mask, lowest first, one character each: "1" set, "-"
// clear (0x5000 under the inputs gives "1-1-").
QString bit_string(Long word, Long mask);
// The word a bit string stands for: its i-th character gives the mask's i-th
// bit (lowest first), set for "1" and clear for any other character; the
// mask's bits beyond the string stay clear, characters beyond the mask's bits
// count for nothing ("1-1-" under the inputs gives 0x5000).
Long word_of_bit_string(const QString& bits, Long mask);

// ---- Rows ------------------------------------------------------------------------------------
//
// Per channel, a row letter after the channel digit: "IA1A", "OE2J". Sets
// carry the word as exactly 4 upper-case hex digits (IA1K8000).

inline constexpr char kIa[] = "IA";
inline constexpr char kOe[] = "OE";
inline constexpr Integer kRowDigits = 4;

// Input actions use all 16 bits; output events only bits 0-11 (a dialog never
// sets 12-15 of them).
inline constexpr Long kInputActionBits = kWord;
inline constexpr Long kOutputEventBits = kOutputs | kMatrix;

// Input-action rows by the first three letters of the module type: "CAL" 8
// (A to H), "UDC" 11 (A to K), any other 10 (A to J).
inline constexpr int kMaxInputActionRows = 11;
int input_action_rows(const QString& type_prefix);
inline constexpr int kOutputEventRows = 10;

// "A" for row 0.
QString row_letter(int row);
// The row's address without the channel digit, which the command layer
// inserts: "IA" or "OE" and the row letter ("IAC" goes out as IA2C).
QString row_code(const char* code, int row);
// "Tare", "Clear Tare", "Hold", "Clear Hold", "Reset Max/Mins", "Clear
// Latched Limits", "Check Limits", "Do Max/Mins", "Apply +CAL", "Apply -CAL",
// "Reset Counter" for rows 0 to 10.
QString input_action_name(int row);
// The even rows "High Limit", "In Limit", "Low Limit", "At Max", "At Min";
// each odd row is its predecessor negated, "Not " and the same name.
QString output_event_base(int row);
QString output_event_name(int row);

} // namespace words::io

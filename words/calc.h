#pragma once
// The calculation channel ("CAL"): the formula field of its calibration flag
// word "CF", the formulas with their captions, and its RPN string "@B" with
// the characters it may hold and the check a string must pass.
#include "common/types.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace words::calc {

// ---- Formula field of "CF" ------------------------------------------------------------------
//
//   bits 24-30 0x7F000000  formula code: 0 to 12 a base formula divided by
//                          constant A, 13 to 25 the same base formulas times
//                          A, 26 the channel's own RPN string
//   every other bit        not used; a dialog writes them as 0

inline constexpr Long kFormulaMask = 0x7F000000;
inline constexpr int kUserDefined = 26;
inline constexpr int kFormulaCount = 27;
inline constexpr int kBaseCount = 13;

int formula_of(Long word);
// The word that selects a formula, every other bit 0.
Long word_of(int formula);
// The base formula's caption: "(CH1*CH2)" ... "Sqrt(CH2)"; "" outside 0 to 12.
QString base_caption(int base);
// The list caption of a formula code: the base caption and "/A" (codes 0 to
// 12) or "*A" (13 to 25), "User Defined" (26); "" for any other code.
QString formula_caption(int code);
// The codes a channel can choose, in list order: every code whose base
// formula uses only fitted channels (channel 1 and 2 fitted or not), then 26.
std::vector<int> formula_list(bool channel1_fitted, bool channel2_fitted);

// ---- RPN string "@B" --------------------------------------------------------------------------
//
// Up to 20 characters; on the wire each character's code as two upper-case
// hex digits and "00" past the end of the text, so always 40 digits
// (hex_text::text_to_hex with count 20). Read back, pairs are decoded up to
// the first code outside 32 to 126 and trailing blanks are removed
// (hex_text::parse_hex_text without show_bad, then rpn_from_decoded).

inline constexpr char kRpn[] = "@B";
inline constexpr Integer kRpnWireChars = 20;
// A string the check accepts has at most this many characters.
inline constexpr int kRpnMaxLength = 11;
// At most this many values on the stack.
inline constexpr int kRpnMaxDepth = 5;

// The 24 characters an RPN string may hold: "+-*/ABCDEIL123nrqcxmhta%".
QString rpn_alphabet();
// One line per character of the key help: "'1' CH1" ... "'a' Absolute
// Value"; "'%' Fmod" only in the technician mode with bit 2.
QStringList rpn_help_lines(bool technician);
// Trailing blanks removed from a decoded string.
QString rpn_from_decoded(const QString& decoded);
// The string as "@B" carries it: 40 upper-case hex digits, characters past
// the 20th dropped ("12*" gives 31322A and 34 zeros).
QString rpn_to_wire(const QString& text);
// The string an "@B" reply holds: pairs decoded up to the first code outside
// 32 to 126 (a last single digit ignored), trailing blanks removed. Nothing
// when a pair read before that point is not hex: that reply is malformed.
std::optional<QString> rpn_from_wire(const QString& hex);

// Walks the string keeping the stack depth d (0 at the start):
//   "+", "-", "*", "/"       need d >= 2; d - 1
//   "c", "x", "m", "h", "t"  the data kind of the next operand; d unchanged
//   "n", "r", "q", "a"       need d >= 1; d unchanged
//   "D"                      needs 1 <= d <= 4; d + 1
//   "1" "2" "3" "A" "B" "C" "E" "I" "L" and "%"  need d <= 4; d + 1
// Any other character fails, and so does a string of more than 11
// characters. The final depth is not checked: "", "12" and "x" pass.
bool check_rpn(const QString& text);

} // namespace words::calc

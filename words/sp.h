#pragma once
// The eight system patterns, four words "SP" each: a pattern tests the 16
// bits of the logic I/O word (each bit required 1, required 0 or ignored) and
// has two output sets over the 12 output bits, one for its OUT row and one for
// its Not OUT row. The patterns dialog, the logic I/O sheet and the data
// logger's set-up use these words. While the state-machine bit of "SS" is
// set, the output rows are states; the words are the same.
#include "common/types.h"

#include <QChar>
#include <QString>
#include <array>

namespace words::sp {

// ---- Words and letters --------------------------------------------------------------------------
//
// Word w (0 value, 1 care, 2 OUT, 3 Not OUT) of pattern p (1 to 8) has the
// index 4 (p - 1) + w, and the letter of character code 65 + index: "A" to
// "Z", then "[", "\", "]", "^", "_" and the grave accent. System commands
// (no channel digit): "SPA" queries, "SPA4000" sets, always with exactly 4
// upper-case hex digits.
//
//   value    bits 0-15  the bit must be 1 (only where the care bit is set)
//   care     bits 0-15  the bit is tested; clear: ignored
//   OUT      bits 0-11  output bits of the pattern's OUT row
//   Not OUT  bits 0-11  output bits of its Not OUT row

inline constexpr char kSp[] = "SP";
inline constexpr Integer kSpDigits = 4;
inline constexpr int kPatternCount = 8;
inline constexpr int kWordsPerPattern = 4;
inline constexpr int kWordCount = kPatternCount * kWordsPerPattern;
enum Word { kValue = 0, kCare = 1, kOut = 2, kNotOut = 3 };

inline constexpr Long kDefinitionBits = 0xFFFF;
inline constexpr Long kOutputBits = 0x0FFF;
inline constexpr int kDefinitionColumns = 16;
inline constexpr int kOutputColumns = 12;

// 0 to 31.
int word_index(int pattern, Word w);
QString word_letter(int index);
// "SP" and the word's letter.
QString word_code(int index);
// The pattern (1 to 8) and the word of a letter "A" to the grave accent; -1
// for another character.
int pattern_of_letter(QChar letter);
int word_of_letter(QChar letter);

// ---- A pattern's definition --------------------------------------------------------------------

// What a pattern requires of one bit, with its character: "1", "0", "-".
enum class Bit { Ignored, Zero, One };
QChar bit_char(Bit b);
using Definition = std::array<Bit, kDefinitionColumns>;

// A value bit whose care bit is clear is ignored; bits above 15 are dropped.
Definition unpack_definition(Long value, Long care);
// The value and care words of a definition.
Long definition_value(const Definition& d);
Long definition_care(const Definition& d);
// A definition as its characters, bit 0 first ("10----------1---"), and
// back: "1" and "0" require the bit, any other character ignores it;
// positions beyond the text are ignored.
QString definition_string(const Definition& d);
Definition definition_from_string(const QString& s);

// ---- The patterns as rows ----------------------------------------------------------------------
//
// Shown as 8 definition rows of 16 characters (one per pattern) and 16
// output rows of 12 characters "1" or "-": row r belongs to pattern r / 2 + 1
// and shows its OUT word for even r, its Not OUT word for odd r.

inline constexpr int kOutputRows = 2 * kPatternCount;
// The index of the word output row r shows.
int output_row_word(int row);
using Words = std::array<Long, kWordCount>;
struct Rows {
    std::array<QString, kPatternCount> definitions;
    std::array<QString, kOutputRows> outputs;
};
// A value bit without its care bit, bits 12-15 of the output words and bits
// 16 and up of every word are not shown.
Rows unpack_patterns(const Words& words);
// The 32 words the rows give.
Words pack_patterns(const Rows& rows);

} // namespace words::sp

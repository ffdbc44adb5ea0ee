/*
 * Maps the 32 pattern words to their letters and to the rows of text that show them. Unpacking
 * joins each pattern's value and care words into one definition string and turns each output word
 * into its own row; packing does the reverse. Both directions find their words through word_index
 * and output_row_word, so the layout is decided there alone.
 */
#include "words/sp.h"

#include "common/tolz_text.h"
#include "words/bits.h"
#include "words/io.h"

namespace words::sp {

int word_index(int pattern, Word w) {
    // Patterns count from 1 but indexes from 0: pattern 2's Not OUT word is 4 * 1 + 3 = 7, letter
    // "H".
    return kWordsPerPattern * (pattern - 1) + w;
}

QString word_letter(int index) {
    return tolz::index_letter(static_cast<Integer>(index));
}

QString word_code(int index) {
    return QLatin1String(kSp) + word_letter(index);
}

namespace {
int index_of_letter(QChar letter) {
    // The 32 codes run from "A" (65) to the grave accent (96), so lower-case letters fall outside
    // and give -1.
    const int i = letter.unicode() - 'A';
    return i >= 0 && i < kWordCount ? i : -1;
}
} // namespace

int pattern_of_letter(QChar letter) {
    const int i = index_of_letter(letter);
    return i < 0 ? -1 : i / kWordsPerPattern + 1;
}

int word_of_letter(QChar letter) {
    const int i = index_of_letter(letter);
    return i < 0 ? -1 : i % kWordsPerPattern;
}

QChar bit_char(Bit b) {
    switch (b) {
    case Bit::One:
        return u'1';
    case Bit::Zero:
        return u'0';
    case Bit::Ignored:
        break;
    }
    return u'-';
}

Definition unpack_definition(Long value, Long care) {
    Definition d{};
    for (int k = 0; k < kDefinitionColumns; ++k) {
        const Long b = Long(1) << k;
        // Care is tested first, so value 0x0005 with care 0x0003 gives One, Zero, then Ignored for
        // bit 2. Packing that returns value 0x0001: a value bit without care is not kept.
        d[k] = !bit_of(care, b) ? Bit::Ignored : bit_of(value, b) ? Bit::One : Bit::Zero;
    }
    return d;
}

Long definition_value(const Definition& d) {
    Long v = 0;
    for (int k = 0; k < kDefinitionColumns; ++k)
        v |= bit_to(d[k] == Bit::One, Long(1) << k);
    return v;
}

Long definition_care(const Definition& d) {
    Long v = 0;
    for (int k = 0; k < kDefinitionColumns; ++k)
        v |= bit_to(d[k] != Bit::Ignored, Long(1) << k);
    return v;
}

QString definition_string(const Definition& d) {
    QString s;
    for (Bit b : d)
        s += bit_char(b);
    return s;
}

Definition definition_from_string(const QString& s) {
    Definition d{};
    for (int k = 0; k < kDefinitionColumns; ++k) {
        // A short text is read as if filled up with "-", which also keeps the index inside the
        // string.
        const QChar c = k < s.size() ? s[k] : QChar(u'-');
        d[k] = c == u'1' ? Bit::One : c == u'0' ? Bit::Zero : Bit::Ignored;
    }
    return d;
}

int output_row_word(int row) {
    // Row 5 is pattern 3's Not OUT row, word 11.
    return word_index(row / 2 + 1, row % 2 == 0 ? kOut : kNotOut);
}

Rows unpack_patterns(const Words& words) {
    Rows rows;
    for (int p = 1; p <= kPatternCount; ++p)
        rows.definitions[p - 1] = definition_string(
            unpack_definition(words[word_index(p, kValue)], words[word_index(p, kCare)]));
    for (int r = 0; r < kOutputRows; ++r)
        rows.outputs[r] = io::bit_string(words[output_row_word(r)], kOutputBits);
    return rows;
}

Words pack_patterns(const Rows& rows) {
    Words words{};
    for (int p = 1; p <= kPatternCount; ++p) {
        const Definition d = definition_from_string(rows.definitions[p - 1]);
        words[word_index(p, kValue)] = definition_value(d);
        words[word_index(p, kCare)] = definition_care(d);
    }
    // The definitions fill words 0 and 1 of each pattern and these rows words 2 and 3, so all 32
    // get a value. Output bits 12-15 come out clear.
    for (int r = 0; r < kOutputRows; ++r)
        words[output_row_word(r)] = io::word_of_bit_string(rows.outputs[r], kOutputBits);
    return words;
}

} // namespace words::sp

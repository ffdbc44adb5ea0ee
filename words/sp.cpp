#include "words/sp.h"

#include "common/tolz_text.h"
#include "words/bits.h"

namespace words::sp {

int word_index(int pattern, Word w) {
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

} // namespace words::sp

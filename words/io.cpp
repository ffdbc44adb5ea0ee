/*
 * Converts logic I/O words to and from strings with one character per masked bit, and gives the
 * row counts, addresses and names of the input actions and output events. Both string conversions
 * walk the bits from the lowest up, so a string reads back correctly only under the mask that made
 * it. Row numbers start at 0 throughout.
 */
#include "words/io.h"

#include "common/tolz_text.h"
#include "words/bits.h"

namespace words::io {

QString bit_string(Long word, Long mask) {
    QString s;
    for (int k = 0; k < 32; ++k) {
        const Long b = static_cast<Long>(1u << k);
        if (mask & b) s += bit_of(word, b) ? u'1' : u'-';
    }
    return s;
}

Long word_of_bit_string(const QString& bits, Long mask) {
    Long word = 0;
    qsizetype i = 0;
    for (int k = 0; k < 32 && i < bits.size(); ++k) {
        const Long b = static_cast<Long>(1u << k);
        // Bits outside the mask use up no character, so i moves only on masked bits: "-1" under
        // 0x0FC0 skips bit 6 and sets bit 7, giving 0x0080.
        if (!(mask & b)) continue;
        if (bits[i] == u'1') word |= b;
        ++i;
    }
    return word;
}

// The comparison is exact, so pass just the three letters; "UDCA" would get 10 rows, not 11.
int input_action_rows(const QString& type_prefix) {
    if (type_prefix == QLatin1String("CAL")) return 8;
    if (type_prefix == QLatin1String("UDC")) return kMaxInputActionRows;
    return 10;
}

QString row_letter(int row) {
    return tolz::index_letter(static_cast<Integer>(row));
}

QString row_code(const char* code, int row) {
    return QLatin1String(code) + row_letter(row);
}

QString input_action_name(int row) {
    static const char* const names[kMaxInputActionRows] = {
        "Tare",           "Clear Tare",           "Hold",         "Clear Hold",
        "Reset Max/Mins", "Clear Latched Limits", "Check Limits", "Do Max/Mins",
        "Apply +CAL",     "Apply -CAL",           "Reset Counter"};
    if (row < 0 || row >= kMaxInputActionRows) return QString();
    return QString::fromLatin1(names[row]);
}

QString output_event_base(int row) {
    static const char* const names[kOutputEventRows / 2] = {"High Limit", "In Limit", "Low Limit",
                                                            "At Max", "At Min"};
    if (row < 0 || row >= kOutputEventRows) return QString();
    return QString::fromLatin1(names[row / 2]);
}

QString output_event_name(int row) {
    const QString base = output_event_base(row);
    // The empty test keeps an odd row out of range from becoming a bare "Not ".
    if (base.isEmpty() || row % 2 == 0) return base;
    return QStringLiteral("Not ") + base;
}

} // namespace words::io

#pragma once
// Text helpers the setting words share.
#include "common/tolz_text.h"

#include <QString>

namespace words {

// The text without its trailing blanks (a text of blanks only becomes "").
inline QString without_trailing_blanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

// A number in the standard text form of a Double with "." as the decimal
// separator, whatever the regional format: the form the instrument reads.
inline QString number_text(double value) {
    QString t = tolz::double_text(value);
    const QString dec = tolz::number_separators().decimal;
    if (dec != QLatin1String(".")) t.replace(dec, QStringLiteral("."));
    return t;
}

} // namespace words

#pragma once
// Text helpers the setting words share.
#include <QString>

namespace words {

// The text without its trailing blanks (a text of blanks only becomes "").
inline QString without_trailing_blanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

} // namespace words

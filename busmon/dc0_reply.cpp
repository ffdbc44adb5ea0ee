/*
 * Splits one reply at its commas and gives either three entries or nothing, so a caller never has
 * to deal with a partly read reply.
 */
#include "busmon/dc0_reply.h"

#include "common/tolz_text.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace demobuszor_bas {

namespace {

// More entries than three are only counted, never kept.
constexpr int kMaxEntries = 5;

} // namespace

std::optional<std::array<Dc0Entry, 3>> decode_dc0(const QString& reply) {
    const QStringList entries = tolz::split_list(reply, QStringLiteral(","), kMaxEntries);
    if (entries.size() != 3) return std::nullopt;
    std::array<Dc0Entry, 3> out;
    for (size_t c = 0; c < 3; ++c) {
        const QString& e = entries[qsizetype(c)];
        if (!tolz::is_printable_ascii(e)) return std::nullopt;
        out[c].text = e;
        const auto v = tolz::to_double_dot(e);
        // The range is tested on the double, before the caller narrows it to a Single; 1e39 keeps
        // its text but gets no value.
        if (v && std::fabs(*v) <= double(std::numeric_limits<Single>::max())) out[c].value = v;
    }
    return out;
}

} // namespace demobuszor_bas

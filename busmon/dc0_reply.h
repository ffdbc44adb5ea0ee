#pragma once
// The bus monitor's reading of one instrument's "DC0" reply: the three
// channel values as text, separated by ",". Pure: the poll cycle calls it
// and shows, plots and saves what it gives; tests and the fuzzer call it
// directly.
#include "common/types.h"

#include <QString>
#include <array>
#include <optional>

namespace demobuszor_bas {

struct Dc0Entry {
    // As received: the label shows it when it is no number, the row carries it.
    QString text;
    // Its value when the entry reads as a number ("." as the decimal point)
    // within the range of a Single, which the record keeps; none for any
    // other text.
    std::optional<double> value;
};

// The reply split at "," into at most five entries. None unless there are
// exactly three and every entry holds only printable ASCII (0x20 to 0x7E):
// a control byte or one past ASCII would reach the data file as received.
std::optional<std::array<Dc0Entry, 3>> decode_dc0(const QString& reply);

} // namespace demobuszor_bas

#pragma once
// The fields of the limits dialogs that must hold numbers: a field that does
// not is reported in a critical message box and takes the focus back.
#include "common/types.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace limit_fields {

inline const QString kUpperNotNumeric = QStringLiteral("Upper Limit value must be numeric");
inline const QString kLowerNotNumeric = QStringLiteral("Lower Limit value must be numeric");

// The field's number; none, after the message, when it holds none.
std::optional<Single> checked_number(QLineEdit* field, const QString& message);
// The message in the bus monitor's critical box, then the focus to the field.
void report(QLineEdit* field, const QString& message);

} // namespace limit_fields

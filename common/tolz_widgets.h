#pragma once
// Checks of numeric text boxes: the number rules of check_single_text, with
// the "Input error" warning box and the focus back in the box when the box
// is enabled and visible.
#include "common/types.h"

#include <QString>

class QLineEdit;

namespace tolz {

bool validate_text_box(QLineEdit* box, Single& value, Integer constraint);
// As validate_text_box, but the texts of a number being typed ("", "+", "-",
// ".", "+." and "-.") pass without a message and leave the value unchanged.
bool validate_partial_text_box(QLineEdit* box, Single& value, Integer constraint);
// True when every character of the box's text is one of `allowed` (an empty
// text passes); otherwise the prompt in the "Input error" box.
bool check_text_box_chars(QLineEdit* box, const QString& allowed, const QString& prompt);

} // namespace tolz

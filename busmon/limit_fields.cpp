/*
 * Turns a field's text into a number, and answers text that is not one with a message box before
 * sending the user back to the field.
 */
#include "busmon/limit_fields.h"

#include "busmon/demobuszor_bas.h"
#include "platform/prompter.h"

#include <QLineEdit>

namespace limit_fields {

void report(QLineEdit* field, const QString& message) {
    platform::MessageRequest req;
    req.text = message;
    req.title = demobuszor_bas::kMessageTitle;
    req.icon = platform::MsgIcon::Critical;
    platform::prompter().message_box(req);
    field->setFocus();
    // With the text selected, typing replaces the rejected entry.
    field->selectAll();
}

std::optional<Single> checked_number(QLineEdit* field, const QString& message) {
    const auto v = demobuszor_bas::limit_number(field->text());
    if (!v) report(field, message);
    return v;
}

} // namespace limit_fields

/*
 * Checks what the user typed into a line edit and reports a refusal through one shared helper. The
 * number checks pass the text to check_single_text and treat an empty message as success, while
 * the character check scans the text itself.
 */
#include "common/tolz_widgets.h"

#include "common/tolz_text.h"
#include "platform/prompter.h"

#include <QLineEdit>

namespace tolz {
namespace {

// A box the user cannot see or use gets no message, only the result.
void complain(QLineEdit* box, const QString& message) {
    if (!box->isEnabled() || box->isHidden()) return;
    platform::prompter().message_box({message, QStringLiteral("Input error"),
                                      platform::MsgButtons::Ok, platform::MsgIcon::Warning});
    // Focus is set after the message call, so that the user can go on correcting this box.
    box->setFocus();
}

} // namespace

bool validate_text_box(QLineEdit* box, Single& value, Integer constraint) {
    const QString message = check_single_text(box->text(), value, constraint, QString());
    if (message.isEmpty()) return true;
    complain(box, message);
    return false;
}

bool validate_partial_text_box(QLineEdit* box, Single& value, Integer constraint) {
    static const QStringList typing = {
        QString(),           QStringLiteral("+"),  QStringLiteral("-"),
        QStringLiteral("."), QStringLiteral("+."), QStringLiteral("-.")};
    // The whole text must equal one of these beginnings; "-.5" or "1." already goes through the
    // full check.
    if (typing.contains(box->text())) return true;
    return validate_text_box(box, value, constraint);
}

bool check_text_box_chars(QLineEdit* box, const QString& allowed, const QString& prompt) {
    for (QChar c : box->text()) {
        // The first foreign character ends the scan, so one call prompts at most once. Letter case
        // counts.
        if (!allowed.contains(c)) {
            complain(box, prompt);
            return false;
        }
    }
    return true;
}

} // namespace tolz

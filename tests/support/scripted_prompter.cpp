/*
 * Answers the program's questions from four queues, one for each kind of box, so tests run without
 * a person. Each call first records the request, then takes the front answer of its queue; an
 * empty queue adds a line to `unexpected` and gives a cancelling result. Tests fill the queues
 * before the code under test asks, and done() and report() afterwards tell of answers left over
 * and questions that found none.
 */
#include "tests/support/scripted_prompter.h"

namespace vrk::test {

ScriptedPrompter::ScriptedPrompter() : previous_(platform::set_prompter(this)) {}

// The earlier prompter comes back here, so nested prompters have to be destroyed in reverse order
// of their creation.
ScriptedPrompter::~ScriptedPrompter() {
    platform::set_prompter(previous_);
}

bool ScriptedPrompter::done() const {
    return unexpected.isEmpty() && message_answers.empty() && gmb_answers.empty() &&
           file_answers.empty() && input_answers.empty();
}

QString ScriptedPrompter::report() const {
    QStringList r;
    for (const QString& u : unexpected)
        r << QStringLiteral("unanswered: ") + u;
    if (!message_answers.empty())
        r << QStringLiteral("%1 message answers left").arg(message_answers.size());
    if (!gmb_answers.empty())
        r << QStringLiteral("%1 message box answers left").arg(gmb_answers.size());
    if (!file_answers.empty()) r << QStringLiteral("%1 file answers left").arg(file_answers.size());
    if (!input_answers.empty())
        r << QStringLiteral("%1 input answers left").arg(input_answers.size());
    return r.join(u'\n');
}

platform::MsgAnswer ScriptedPrompter::message_box(const platform::MessageRequest& req) {
    messages.push_back(req);
    if (message_answers.empty()) {
        unexpected << QStringLiteral("message box: ") + req.text;
        return platform::MsgAnswer::Cancel;
    }
    auto a = message_answers.front();
    message_answers.pop_front();
    return a;
}

std::optional<int> ScriptedPrompter::gmb(const platform::GmbRequest& req) {
    gmbs.push_back(req);
    // This check stands before the queue is looked at: such a box is recorded in `gmbs` but uses
    // up no answer and isn't counted as unexpected.
    if (req.style & 0x4000000) // shown without waiting: nobody answers it
        return -1;
    if (gmb_answers.empty()) {
        unexpected << QStringLiteral("gmb: ") + req.prompt;
        return -1;
    }
    auto a = gmb_answers.front();
    gmb_answers.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompter::file_dialog(const platform::FileDialogRequest& req) {
    files.push_back(req);
    if (file_answers.empty()) {
        unexpected << QStringLiteral("file dialog: ") + req.title;
        return std::nullopt;
    }
    // The answer is copied out before pop_front() destroys it. A queued std::nullopt returns the
    // same as an empty queue, but leaves no entry in `unexpected`.
    const bool has = file_answers.front().has_value();
    const QString text = file_answers.front().value_or(QString());
    file_answers.pop_front();
    if (!has) return std::nullopt;
    return text;
}

std::optional<QString> ScriptedPrompter::input_box(const platform::InputBoxRequest& req) {
    inputs.push_back(req);
    if (input_answers.empty()) {
        unexpected << QStringLiteral("input box: ") + req.prompt;
        return std::nullopt;
    }
    const bool has = input_answers.front().has_value();
    const QString text = input_answers.front().value_or(QString());
    input_answers.pop_front();
    if (!has) return std::nullopt;
    return text;
}

} // namespace vrk::test

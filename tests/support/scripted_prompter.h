#pragma once
// A prompter that answers from lists and records every question. It installs
// itself for its lifetime. A question with no answer left is recorded in
// `unexpected` and gets a cancelling answer; call verify_done() to check.
#include "platform/prompter.h"

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace vrk::test {

class ScriptedPrompter : public platform::Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    std::deque<platform::MsgAnswer> message_answers;
    // Indexes for the suite's message box; std::nullopt shows the real box.
    std::deque<std::optional<int>> gmb_answers;
    std::deque<std::optional<QString>> file_answers;
    std::deque<std::optional<QString>> input_answers;

    std::vector<platform::MessageRequest> messages;
    std::vector<platform::GmbRequest> gmbs;
    std::vector<platform::FileDialogRequest> files;
    std::vector<platform::InputBoxRequest> inputs;
    QStringList unexpected;

    // True when every answer was used and no question came unanswered.
    bool done() const;
    QString report() const;

    platform::MsgAnswer message_box(const platform::MessageRequest& req) override;
    std::optional<int> gmb(const platform::GmbRequest& req) override;
    std::optional<QString> file_dialog(const platform::FileDialogRequest& req) override;
    std::optional<QString> input_box(const platform::InputBoxRequest& req) override;

private:
    platform::Prompter* previous_;
};

} // namespace vrk::test

#define VERIFY_PROMPTER_DONE(p) QVERIFY2((p).done(), qPrintable((p).report()))

#pragma once
// The real prompter: Qt dialogs, owned by the active window.
#include "platform/prompter.h"

namespace platform {

class QtPrompter : public Prompter {
public:
    MsgAnswer message_box(const MessageRequest& req) override;
    std::optional<int> gmb(const GmbRequest& req) override;
    std::optional<QString> file_dialog(const FileDialogRequest& req) override;
    std::optional<QString> input_box(const InputBoxRequest& req) override;
};

} // namespace platform

/*
 * Decides who answers the program's questions. A prompter installed with set_prompter comes first,
 * then the real one, then a headless one that prints the question and answers as if the box had
 * been closed. The installed and the real prompter are kept as plain pointers that are not owned
 * here, so they must outlive their use.
 */
#include "platform/prompter.h"

#include <QCoreApplication>
#include <cstdio>

namespace platform {
namespace {

// Writes each question to the standard error and answers it as a user who
// closed the box would.
class HeadlessPrompter : public Prompter {
public:
    MsgAnswer message_box(const MessageRequest& req) override {
        tell(req.text);
        return escape_answer(req.buttons);
    }
    std::optional<int> gmb(const GmbRequest& req) override {
        // Returns a value on purpose: an empty optional would ask the caller to show the real box.
        tell(req.prompt);
        return -1;
    }
    std::optional<QString> file_dialog(const FileDialogRequest& req) override {
        tell(req.title);
        return std::nullopt;
    }
    std::optional<QString> input_box(const InputBoxRequest& req) override {
        tell(req.prompt);
        return std::nullopt;
    }

private:
    static void tell(const QString& text) {
        // Stops a windowed program at its first question, because the user would never see one
        // written to the standard error.
        if (windows_missing())
            qFatal(
                "a windowed program asks the user without its windows: call "
                "platform_ui::install() (or common_ui::install(), link_ui::install()) in main()");
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

HeadlessPrompter& headless() {
    static HeadlessPrompter p;
    return p;
}

Prompter* current = nullptr;
Prompter* real = nullptr; // nullptr: the headless one

} // namespace

Prompter& prompter() {
    if (current) return *current;
    return real ? *real : headless();
}

Prompter* set_prompter(Prompter* p) {
    // The old pointer is nullptr when none was installed, so handing it back to this function
    // restores the earlier state in either case.
    Prompter* old = current;
    current = p;
    return old;
}

void set_real_prompter(Prompter* p) {
    real = p;
}

MsgAnswer escape_answer(MsgButtons buttons) {
    switch (buttons) {
    // A box with only OK offers no refusal, so closing it counts as OK.
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Ignore;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        break;
    }
    return MsgAnswer::Cancel;
}

bool is_widget_application() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

bool windows_missing() {
    // Only the real prompter counts here; one installed with set_prompter does not change the
    // result.
    return !real && is_widget_application();
}

} // namespace platform

#pragma once
// Every question the programs put to the user goes through one prompter: the
// platform's standard message box, the suite's own message box and the file
// dialogs. The real prompter shows real Qt dialogs; tests install a scripted
// one that answers from a list and records what was asked.
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The platform's standard message box. An empty title means the program's own name.
struct MessageRequest {
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

// The suite's own message box, with the parameters as its caller gave them
// (after the caller's own adjustments, such as the default font).
struct GmbRequest {
    QString prompt;
    QString buttons;
    int32_t style = 0;
    QString title;
    QString font;
    double wait_s = 0;
    int32_t min_font = 0;
    int32_t max_font = 0;
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    bool must_exist = false;       // the chosen file must exist
    bool path_must_exist = false;  // its folder must exist
    bool overwrite_prompt = false; // ask before replacing an existing file
    QString title;
    QString initial_dir;
    QString initial_name;
    // Display text and pattern of each filter entry, in order.
    QList<QPair<QString, QString>> filters;
    QString default_suffix; // with its dot, such as ".zorp"; "" for none
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString default_text;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer message_box(const MessageRequest& req) = 0;
    // The answer to a message box of the suite's own, or nothing when the
    // real box is to be shown.
    virtual std::optional<int> gmb(const GmbRequest& req) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> file_dialog(const FileDialogRequest& req) = 0;
    // The typed text, or nothing on Cancel.
    virtual std::optional<QString> input_box(const InputBoxRequest& req) = 0;
};

// The prompter in use; the real one until another is installed.
Prompter& prompter();
// Installs a prompter (nullptr: the real one again) and returns the previous one.
Prompter* set_prompter(Prompter* p);

// The real prompter: Qt dialogs, owned by the active window.
class QtPrompter : public Prompter {
public:
    MsgAnswer message_box(const MessageRequest& req) override;
    std::optional<int> gmb(const GmbRequest& req) override;
    std::optional<QString> file_dialog(const FileDialogRequest& req) override;
    std::optional<QString> input_box(const InputBoxRequest& req) override;
};

} // namespace platform

#pragma once
// Every question the programs put to the user goes through one prompter: the
// platform's standard message box, the suite's own message box and the file
// dialogs. The real prompter shows real Qt dialogs (platform/prompter_qt.h,
// installed by platform_ui::install() in a windowed program's main()); tests
// install a scripted one that answers from a list and records what was asked.
// Without either, a headless program's questions are written to the standard
// error and answered as if the user had closed the box.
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
// Makes p the real prompter (platform_ui::install gives the Qt dialogs);
// nullptr makes it the headless one again.
void set_real_prompter(Prompter* p);

// The answer a box gets when the user closes it instead of clicking: the
// escape answer of its buttons (Cancel, No, Ignore or OK).
MsgAnswer escape_answer(MsgButtons buttons);

// True when the program made a widget application (QApplication), told
// without linking Qt Widgets.
bool is_widget_application();
// True in a program that made a widget application but never installed its
// windows (platform_ui::install, common_ui::install or link_ui::install in
// main()): its questions would otherwise be answered unseen.
bool windows_missing();

} // namespace platform

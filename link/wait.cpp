/*
 * Runs one command behind a modal window. run_with_wait puts the call's values in a static State
 * before the form opens, the getters hand them to the window, and set_last_reply brings the answer
 * back. State holds one call at a time, so a nested call would overwrite the outer one's values.
 */
#include "link/wait.h"

#include "link/frm_wait.h"

namespace wait {
namespace {
struct State {
    QString title, prompt, command, reply;
    double timeout_s = kCommandTimeoutS;
};
State& state() {
    static State s;
    return s;
}
} // namespace

QString run_with_wait(const QString& title, const QString& prompt, const QString& command,
                      double timeout_s) {
    State& s = state();
    s.title = title;
    s.prompt = prompt;
    s.command = command;
    s.timeout_s = timeout_s;
    {
        frm_wait form;
        form.show_modal();
    }
    // Nothing was sent for an empty command, so there is no reply to give.
    return command.isEmpty() ? QString() : s.reply;
}

QString wait_title() {
    return state().title;
}
QString wait_prompt() {
    return state().prompt;
}
QString wait_command() {
    return state().command;
}
double wait_timeout_s() {
    return state().timeout_s;
}
QString last_reply() {
    return state().reply;
}
void set_last_reply(const QString& reply) {
    state().reply = reply;
}

} // namespace wait

#pragma once
// Commands that take many seconds before the instrument answers (the
// calibration steps) run behind the wait window: a caption, a one-line prompt
// and a moving bar, shown modally, so the user sees that the program is busy
// and cannot start anything else meanwhile.
#include <QString>

namespace wait {

// How long the command waits for its reply.
inline constexpr double kCommandTimeoutS = 30.0;

// Sends the command once (one try, timeout_s seconds) while the wait window
// shows the title and the prompt, and returns after the window has closed:
// the reply without its terminator, or "" when the user chose Skip in the
// link's failure prompt. An empty command sends nothing, keeps the window up
// for about 2 s and returns "".
QString run_with_wait(const QString& title, const QString& prompt, const QString& command,
                      double timeout_s = kCommandTimeoutS);

// The values of the current call, for the window.
QString wait_title();
QString wait_prompt();
QString wait_command();
double wait_timeout_s();
// The reply of the last command sent; it stays until the next one is sent.
QString last_reply();
void set_last_reply(const QString& reply);

} // namespace wait

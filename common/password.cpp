/*
 * Runs the modal dialog and passes values to and from it through one shared state. Mode and
 * caption are stored before the dialog is created, pwd_set_result() leaves the outcome, and
 * password_dialog() copies it to the caller.
 */
#include "common/password.h"

#include "common/frm_password.h"

namespace password {
namespace {
struct State {
    bool change_mode = false;
    QString caption;
    bool ok = false;
    QString text1, text2;
};
State& state() {
    static State s;
    return s;
}
} // namespace

bool password_dialog(bool change_mode, QString& text1, QString& text2, const QString& caption) {
    State& s = state();
    s.change_mode = change_mode;
    s.caption = caption;
    {
        frm_password dialog;
        dialog.exec();
    }
    const bool ok = s.ok;
    // Without OK the caller's strings stay untouched.
    if (ok) {
        text1 = s.text1;
        text2 = s.text2;
    }
    // Cleared after a cancel too, so that typed passwords do not stay in the shared state.
    s.text1.clear();
    s.text2.clear();
    return ok;
}

bool ask_password(QString& typed, const QString& caption) {
    QString unused;
    return password_dialog(false, typed, unused, caption);
}

bool ask_password_change(QString& current, QString& new_password, const QString& caption) {
    return password_dialog(true, current, new_password, caption);
}

bool pwd_change_mode() {
    return state().change_mode;
}
QString pwd_caption() {
    return state().caption;
}

void pwd_set_result(bool ok, const QString& text1, const QString& text2) {
    State& s = state();
    s.ok = ok;
    s.text1 = text1;
    s.text2 = text2;
}

} // namespace password

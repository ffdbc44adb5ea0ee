#pragma once
// The modal password dialog: one password (enter mode), or the current
// password and a new one typed twice (change mode). The module keeps the
// mode, the caption and the result of the one dialog that is open.
#include <QString>

namespace password {

// Shows frm_password modally; true on OK, and then text1 and text2 receive
// the typed texts (change mode: the current and the new password).
bool password_dialog(bool change_mode, QString& text1, QString& text2, const QString& caption);
// Enter mode; the second text is dropped.
bool ask_password(QString& typed, const QString& caption);
// Change mode; the new password has been typed twice alike.
bool ask_password_change(QString& current, QString& new_password, const QString& caption);

// Read by the dialog.
bool pwd_change_mode();
QString pwd_caption();
// Stored by the dialog.
void pwd_set_result(bool ok, const QString& text1, const QString& text2);

} // namespace password

#pragma once
// The edit-menu lock of the main program and the entry to the technician
// mode. The lock lives in MZorPlus / "Other": "Users Password Encrypted"
// holds the digest of the lock password, and "Unlocked Password v<version>"
// the lock state of this program version (missing or empty: unlocked), so a
// new version starts unlocked. The password is never stored in the clear.
//
// The initial lock password is the site setting MZorPlus / "Other" /
// "Initial Password" ("pamrot" unless set); it is only read, so reading it
// writes no password to the store.
#include <QString>

namespace passwordzorplus {

// The stored digest of the lock password; a fresh store gets the digest of
// the initial password.
QString stored_password_digest();
// Asks for the lock password; true when it is right.
bool check_password();
// The Edit menu's lock command: locks or unlocks after the password.
void toggle_menu_lock();
// The Edit menu's change-password command; the lock state stays.
void change_menu_password();
// Stores the password digest and the lock state, and tells the user.
void save_menu_lock(bool unlocked, const QString& password_digest);
// True when the edit menus are unlocked; read from the store at every call.
bool menus_unlocked();
// ask: asks for a technician code and applies it (Cancel changes nothing);
// otherwise re-evaluates the stored technician mode.
void enter_tech_mode(bool ask);

} // namespace passwordzorplus

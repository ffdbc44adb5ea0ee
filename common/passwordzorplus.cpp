/*
 * Guards the edit menus with a password of which only the digest is saved, and passes technician
 * codes on to vrk_mode. Checks compare the digest of the typed text with the stored one. Both the
 * lock command and the password change end in save_menu_lock(), which writes the password digest
 * and a lock state derived from it, so the two entries must be written together.
 */
#include "common/passwordzorplus.h"
#include "common/names.h"

#include "common/gib.h"
#include "common/password.h"
#include "common/tolz_digest.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"

namespace passwordzorplus {
namespace {

const QString& kApp = names::kMZorPlus;
const QString kSection = QStringLiteral("Other");
const QString kDigestKey = QStringLiteral("Users Password Encrypted");

QString state_key() {
    return QStringLiteral("Unlocked Password v") + tolz::version_text();
}

QString initial_password() {
    return tolz::get_setting(kApp, kSection, QStringLiteral("Initial Password"),
                             QStringLiteral("pamrot"));
}

void tell(const QString& text) {
    gib::gmb_show(
        {text, QStringLiteral("OK"), 0, QString(), QString::fromLatin1(gib::kDefaultFont)});
}

} // namespace

QString stored_password_digest() {
    return tolz::get_or_init_setting(kApp, kSection, kDigestKey,
                                     tolz::text_digest(initial_password()), false);
}

bool check_password() {
    QString typed;
    if (!password::ask_password(typed, QStringLiteral("Enter Password - J7 on ROZU"))) return false;
    if (tolz::text_digest(typed) == stored_password_digest()) return true;
    tell(QStringLiteral("Invalid Password entered"));
    return false;
}

void toggle_menu_lock() {
    // The digest is saved again unchanged; only the state flips.
    if (check_password()) save_menu_lock(!menus_unlocked(), stored_password_digest());
}

void change_menu_password() {
    QString current, new_password;
    if (!password::ask_password_change(current, new_password,
                                       QStringLiteral("Change Password - J7 on ROZU")))
        return;
    if (tolz::text_digest(current) != stored_password_digest()) {
        tell(QStringLiteral("Incorrect password entered"));
        return;
    }
    // menus_unlocked() runs before anything is saved. Once the new digest is stored, the old state
    // entry no longer matches and would read as locked.
    save_menu_lock(menus_unlocked(), tolz::text_digest(new_password));
}

void save_menu_lock(bool unlocked, const QString& password_digest) {
    const QString w = unlocked ? QStringLiteral("UnLocked") : QStringLiteral("Locked");
    tolz::save_setting(kApp, kSection, kDigestKey, password_digest);
    // The state is a digest of the password digest plus the word, so it holds for this password
    // only.
    tolz::save_setting(kApp, kSection, state_key(), tolz::text_digest(password_digest + w));
    tell(QStringLiteral("Menus are ") + w);
}

bool menus_unlocked() {
    const QString s = tolz::get_setting(kApp, kSection, state_key(), QString());
    if (s.isEmpty()) {
        stored_password_digest(); // a fresh store gets its password digest
        return true;
    }
    // Any other non-empty value counts as locked.
    return s == tolz::text_digest(stored_password_digest() + QStringLiteral("UnLocked"));
}

void enter_tech_mode(bool ask) {
    QString code;
    // Without ask no dialog opens and code stays empty.
    if (ask && !password::ask_password(code, QStringLiteral("Enter Password"))) return;
    vrk_mode::apply_tech_code(code, !ask);
}

} // namespace passwordzorplus

/*
 * Turns an entered code, or the digest stored from an earlier one, into a mode word that the rest
 * of the process queries bit by bit. Entering and reloading both run through apply_tech_code,
 * which matches against the configured list and overwrites the single shared word. The bit
 * queries, the colour and the start-up check read that word, so it must be loaded before they mean
 * anything; until then it is 0.
 */
#include "common/vrk_mode.h"

#include "common/end_program.h"
#include "common/gib.h"
#include "common/tolz_digest.h"
#include "common/tolz_settings.h"
#include "common/tolz_version_check.h"

#include <QStringList>

namespace vrk_mode {
namespace {

const QString kApp = QString::fromLatin1(kSharedApp);
const QString kSection = QString::fromLatin1(kSettingsSection);
const QString kModeKey = QString::fromLatin1(kTechModeKey);

Integer& mode_word() {
    static Integer word = 0;
    return word;
}

QString unscrambled(const QString& list, const QString& separator) {
    QString out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size();) {
        // Separators are copied unshifted, since otherwise the later split would not find them.
        // With a blank as separator, "Bc d" becomes "Ab c".
        if (!separator.isEmpty() && QStringView(list).mid(i).startsWith(separator)) {
            out += separator;
            i += separator.size();
            continue;
        }
        // A code must not contain the separator itself: a blank would be stored as "!", come back
        // as a blank here and be split in two.
        out += QChar(static_cast<char16_t>(list[i].unicode() - 1));
        ++i;
    }
    return out;
}

} // namespace

Integer match_tech_code(const QString& code, bool reevaluate, const QString& separator,
                        const QString& scrambled_list, const std::vector<Integer>& words) {
    // On re-evaluation the code argument is ignored and the stored digest is compared with the
    // digests of the current list. Taking a code off the list therefore ends its mode at the next
    // reload.
    const QString v =
        reevaluate ? tolz::get_setting(kApp, kSection, kModeKey, QString::fromLatin1(kNoTechMode))
                   : tolz::text_digest(code);
    // An empty code or entry never matches: the digest of "" would otherwise
    // accept an empty code wherever the list holds an empty entry.
    const bool empty_code = !reevaluate && code.isEmpty();
    if (!separator.isEmpty() && !empty_code) {
        const QStringList entries = unscrambled(scrambled_list, separator).split(separator);
        for (qsizetype k = 0; k < entries.size() && k < static_cast<qsizetype>(words.size()); ++k) {
            const QString& entry = entries[k];
            // Skipped entries still use up their index, so the pairing with words does not shift:
            // in "a  b" the entry b is number 2 and gets words[2].
            if (entry.isEmpty()) continue;
            if (tolz::text_digest(entry) == v) {
                tolz::save_setting(kApp, kSection, kModeKey, v);
                return words[static_cast<size_t>(k)];
            }
        }
    }
    const QString& sentinel = tolz::missing_key_sentinel();
    // Reading with the sentinel as default shows whether the key exists, so that the delete is
    // called only for a key that is there.
    if (tolz::get_setting(kApp, kSection, kModeKey, sentinel) != sentinel)
        tolz::delete_setting(kApp, kSection, kModeKey);
    return 0;
}

QString tech_code_list() {
    return tolz::get_setting(kApp, kSection, QString::fromLatin1(kTechCodesKey),
                             QString::fromLatin1(kDefaultTechCodes));
}

void apply_tech_code(const QString& code, bool reevaluate) {
    const std::vector<Integer> words(std::begin(kTechWords), std::end(kTechWords));
    mode_word() = match_tech_code(code, reevaluate, QStringLiteral(" "), tech_code_list(), words);
}

void reload_tech_mode() {
    apply_tech_code(tolz::get_setting(kApp, kSection, kModeKey, QString::fromLatin1(kNoTechMode)),
                    true);
}

Integer tech_mode_word() {
    return mode_word();
}

bool tech_bit0_set() {
    return (mode_word() & 1) != 0;
}
bool tech_bit1_set() {
    return (mode_word() & 2) != 0;
}
bool tech_bit2_set() {
    return (mode_word() & 4) != 0;
}
bool tech_bit3_set() {
    return (mode_word() & 8) != 0;
}
bool tech_bit4_set() {
    return (mode_word() & 16) != 0;
}

bool tech_mode_color(Long& colour) {
    static constexpr Long kColours[5] = {0x60E000, 0xC8A2C8, 0xD0D000, 0xA0A0A0, 0x80A080};
    // The scan must start at the lowest bit. Every word in kTechWords contains bit 4, so starting
    // at the top would give them all one colour; 20 (bits 2 and 4) gives 0xD0D000.
    for (int bit = 0; bit < 5; ++bit) {
        if (mode_word() & (1 << bit)) {
            colour = kColours[bit];
            return true;
        }
    }
    return false;
}

Long tech_highlight_color() {
    return 0x20E0E0;
}

void tech_mode_startup(const QString& program) {
    reload_tech_mode();
    // Of the five words, 31, 30, 20 and 24 have bit 2 or 3 and go on to the check; 16 and the
    // ordinary user's 0 stop here.
    if (!tech_bit2_set() && !tech_bit3_set()) return;
    const QString t = tolz::newer_version_check(program);
    if (t.isEmpty()) return;
    // Result 1 is the answer No, the second name in "Yes|No"; any other result lets the program go
    // on.
    if (gib::gmb_show({t, QStringLiteral("Yes|No"), gib::kSchemeYellow, QString(),
                       QString::fromLatin1(gib::kDefaultFont)}) == 1)
        tolz::end_program_now(0);
}

} // namespace vrk_mode

#pragma once
// The technician mode: service staff enter one of five accepted codes and get
// the mode word paired with it. The digest of the accepted code is kept in
// VRK-Shared / "Settings" / "Tech Mode", which every program of the suite
// reads, so the mode holds across restarts and programs; a refused code
// deletes that key and so ends the mode everywhere.
//
// The accepted codes are a site setting: VRK-Shared / "Settings" /
// "Tech Codes" holds them separated by single blanks, every other character
// stored one code higher. Until a site stores its own list, the built-in
// default list (kDefaultTechCodes below) applies; reading it writes nothing.
#include "common/types.h"

#include <QString>
#include <vector>

namespace vrk_mode {

inline constexpr char kSharedApp[] = "VRK-Shared";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kTechModeKey[] = "Tech Mode";
inline constexpr char kTechCodesKey[] = "Tech Codes";
inline constexpr char kNoTechMode[] = "NONE";
// The five default codes in their stored (scrambled) form.
inline constexpr char kDefaultTechCodes[] = "r8Sny3Ul Wc94xMq[ i[5or:Ft L3qgX8zv u:EydN4s";

// The words of the five codes, in list order.
inline constexpr Integer kTechWords[5] = {31, 30, 20, 24, 16};

// The stored digest (reevaluate) or the code's digest, matched against the
// entries of the scrambled list; entry k gives words[k]. A match stores the
// digest as "Tech Mode"; no match deletes that key and gives 0. Empty entries
// and entries without a word never match.
Integer match_tech_code(const QString& code, bool reevaluate, const QString& separator,
                        const QString& scrambled_list, const std::vector<Integer>& words);

// The code list in use (the site's setting or the default), scrambled.
QString tech_code_list();

// Sets the process's mode word from the code (or from the stored digest).
void apply_tech_code(const QString& code, bool reevaluate);
// Re-evaluates the stored "Tech Mode" without asking.
void reload_tech_mode();
// The process's mode word (0: the ordinary user).
Integer tech_mode_word();

bool tech_bit0_set();
bool tech_bit1_set();
bool tech_bit2_set();
bool tech_bit3_set();
bool tech_bit4_set();

// False (colour untouched) for the ordinary user; else true and the window
// colour of the word's lowest set bit, as a BGR Long.
bool tech_mode_color(Long& colour);
// The back colour of controls that only a technician sees: 0x20E0E0.
Long tech_highlight_color();

// The first step of a program's start-up: restores the stored mode and, for
// the modes that ask for it, runs the newer-version check and lets the user
// stop (No ends the program).
void tech_mode_startup(const QString& program);

} // namespace vrk_mode

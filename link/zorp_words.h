#pragma once
// Pure pieces of the instrument's vocabulary: the command alphabet, the
// channel module types, the identity reply and the display resolution step.
#include "common/types.h"

#include <QString>

namespace modelzorp {

// The instrument's tick counter runs at this rate (ticks per second).
constexpr float kTickRate = 7812.5f;

// The characters of the command alphabet up to the first TAB, then whatever
// follows that TAB unfiltered (the TAB itself is dropped).
QString filter_command(const QString& text);

// The description of a module family by the first three letters of its
// type code; "Unknown Model Id" for any other.
QString module_description(const QString& type_code);
// prefix, " CH", channel, ": " and the description of the type's family with
// " (Model ", type, ")" (for "CAL" and unknown families the description alone).
QString channel_caption_for(const QString& prefix, Integer channel, const QString& type_code);

// "" when the reply to "VR" identifies a Zor+, else the error text; on success
// `version` receives the firmware version.
QString identity_error(const QString& reply, QString& version);

// The display step of the 1-2-5 series for a value; a value that is 0 or
// less, infinite or NaN gives 1 / 10^(digits + 1).
double resolution_step(double value, Integer steps, Integer digits);

// Inserts the channel digit(s) after the two-letter code: "FS" on channel 1
// gives "FS1", "IAA0003" gives "IA1A0003".
QString insert_channel(const QString& command, Integer channel);

} // namespace modelzorp

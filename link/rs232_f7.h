#pragma once
// The raw command console ("Send Message...", F7): a technician types
// instrument commands, several separated by "|", sends them unchanged and
// reads the replies with their lengths. Numbers may be written as hex
// macros: "hi(n)" 4 hex digits, "hl(n)" 8 hex digits, "hf(x)" the 8 hex
// digits of a single; a macro around other text sends that text and shows
// the reply decoded from hex.
#include <QString>
#include <optional>

namespace rs232_f7 {

enum class Decode { None, Int16, Long, Single };

struct ConsoleCommand {
    QString command; // what goes to the instrument
    Decode decode = Decode::None;
};

// The value of a macro's numeric argument: a signed decimal number with
// optional fraction and exponent, blanks around it allowed, or "&H" and up
// to 8 hex digits (up to 4 digits read as a 16-bit, more as a 32-bit
// two's-complement number). Nothing for other text.
std::optional<double> numeric_argument(const QString& text);

// Applies the macros "hi(", "hl(", "hf(" in this order, each at its first
// occurrence with the first ")" after it.
ConsoleCommand expand_macros(const QString& command);

// " (==" and the decoded reply ")" for a macro command, "" for Decode::None.
// A reply that cannot be read as hex shows " (== not hex)" (and one with
// more than 8 significant digits for a 32-bit decode " (== not 32-bit hex)").
QString decoded_reply(Decode decode, const QString& reply);

// One line of the result list.
QString result_line(const QString& command, const QString& reply, const QString& decoded);

// Runs the console until the user leaves it. Refuses at once unless
// technician mode bit 2 or bit 3 is set (the menu that offers the console is
// shown only then; a shortcut must not get round it).
void send_message_console();

} // namespace rs232_f7

#pragma once
// The instrument's command vocabulary as the firmware sees it: which two-
// character codes exist, which of them take a channel (or output) digit and
// a row letter, and what kind of value a set command carries. A set command
// is the query followed directly by the value, so the address shape is what
// tells where the value starts ("FS110000" is FS1 and "10000").
#include <QByteArray>
#include <optional>
#include <vector>

namespace sim {

// The digit that follows the two-character code.
enum class Unit {
    None,    // no digit ("SS", "A1", "SPA")
    Channel, // channel slot 1 to 3 ("FS1"); answered by the module in the slot
    Output,  // analog output 1 or 2 ("AU1A")
    Data,    // data selector digit ("EC0", "DC2"), in unit_first..unit_last
};

// What happens with the text after the address.
enum class Access {
    Stored,   // a value of the state table: empty rest queries it, else sets it
    ReadOnly, // a value of the state table that only the instrument changes
    Action,   // handled by a handler of the instrument (the rest is passed on)
};

// How a stored value is checked and kept when it is set.
enum class ValueKind {
    Text,    // any text ("UN", "LB")
    Number,  // decimal number text, kept as sent ("10000", "-0.5", "1E-05")
    Integer, // decimal integer text ("GN")
    Hex,     // exactly `width` hex digits, kept in upper case ("SS" 4, "CF" 8)
    Letter,  // one of the letters row_first..row_last of `letters` ("AS")
};

struct CodeSpec {
    QByteArray code; // two characters
    Unit unit = Unit::None;
    char unit_first = 0, unit_last = 0; // digit range when unit is not None
    char row_first = 0, row_last = 0;   // row letter range; 0 when the code has no row
    Access access = Access::Stored;
    ValueKind kind = ValueKind::Text;
    int width = 0;      // hex digits of a Hex value
    QByteArray letters; // allowed values of a Letter value
};

// One parsed command: the address and what follows it.
struct Address {
    QByteArray code;
    char unit = 0; // the digit, 0 when the code takes none
    char row = 0;  // the row letter, 0 when the code takes none
    // The key of the state table: code, digit and row ("CC1A", "SS", "SP`").
    QByteArray key() const;
    // The channel 1 to 3 of a Channel code, else 0.
    int channel = 0;
};

// The vocabulary the instrument starts with.
std::vector<CodeSpec> default_codes();

// Every key of the state table that a code entry covers, in digit and row
// order ("IA1A" .. "IA3K").
std::vector<QByteArray> keys_of(const CodeSpec& entry);

// Splits a command (without ID and terminator) at the end of its address:
// nullopt when the digit or the row letter is missing or out of range.
std::optional<Address> parse_address(const CodeSpec& entry, const QByteArray& command,
                                     QByteArray* rest);

// Checks a value for a Stored code and gives the text the instrument keeps
// (hex in upper case); nullopt when the instrument refuses it.
std::optional<QByteArray> accept_value(const CodeSpec& entry, const QByteArray& value);

// Removes trailing TABs and blanks: a configuration line uploaded as a set
// command keeps the TABs that stood before its description.
QByteArray strip_trailing_blanks(const QByteArray& value);

bool is_hex_text(const QByteArray& text);
bool is_number_text(const QByteArray& text);
bool is_integer_text(const QByteArray& text);

} // namespace sim

/*
 * Defines the table of instrument codes and the text rules for reading commands against it.
 * default_codes builds the entries from small helpers that each fill in one aspect; parse_address
 * splits a command by an entry into code, unit, row and the remaining text, and accept_value
 * checks a value by the entry's kind. Address::key and keys_of spell keys the same way, code then
 * unit then row, so stored values can be found under either. Access is only recorded here; neither
 * parse_address nor accept_value looks at it.
 */
#include "sim/codes.h"

namespace sim {

// Unit and row are characters and 0 means absent. The digit '0' is not 0, so "DC0" keeps its unit.
QByteArray Address::key() const {
    QByteArray k = code;
    if (unit) k += unit;
    if (row) k += row;
    return k;
}

namespace {

// The width counts for hex values alone, where accept_value demands exactly that many digits. A
// hex entry left at width 0 would accept nothing.
CodeSpec stored(const char* code, ValueKind kind, int width = 0) {
    CodeSpec s;
    s.code = code;
    s.kind = kind;
    s.width = width;
    return s;
}

// Turns an entry into one per channel, '1' to '3'. Row bounds left at 0 mean the code has no row
// letter.
CodeSpec channel(CodeSpec s, char row_first = 0, char row_last = 0) {
    s.unit = Unit::Channel;
    s.unit_first = '1';
    s.unit_last = '3';
    s.row_first = row_first;
    s.row_last = row_last;
    return s;
}

CodeSpec output(CodeSpec s, char row_first = 0, char row_last = 0) {
    s.unit = Unit::Output;
    s.unit_first = '1';
    s.unit_last = '2';
    s.row_first = row_first;
    s.row_last = row_last;
    return s;
}

CodeSpec read_only(CodeSpec s) {
    s.access = Access::ReadOnly;
    return s;
}

CodeSpec action(const char* code) {
    CodeSpec s;
    s.code = code;
    s.access = Access::Action;
    return s;
}

// A data code is an action with a digit; giving the same first and last digit, as for "EC", allows
// just that one.
CodeSpec data(const char* code, char first, char last) {
    CodeSpec s = action(code);
    s.unit = Unit::Data;
    s.unit_first = first;
    s.unit_last = last;
    return s;
}

} // namespace

std::vector<CodeSpec> default_codes() {
    using K = ValueKind;
    std::vector<CodeSpec> c;
    // Identity and module types: the instrument's own, never set over the line.
    c.push_back(read_only(stored("VR", K::Text)));
    c.push_back(read_only(channel(stored("TY", K::Text))));
    // Channel settings.
    for (const char* code : {"FS", "HL", "LL", "HH", "LH"})
        c.push_back(channel(stored(code, K::Number)));
    c.push_back(channel(stored("UN", K::Text)));
    c.push_back(channel(stored("LC", K::Hex, 2)));
    c.push_back(channel(stored("CK", K::Hex, 2)));
    c.push_back(channel(stored("FL", K::Hex, 2)));
    // Calibration.
    c.push_back(channel(stored("CF", K::Hex, 8)));
    c.push_back(channel(stored("CC", K::Number), 'A', 'F'));
    c.push_back(channel(stored("GN", K::Integer), 'A', 'D'));
    c.push_back(channel(stored("GM", K::Number), 'A', 'C'));
    c.push_back(channel(stored("@B", K::Hex, 40)));
    {
        CodeSpec cl = channel(action("CL"), 'A', 'D');
        c.push_back(cl);
    }
    // System.
    c.push_back(stored("SS", K::Hex, 4));
    c.push_back(stored("CT", K::Hex, 2));
    c.push_back(stored("BL", K::Hex, 2));
    c.push_back(stored("LB", K::Text));
    // Analog outputs.
    c.push_back(stored("A1", K::Hex, 2));
    c.push_back(stored("A2", K::Hex, 2));
    c.push_back(read_only(output(stored("AM", K::Integer))));
    c.push_back(output(stored("AU", K::Number), 'A', 'D'));
    c.push_back(output(stored("AT", K::Number), 'A', 'F'));
    c.push_back(action("AO"));
    // Logic I/O.
    c.push_back(channel(stored("IA", K::Hex, 4), 'A', 'K'));
    c.push_back(channel(stored("OE", K::Hex, 4), 'A', 'J'));
    {
        CodeSpec sp = stored("SP", K::Hex, 4);
        sp.row_first = 'A';
        // The rows run on past 'Z' through the punctuation up to '`': character codes 65 to 96,
        // which makes 32 rows.
        sp.row_last = '`';
        c.push_back(sp);
    }
    c.push_back(stored("IO", K::Hex, 4));
    // Data. Their replies are handlers of their own; without one the
    // instrument refuses them.
    c.push_back(data("EC", '0', '0'));
    c.push_back(data("DC", '0', '3'));
    for (const char* code : {"DX", "DN", "DS", "DH", "DT", "ST"})
        c.push_back(data(code, '0', '0'));
    c.push_back(data("XZ", '0', '3'));
    c.push_back(read_only(stored("FM", K::Integer)));
    c.push_back(action("ZZ"));
    // Front panel and test mode.
    c.push_back(read_only(stored("T?", K::Text)));
    c.push_back(action("T0"));
    c.push_back(action("T1"));
    c.push_back(read_only(stored("L1", K::Text)));
    c.push_back(read_only(stored("L2", K::Text)));
    {
        CodeSpec ky = action("KY");
        ky.row_first = 'A';
        ky.row_last = 'N';
        c.push_back(ky);
    }
    {
        // The value is one of these letters, so "ASB" is code "AS" with value "B", not a row.
        CodeSpec as = stored("AS", K::Letter);
        as.letters = "ABC";
        c.push_back(as);
    }
    // Storage and addressing.
    c.push_back(action("@@"));
    c.push_back(action("RS"));
    c.push_back(action("ID"));
    return c;
}

// Lists the keys with the unit in the outer loop: "CC" gives 3 * 6 = 18, from "CC1A" to "CC3F". An
// absent unit or row has both bounds 0, so its loop still runs once and adds no character.
std::vector<QByteArray> keys_of(const CodeSpec& entry) {
    std::vector<QByteArray> keys;
    const char u0 = entry.unit == Unit::None ? 0 : entry.unit_first;
    const char u1 = entry.unit == Unit::None ? 0 : entry.unit_last;
    const char r0 = entry.row_first, r1 = entry.row_last;
    for (int u = u0; u <= u1; ++u) {
        for (int r = r0; r <= r1; ++r) {
            QByteArray k = entry.code;
            if (u) k += char(u);
            if (r) k += char(r);
            keys.push_back(k);
        }
    }
    return keys;
}

// "CC2F1.5" gives code "CC", unit '2', channel 2, row 'F' and rest "1.5". A required unit or row
// that is missing or out of range means no match, and rest is then left untouched.
std::optional<Address> parse_address(const CodeSpec& entry, const QByteArray& command,
                                     QByteArray* rest) {
    if (!command.startsWith(entry.code)) return std::nullopt;
    Address a;
    a.code = entry.code;
    qsizetype pos = entry.code.size();
    if (entry.unit != Unit::None) {
        if (pos >= command.size()) return std::nullopt;
        const char u = command[pos];
        if (u < entry.unit_first || u > entry.unit_last) return std::nullopt;
        a.unit = u;
        // Other units leave channel at its default, so handlers of output and data codes have to
        // read unit instead.
        if (entry.unit == Unit::Channel) a.channel = u - '0';
        ++pos;
    }
    if (entry.row_first) {
        if (pos >= command.size()) return std::nullopt;
        const char r = command[pos];
        if (r < entry.row_first || r > entry.row_last) return std::nullopt;
        a.row = r;
        ++pos;
    }
    // The rest is empty when nothing follows the address; callers that don't need it may pass
    // null.
    if (rest) *rest = command.mid(pos);
    return a;
}

// Leading blanks stay, and a value of blanks and tabs alone becomes empty.
QByteArray strip_trailing_blanks(const QByteArray& value) {
    qsizetype n = value.size();
    while (n > 0 && (value[n - 1] == '\t' || value[n - 1] == ' '))
        --n;
    return value.left(n);
}

bool is_hex_text(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (char ch : text) {
        const bool hex =
            (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
        if (!hex) return false;
    }
    return true;
}

namespace {
bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}
} // namespace

// One leading sign is allowed, but at least one digit must follow: "-12" passes, "+" and empty
// text do not.
bool is_integer_text(const QByteArray& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

bool is_number_text(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." fails.
    int digits = 0;
    while (i < n && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return false;
    // An exponent mark needs digits after it: "1e-3" passes, "1e" and "1e+" do not.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        int exp_digits = 0;
        while (i < n && is_digit(text[i])) {
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0) return false;
    }
    // Anything left over, a trailing blank included, makes the text invalid.
    return i == n;
}

// Returns the text to store, or nothing when the value must be refused. Numbers keep the spelling
// they were sent in, so "+1.50" is not shortened.
std::optional<QByteArray> accept_value(const CodeSpec& entry, const QByteArray& value) {
    switch (entry.kind) {
    case ValueKind::Text:
        if (value.isEmpty()) return std::nullopt;
        // Control characters are refused. The cast matters where char is signed: bytes from 128 up
        // would be negative there and be refused as well.
        for (char ch : value)
            if (static_cast<unsigned char>(ch) < 32) return std::nullopt;
        return value;
    case ValueKind::Number:
        if (!is_number_text(value)) return std::nullopt;
        return value;
    case ValueKind::Integer:
        if (!is_integer_text(value)) return std::nullopt;
        return value;
    case ValueKind::Hex:
        // For width 4, "00ff" is kept as "00FF", while "ff" is refused and not padded.
        if (value.size() != entry.width || !is_hex_text(value)) return std::nullopt;
        return value.toUpper();
    case ValueKind::Letter:
        if (value.size() != 1 || !entry.letters.contains(value[0])) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace sim

/*
 * Turns the instrument's value table into configuration file text and back. Writing walks tables
 * of command templates, expands them to single addresses and looks up the value under each one, so
 * the order of the tables is the order of the lines. Reading splits the text into a header and
 * data lines first and changes the instrument only afterwards: channel types, then identity, then
 * values. That order matters because setting a channel type puts the channel's values back to
 * their defaults, which would wipe out values loaded before it.
 */
#include "sim/config_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace sim::config {

namespace {

// The query tables of the configuration writer, in its order, as templates:
// a command with at most one "[X-Y]" row range, then "|" and the description.
const char* const kSystemTable[] = {
    "SS|System Settings",
    "CT|Contrast",
    "A1|Driving Channel for Analog output",
    "AU1A|Volts at 0",
    "AU1B|Volts at Full Scale",
    "AU1C|mA at 0",
    "AU1D|mA at Full Scale",
    "A2|Driving Channel for Analog output",
    "AU2A|Volts at 0",
    "AU2B|Volts at Full Scale",
    "AU2C|mA at 0",
    "AU2D|mA at Full Scale",
    "SP[A-`]|System Patterns",
};

const char* const kTrimsTable[] = {
    "AT1A|DAC@-10V", "AT1B|DAC@0V",   "AT1C|DAC@10V",  "AT1D|DAC@4mA",
    "AT1E|DAC@12mA", "AT1F|DAC@20mA", "AT2A|DAC@-10V", "AT2B|DAC@0V",
    "AT2C|DAC@10V",  "AT2D|DAC@4mA",  "AT2E|DAC@12mA", "AT2F|DAC@20mA",
};

// Channel templates without their digit; it goes in before the third
// character.
const char* const kChannelTable[] = {
    "FS|Full scale",
    "HL|Hi Limit",
    "HH|Hi Hysteresis",
    "LL|Lo Limit",
    "LH|Lo Hysteresis",
    "UN|Unit Name",
    "FL|Filter shift",
    "IA[A-J]|Input Actions",
    "OE[A-J]|Output Events",
    "LC",
    "CK",
};

// Like the channel templates these lack their digit, and here the third character is the row
// letter: "CCA" becomes "CC1A" for channel 1.
const char* const kCalibrationTable[] = {
    "CF|Calibration Flags",
    "CCA|LEAVE AT 0",
    "CCB|LEAVE AT 0",
    "CCC|+ Load/Shunt value (fraction of Full Scale)",
    "CCD|+ Load/Shunt A/D reading",
    "CCE|- Load/Shunt value (fraction of Full Scale)",
    "CCF|- Load/Shunt A/D reading",
    "GNA|Gain",
    "GNB|Null-C",
    "GNC|Gain During 0 Adjustment",
    "GND|Previous Gain",
    "GMA|Delta A/D / Gain",
    "GMB|A/D @ Min Gain",
    "GMC|Previous 0-offset",
    "@B",
};

const QByteArray kCrLf("\r\n");

// Reads the value table directly, so no command handler runs and dumping leaves the instrument
// unchanged.
void write_line(QByteArray& out, const Instrument& in, const QByteArray& command,
                const QByteArray& description) {
    const QByteArray reply = in.value(command);
    if (reply.isEmpty()) return; // the instrument would not answer: the writer leaves the line out
    out += command + '\t' + reply;
    // A null description, as opposed to a text, means that the template had no bar; the line then
    // ends right after the value, without the two TABs.
    if (!description.isNull()) out += "\t\t;; " + description;
    out += kCrLf;
}

// Expands a row range into one line per letter, all with the same description. For "SP[A-`]" the
// bracket is at 2, the dash at 4 and the closing bracket at 6, the last index of the 7 characters;
// codes 65 to 96 then give 32 lines, "SPA" to "SP`". A part without a complete range is written as
// a single command.
void write_template(QByteArray& out, const Instrument& in, const QByteArray& tmpl) {
    const qsizetype bar = tmpl.indexOf('|');
    const QByteArray part = bar < 0 ? tmpl : tmpl.left(bar);
    const QByteArray description = bar < 0 ? QByteArray() : tmpl.mid(bar + 1);
    const qsizetype p = part.indexOf('[');
    if (p >= 0 && p + 4 < part.size() && part[p + 2] == '-' && part[p + 4] == ']') {
        const unsigned char x = part[p + 1], y = part[p + 3];
        // The counter is wider than a character, so the loop would end even for a range up to code
        // 255.
        for (unsigned c = x; c <= y; ++c)
            write_line(out, in, part.left(p) + char(c) + part.mid(p + 5), description);
        return;
    }
    write_line(out, in, part, description);
}

// "IA[A-J]|Input Actions" with 2 becomes "IA2[A-J]|Input Actions". The digit is made by adding to
// '0', so n has to be a single digit.
QByteArray with_digit(const char* tmpl, int n) {
    QByteArray t(tmpl);
    return t.left(2) + char('0' + n) + t.mid(2);
}

QByteArray comment(const QByteArray& text) {
    return ";;" + text + kCrLf;
}

} // namespace

QByteArray dump(const Instrument& in, const DumpOptions& o) {
    QByteArray out;
    const QDateTime when = o.when.isValid() ? o.when : QDateTime::currentDateTime();
    out += comment(" Zor Series configuration file Version " + o.version_text.toLatin1());
    out += comment(" This file was written at " +
                   when.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")).toLatin1());
    out +=
        comment(" by " + o.program_folder.toLatin1() + '\\' + o.program_name.toLatin1() + ".exe");
    // The loader finds the types by counting back from the end of the header line, so they have to
    // come last, at four characters each, with two blanks before them.
    const QByteArray types =
        in.channel_type(1) + ',' + in.channel_type(2) + ',' + in.channel_type(3);
    out += comment(" ID:\"" + QByteArray(1, in.id()) + "\"  COM" + QByteArray::number(o.port) +
                   ':' + o.baud.toLatin1() + ',' + o.parity_bits.toLatin1() + ",1  " +
                   in.version_reply() + "  " + types);
    out += comment("");
    out += comment(" System Settings");
    out += comment("");
    for (const char* t : kSystemTable)
        write_template(out, in, t);
    if (o.with_trims)
        for (const char* t : kTrimsTable)
            write_template(out, in, t);
    for (int n = 1; n <= 3; ++n) {
        if (in.channel_type(n) == "NONE") continue;
        out += comment("");
        out += comment(" Channel #" + QByteArray::number(n) + " Settings");
        out += comment("");
        for (const char* t : kChannelTable) {
            if (n == 3 && QByteArray(t).startsWith("FL")) continue;
            write_template(out, in, with_digit(t, n));
        }
        for (const char* t : kCalibrationTable) {
            const QByteArray tb(t);
            // The digit is not in yet, so index 2 is the row letter: channel 3 keeps "CCA" to
            // "CCC" and leaves out "CCD" to "CCF".
            if (n == 3 && tb.startsWith("CC") && tb.size() > 2 && tb[2] >= 'D') continue;
            write_template(out, in, with_digit(t, n));
        }
        // The channel table stops at row J of the input actions; this type has one more row, which
        // is written without a description.
        if (in.channel_type(n) == "UDCA")
            write_line(out, in, "IA" + QByteArray::number(n) + 'K', QByteArray());
    }
    return out;
}

bool dump_to_file(const Instrument& in, const QString& path, const DumpOptions& o, QString* error) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of the three steps leaves an existing file as it was. The steps are tried in order and
    // stop at the first failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(dump(in, o)) < 0 || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

namespace {

// Removes blanks but leaves TABs alone, because a TAB at the end may be the separator of a line
// whose value is empty.
QByteArray trim_blanks(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.mid(b, e - b);
}

// " ID:"A"  COM1:9600,n,8,1  <VR reply>  TY1,TY2,TY3": the identity reply is
// what stands between the port settings and the types.
QByteArray version_of_header(const QByteArray& h) {
    // Searching again from com + 2 passes over the blanks before "COM" and finds the pair that
    // ends the port settings. The end is 16 back from the end of the line: 14 characters of types
    // and two blanks. With ID "A", "COM1:9600,n,8,1" and a reply of 17 characters, com is 7, start
    // is 24, and the reply runs from 26 up to 43 in a line of 59. An empty result means that the
    // layout does not fit or the reply is empty.
    const qsizetype com = h.indexOf("  COM");
    if (com < 0) return QByteArray();
    const qsizetype start = h.indexOf("  ", com + 2);
    const qsizetype end = h.size() - 16;
    if (start < 0 || end <= start + 2 || h.mid(end, 2) != "  ") return QByteArray();
    return h.mid(start + 2, end - start - 2);
}

} // namespace

LoadResult load(Instrument& in, const QByteArray& content) {
    LoadResult r;
    std::vector<std::pair<int, QString>> errors; // reported in line order
    QByteArray header;
    int header_line = 0;
    struct DataLine {
        int number;
        QByteArray command, value;
    };
    std::vector<DataLine> data;
    QByteArray text = content;
    // The pairs go first; replacing single CRs first would turn a CR LF into two line ends and
    // spoil the line numbers in the messages.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const int number = int(i + 1);
        if (line.startsWith(";;")) {
            // When several such lines occur, the last one counts.
            if (line.mid(2).startsWith(" ID:")) {
                header = line.mid(2);
                header_line = number;
            }
            continue;
        }
        if (line.startsWith('#')) continue;
        // Cuts at the first ";;" wherever it stands, so a value cannot contain one.
        const qsizetype c = line.indexOf(";;");
        const QByteArray cmd_text = trim_blanks(c < 0 ? line : line.left(c));
        if (cmd_text.isEmpty()) continue;
        const qsizetype tab = cmd_text.indexOf('\t');
        if (tab < 0) {
            errors.push_back({number, QStringLiteral("line %1: no TAB: %2")
                                          .arg(number)
                                          .arg(QString::fromLatin1(cmd_text))});
            continue;
        }
        data.push_back({number, cmd_text.left(tab), strip_trailing_blanks(cmd_text.mid(tab + 1))});
    }
    if (!header.isEmpty()) {
        const QByteArray t = header.right(14);
        // The 18 characters are " ID:" and the 14 of the types, so the two cannot overlap and the
        // indexes stay in range. In "DCSB,ACUA,CALC" the commas are at 4 and 9 and the types start
        // at 0, 5 and 10.
        if (header.size() >= 18 && t[4] == ',' && t[9] == ',') {
            for (int n = 0; n < 3; ++n)
                in.set_channel_type(n + 1, t.mid(5 * n, 4));
        } else {
            errors.push_back({header_line, QStringLiteral("line %1: no channel types: %2")
                                               .arg(header_line)
                                               .arg(QString::fromLatin1(header))});
        }
        const QByteArray vr = version_of_header(header);
        if (!vr.isEmpty()) in.set_version_reply(vr);
    }
    for (const auto& d : data) {
        // Command and value are joined back into a set command, "FS1" and "10000" to "FS110000". A
        // refused line is reported and the rest still goes in.
        if (in.store(d.command + d.value))
            ++r.values;
        else
            errors.push_back(
                {d.number, QStringLiteral("line %1: not taken: %2\t%3")
                               .arg(d.number)
                               .arg(QString::fromLatin1(d.command), QString::fromLatin1(d.value))});
    }
    // Lines without a TAB were noted first, then the header, then refused values; sorting by line
    // number brings them into file order.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& e : errors)
        r.errors << e.second;
    return r;
}

LoadResult load_file(Instrument& in, const QString& path) {
    QFile f(path);
    // When the file cannot be opened the instrument is left untouched, and the reason is the
    // single error returned.
    if (!f.open(QIODevice::ReadOnly)) {
        LoadResult r;
        r.errors << QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return r;
    }
    return load(in, f.readAll());
}

} // namespace sim::config

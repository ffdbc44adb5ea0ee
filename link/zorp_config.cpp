/*
 * Copies an instrument's settings to a text file and sends such a file back. For the download,
 * template tables are expanded into queries, and each reply becomes a line of command, TAB, value
 * and description; a failed query or write discards the file. An upload reads the file twice
 * through the same line loop: the first pass only looks for faults, the second sends the commands,
 * after which the instrument is restarted and saved. The tables serve both directions, as they
 * also define which commands a file may hold. Separate functions append entries of the settings
 * store to a file and read them back.
 */
#include "link/zorp_config.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "link/zorp_words.h"
#include "platform/env.h"
#include "platform/prompter.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

#include <QSet>
#include <array>

namespace modelzorp {
namespace {

const QString kQuote = QStringLiteral("\"");
const QChar kTab = u'\t';

// Time-outs and tries of the transfers.
constexpr double kLineTimeoutS = 1.0;
// Serves both directions: the link makes this many tries for an uploaded line, and
// WriterQueries::value counts its own single tries up to it.
constexpr Integer kLineTries = 3;
constexpr double kTypeTimeoutS = 0.2;
constexpr double kMinimumTimeoutS = -0.2; // a negative time-out asks for the link's floor

QString type_query(Integer channel) {
    return QStringLiteral("TY") + QString::number(channel);
}

// Leading and trailing blanks only; TABs stay, they separate command and reply.
QString trim_blanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// Replaces the first "[x-y]" by each character from x to y and calls itself on every result, so a
// second range would be expanded inside the first. Text without a range is a finished command and
// is stored with the suffix.
void expand_into(const QString& part, const QString& suffix, std::vector<TemplateLine>& out) {
    const qsizetype p = part.indexOf(u'[');
    // The length test comes first because an expansion can itself put a "[" into the text:
    // "SP[A-`]" yields "SP[", which has nothing behind the bracket and must be taken as a plain
    // command.
    if (p >= 0 && p + 4 < part.size() && part[p + 2] == u'-' && part[p + 4] == u']') {
        const int x = part[p + 1].unicode();
        const int y = part[p + 3].unicode();
        const QString before = part.left(p);
        const QString after = part.mid(p + 5);
        // The first character is always expanded. Each step is 4 characters
        // shorter than its template, so the recursion ends.
        int c = x;
        // The counter is an int, wider than the 16-bit character, so stepping past the last one
        // cannot wrap round to 0 and loop for ever.
        do {
            expand_into(before + QChar(char16_t(c)) + after, suffix, out);
            ++c;
        } while (c <= y);
        return;
    }
    out.push_back({part, suffix});
}

// The uploader's stand-in for the real instrument and user.
class LinkPeer : public UploadPeer {
public:
    QString send_line(const QString& command) override {
        return query_with_tries(command, kLineTimeoutS, kLineTries);
    }
    // One short try, unlike send_line: an instrument that stays silent gives a text that does not
    // match the file's channels, and the upload stops there.
    QString query_type(const QString& command) override {
        return query_text(command, kTypeTimeoutS);
    }
    bool ask_trims() override {
        const QString text = QStringLiteral("This configuration contains") + names::kCrLf +
                             QStringLiteral("   Techs Analog Output Calibration info.") +
                             names::kCrLf + names::kCrLf + QStringLiteral("Should I upload it?");
        // Any answer other than Yes counts as a no, so the calibration values are left alone
        // unless the user agrees.
        return platform::prompter().message_box(
                   {text, QString(), platform::MsgButtons::YesNo, platform::MsgIcon::None}) ==
               platform::MsgAnswer::Yes;
    }
    void show_mismatch(const QString& text) override {
        platform::prompter().message_box(
            {text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    }
};

// For places where the result is already settled. In with_lines it runs while another exception is
// being handled, and an error thrown from the closing would take that exception's place.
void close_quietly(Integer file_number) {
    try {
        tolz::close_file(file_number);
    } catch (const tolz::FileError&) {
    }
}

bool port_lost() {
    const platform::SerialPort* port = rs232::attached_port();
    return !port || !rs232::port_is_open(*port);
}

// The port is looked up again here and may be gone altogether, not just closed, hence the general
// wording when there is no pointer.
QString lost_port_text(const QString& command) {
    const platform::SerialPort* port = rs232::attached_port();
    return receive_error_text(command) + names::kCrLf +
           (port ? rs232::port_name(*port) : QStringLiteral("The port")) +
           QStringLiteral(" is not open");
}

// The port went away while the writer waited for a reply: every later
// query would only get the link's not-open text.
struct PortLost {
    QString command;
};

// The writer's queries. A reply that holds a line break is no value: it is
// asked for again, like an empty one, and after the last try its line is
// left out and the command remembered for the report.
class WriterQueries {
public:
    // Asks with one try at a time, so that every reply can be judged before the next try. Returns
    // "" when no try gave a usable value; the caller then writes no line. Silence alone is not
    // remembered, a reply with a line break is.
    QString value(const QString& command, double timeout_s) {
        bool broken = false;
        for (Integer t = 0; t < kLineTries; ++t) {
            const QString reply = query_with_tries(command, timeout_s, 1);
            // Tested before the reply is looked at, since with the port gone the reply may be the
            // link's own error text, which would otherwise be written to the file as a value.
            if (port_lost()) throw PortLost{command};
            if (has_line_break(reply)) {
                broken = true;
                continue;
            }
            if (!reply.isEmpty()) return reply;
        }
        // The first such command is kept and later ones do not replace it, as the report names
        // just one. download_configuration reads it after the last query.
        if (broken && first_broken_.isEmpty()) first_broken_ = command;
        return QString();
    }
    // Writes one template's data lines (a query without a value writes nothing).
    void write_template_lines(Integer file_number, const QString& command_template) {
        for (const TemplateLine& t : expand_template(command_template))
            write_query_line(file_number, t.command, t.suffix);
    }
    // One data line; without a suffix, for a plain command without description.
    void write_query_line(Integer file_number, const QString& command,
                          const QString& suffix = QString()) {
        // The filtered command goes out on the wire, while the file gets the command as the
        // template spells it. is_configuration_command filters its set as well, so the two forms
        // meet again on upload.
        const QString reply = value(filter_command(command), kLineTimeoutS);
        if (!reply.isEmpty())
            tolz::print_retry(file_number, data_line(command, reply, suffix), true);
    }
    const QString& first_broken() const { return first_broken_; }

private:
    QString first_broken_;
};

} // namespace

// ---- Command templates -------------------------------------------------------------

const std::vector<QString>& system_templates() {
    // The text before "|" is the command, the text after it the description. The order here is the
    // order of the lines in the file, and so of the upload. "SP[A-`]" runs from code 65 to code 96
    // and gives 32 commands, among them "SP[" and "SP]".
    static const std::vector<QString> t = {
        QStringLiteral("SS|System Settings"),
        QStringLiteral("CT|Contrast"),
        QStringLiteral("A1|Driving Channel for Analog output"),
        QStringLiteral("AU1A|Volts at 0"),
        QStringLiteral("AU1B|Volts at Full Scale"),
        QStringLiteral("AU1C|mA at 0"),
        QStringLiteral("AU1D|mA at Full Scale"),
        QStringLiteral("A2|Driving Channel for Analog output"),
        QStringLiteral("AU2A|Volts at 0"),
        QStringLiteral("AU2B|Volts at Full Scale"),
        QStringLiteral("AU2C|mA at 0"),
        QStringLiteral("AU2D|mA at Full Scale"),
        QStringLiteral("SP[A-`]|System Patterns"),
    };
    return t;
}

const std::vector<QString>& trims_templates() {
    // Each of these begins with "AT", which is how upload_lines recognises a calibration value
    // that needs the user's consent. An entry with another beginning would be sent without the
    // question.
    static const std::vector<QString> t = {
        QStringLiteral("AT1A|DAC@-10V"), QStringLiteral("AT1B|DAC@0V"),
        QStringLiteral("AT1C|DAC@10V"),  QStringLiteral("AT1D|DAC@4mA"),
        QStringLiteral("AT1E|DAC@12mA"), QStringLiteral("AT1F|DAC@20mA"),
        QStringLiteral("AT2A|DAC@-10V"), QStringLiteral("AT2B|DAC@0V"),
        QStringLiteral("AT2C|DAC@10V"),  QStringLiteral("AT2D|DAC@4mA"),
        QStringLiteral("AT2E|DAC@12mA"), QStringLiteral("AT2F|DAC@20mA"),
    };
    return t;
}

const std::vector<QString>& channel_templates() {
    // The channel number is not part of these entries; channel_template puts it in before the
    // ranges are expanded. "LC" and "CK" have no description, so their lines end with the value.
    static const std::vector<QString> t = {
        QStringLiteral("FS|Full scale"),
        QStringLiteral("HL|Hi Limit"),
        QStringLiteral("HH|Hi Hysteresis"),
        QStringLiteral("LL|Lo Limit"),
        QStringLiteral("LH|Lo Hysteresis"),
        QStringLiteral("UN|Unit Name"),
        QStringLiteral("FL|Filter shift"),
        QStringLiteral("IA[A-J]|Input Actions"),
        QStringLiteral("OE[A-J]|Output Events"),
        QStringLiteral("LC"),
        QStringLiteral("CK"),
    };
    return t;
}

const std::vector<QString>& calibration_templates() {
    // Needs the channel number like the table above, and is written after it for each channel.
    // channel_has_template leaves out some "CC" entries for channel 3.
    static const std::vector<QString> t = {
        QStringLiteral("CF|Calibration Flags"),
        QStringLiteral("CCA|LEAVE AT 0"),
        QStringLiteral("CCB|LEAVE AT 0"),
        QStringLiteral("CCC|+ Load/Shunt value (fraction of Full Scale)"),
        QStringLiteral("CCD|+ Load/Shunt A/D reading"),
        QStringLiteral("CCE|- Load/Shunt value (fraction of Full Scale)"),
        QStringLiteral("CCF|- Load/Shunt A/D reading"),
        QStringLiteral("GNA|Gain"),
        QStringLiteral("GNB|Null-C"),
        QStringLiteral("GNC|Gain During 0 Adjustment"),
        QStringLiteral("GND|Previous Gain"),
        QStringLiteral("GMA|Delta A/D / Gain"),
        QStringLiteral("GMB|A/D @ Min Gain"),
        QStringLiteral("GMC|Previous 0-offset"),
        QStringLiteral("@B"),
    };
    return t;
}

// "FS1|Full scale" gives the command "FS1" with a suffix of two TABs and ";; Full scale". The ";;"
// lets split_upload_line cut the description off again. Without a bar the suffix is empty.
std::vector<TemplateLine> expand_template(const QString& command_template) {
    const qsizetype bar = command_template.indexOf(u'|');
    const QString part = bar < 0 ? command_template : command_template.left(bar);
    const QString suffix =
        bar < 0 ? QString() : QStringLiteral("\t\t;; ") + command_template.mid(bar + 1);
    std::vector<TemplateLine> out;
    expand_into(part, suffix, out);
    return out;
}

// The number follows the two-character code: for channel 2, "IA[A-J]" becomes "IA2[A-J]", which
// expand_template then turns into "IA2A" to "IA2J".
QString channel_template(const QString& command_template, Integer channel) {
    return tolz::insert_text(command_template, 3, QString::number(channel));
}

// Expects the template before the channel number is put in. In "CC3D" the character at index 2
// would be "3", which sorts below "D", and the entry would no longer be left out. For channel 3,
// "CCA" to "CCC" stay and "CCD" to "CCF" go.
bool channel_has_template(const QString& command_template, Integer channel) {
    if (channel != 3) return true;
    if (command_template.startsWith(QLatin1String("FL"))) return false;
    return !(command_template.startsWith(QLatin1String("CC")) && command_template.size() > 2 &&
             command_template[2] >= u'D');
}

QString data_line(const QString& command, const QString& reply, const QString& suffix) {
    return command + kTab + reply + suffix;
}

// Two readers depend on this layout. is_identity_comment looks for " ID:" at the very start, and
// channel_mismatch_text takes the last 14 characters as the channel types, so nothing may follow
// them.
QString identity_line(const QString& id, Integer port, const QString& baud,
                      const QString& parity_bits, const QString& version_reply,
                      const QString& types_joined) {
    return QStringLiteral(" ID:") + kQuote + id + kQuote + QStringLiteral("  COM") +
           QString::number(port) + u':' + baud + u',' + parity_bits + QStringLiteral(",1  ") +
           version_reply + QStringLiteral("  ") + types_joined;
}

// ---- The uploader's view of a line ------------------------------------------------

bool has_control_characters(const QString& command) {
    // TAB is let through because it separates a command from its value. A line feed, for example,
    // is code 10 and is caught.
    for (QChar c : command)
        if (c.unicode() < 32 && c != kTab) return true;
    return false;
}

// Makes control characters readable in a message as two hex digits: code 7 becomes "<07>" and code
// 27 "<1B>". TABs stay as they are.
QString visible_command(const QString& command) {
    QString out;
    out.reserve(command.size());
    for (QChar c : command) {
        if (c.unicode() < 32 && c != kTab)
            out += u'<' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0') + u'>';
        else
            out += c;
    }
    return out;
}

// Parts a file line into what is sent and what is comment. "FS1", TAB, "1000", two TABs and ";;
// Full scale" give the query "FS1", and the comment begins at ";;". The kind is settled last, from
// what is left of the command text.
UploadLine split_upload_line(const QString& line) {
    UploadLine u;
    QString text = line;
    const qsizetype c = line.indexOf(QLatin1String(";;"));
    if (line.startsWith(u'#')) {
        // A "#" line is a comment as a whole, also when it holds ";;" further
        // on: its text must never reach the instrument.
        u.comment = line;
        text.clear();
    } else if (c >= 0) {
        u.comment = line.mid(c);
        text = line.left(c);
    }
    u.command_text = trim_blanks(text);
    // Command text decides first, so a line with both a command and a comment counts as a command.
    // An identity comment is therefore noticed only on a line of its own.
    if (!u.command_text.isEmpty()) {
        u.command = filter_command(u.command_text);
        const qsizetype tab = u.command_text.indexOf(kTab);
        // The query is the part before the first TAB, without the value. It is what gets compared
        // with the known commands and named in messages.
        u.query = filter_command(tab < 0 ? u.command_text : u.command_text.left(tab));
        // A command of nothing but foreign characters would go out as a bare
        // frame, and one with control characters as more than one frame.
        u.kind = u.command.isEmpty() || has_control_characters(u.command)
                     ? UploadLine::Kind::Unsendable
                     : UploadLine::Kind::Command;
    } else if (!u.comment.isEmpty()) {
        u.kind = UploadLine::Kind::Comment;
    } else {
        u.kind = UploadLine::Kind::Blank;
    }
    return u;
}

// Accepts the identity line behind either comment mark. The marks differ in length, which is why
// the text is compared from index 2 or from index 1.
bool is_identity_comment(const QString& comment) {
    const QLatin1String id(" ID:");
    if (comment.startsWith(QLatin1String(";;"))) return comment.mid(2, 4) == id;
    if (comment.startsWith(u'#')) return comment.mid(1, 4) == id;
    return false;
}

// Returns "" when the channels agree. Three types of four letters and two commas make 14
// characters, as in "UDCA,UDCA,NONE", so the end of the identity line can be compared without
// taking the rest apart.
QString channel_mismatch_text(const QString& comment, const QString& types_joined) {
    const QString stored = comment.right(14);
    if (stored == types_joined.right(14)) return QString();
    return QStringLiteral("The channels stored in the disk file (") + stored + u')' + names::kCrLf +
           QStringLiteral("do not match the channels in the ") + names::kModelName +
           QStringLiteral(" (") + types_joined + u')';
}

QString send_error_text(const QString& command) {
    return QStringLiteral("Error sending ") + kQuote + command + kQuote +
           QStringLiteral(" to Zor series");
}

QString open_error_text(const QString& fn) {
    return QStringLiteral("Error opening ") + kQuote + fn + kQuote;
}

QString read_error_text(const QString& fn) {
    return QStringLiteral("Error reading ") + kQuote + fn + kQuote;
}

QString write_error_text(const QString& fn) {
    return QStringLiteral("Error writing ") + kQuote + fn + kQuote;
}

QString receive_error_text(const QString& command) {
    return QStringLiteral("Error receiving ") + kQuote + command + kQuote +
           QStringLiteral(" from Zor series");
}

bool has_line_break(const QString& reply) {
    return reply.contains(u'\r') || reply.contains(u'\n');
}

// ---- What a file may hold ----------------------------------------------------------------

QString counter_action_command(Integer channel) {
    // Lies just beyond the "IA[A-J]" range of the channel table. The download asks for it
    // separately, and is_configuration_command has to add it by hand.
    return QStringLiteral("IA") + QString::number(channel) + u'K';
}

// Tells whether a file may hold this command. The set is made from the tables the download uses,
// so a template added there is accepted here too. A command outside them, such as "RS", is
// refused.
bool is_configuration_command(const QString& query) {
    // Built on the first call and kept, since the function is called for each command line of a
    // file.
    static const QSet<QString> commands = [] {
        QSet<QString> set;
        const auto add = [&set](const QString& command_template) {
            for (const TemplateLine& t : expand_template(command_template))
                set.insert(filter_command(t.command));
        };
        for (const auto* table : {&system_templates(), &trims_templates()})
            for (const QString& t : *table)
                add(t);
        // All three channels get every template, without asking channel_has_template: "FL3" is
        // accepted in a file although the download does not write it.
        for (Integer n = 1; n <= 3; ++n) {
            for (const auto* table : {&channel_templates(), &calibration_templates()})
                for (const QString& t : *table)
                    add(channel_template(t, n));
            add(counter_action_command(n));
        }
        return set;
    }();
    return commands.contains(query);
}

// Returns "" for a line that may stay, otherwise a message beginning with the line number. Blank
// lines and comments need only keep to the file's line limit; lines with a command must also keep
// to kMaxDataLine and name a known command.
QString line_fault(qsizetype line_number, const QString& line) {
    const QString head = QStringLiteral("Line ") + QString::number(line_number) + ": ";
    const auto longer = [&head](qsizetype limit) {
        return head + QStringLiteral("longer than ") + QString::number(limit) +
               QStringLiteral(" characters.");
    };
    if (line.size() > kMaxFileLine) return longer(kMaxFileLine);
    const UploadLine u = split_upload_line(line);
    if (u.kind != UploadLine::Kind::Command && u.kind != UploadLine::Kind::Unsendable)
        return QString();
    if (line.size() > kMaxDataLine) return longer(kMaxDataLine);
    if (is_configuration_command(u.query)) {
        // The command is known, so what makes the line unsendable lies in its value.
        if (u.kind != UploadLine::Kind::Unsendable) return QString();
        // Found only once the lines before it had gone out, it would leave
        // the instrument half set up and then saved that way.
        return head + QStringLiteral("the value of ") + kQuote + u.query + kQuote +
               QStringLiteral(" holds a control character.");
    }
    // A command of nothing but foreign characters is named as the file has it.
    const QString shown =
        u.query.isEmpty() ? visible_command(u.command_text.section(kTab, 0, 0)) : u.query;
    return head + kQuote + shown + kQuote + QStringLiteral(" is not a configuration command.");
}

namespace {

using LineStep = std::function<std::optional<UploadOutcome>(const QString& line)>;

// Takes the lines in turn until the file ends, a read fails, a line has a
// fault (its text followed by fault_suffix) or `step` gives an outcome.
UploadOutcome take_lines(const LineReader& next_line, const QString& fault_suffix,
                         const LineStep& step) {
    QString line;
    for (qsizetype number = 1;; ++number) {
        // Emptied on each round, so that a reader which leaves the string alone cannot have the
        // line before it judged again.
        line.clear();
        const ReadStatus status = next_line(line);
        if (status == ReadStatus::End) return {UploadOutcome::End::FileEnd, QString()};
        if (status == ReadStatus::Failed) return {UploadOutcome::End::ReadFailed, QString()};
        // Judged before the step sees the line, so a step can rely on getting lines without a
        // fault, in both passes.
        const QString fault = line_fault(number, line);
        if (!fault.isEmpty()) return {UploadOutcome::End::Stopped, fault + fault_suffix};
        // An empty optional from the step means carry on with the next line.
        if (auto outcome = step(line)) return *outcome;
    }
}

} // namespace

// The step does nothing, so the pass runs to the end of the file or to its first fault and touches
// no instrument. kNothingSent is added to the fault's text, which is true only in this pass.
UploadOutcome check_lines(const LineReader& next_line) {
    return take_lines(next_line, kNothingSent, [](const QString&) { return std::nullopt; });
}

// ---- The uploader's loop ---------------------------------------------------------------

UploadOutcome upload_lines(const LineReader& next_line, UploadPeer& peer, bool allow_trims) {
    // The question is put at most once, at the first "AT" line, and its answer holds for the rest
    // of the file. When trims are not allowed, the state starts at Skip and the user is not asked.
    enum class Trims { Skip, Ask, Upload };
    Trims trims = allow_trims ? Trims::Ask : Trims::Skip;
    // A line with a fault was found before the first frame already; it is
    // seen here only when the file changed since.
    return take_lines(
        next_line, QString(), [&](const QString& line) -> std::optional<UploadOutcome> {
            const UploadLine u = split_upload_line(line);
            switch (u.kind) {
            case UploadLine::Kind::Blank:
                break;
            case UploadLine::Kind::Comment:
                if (is_identity_comment(u.comment)) {
                    // One statement per query: the order on the wire is TY1, TY2, TY3.
                    QString joined = peer.query_type(type_query(1));
                    joined += u',' + peer.query_type(type_query(2));
                    joined += u',' + peer.query_type(type_query(3));
                    // The comparison is made where the identity line stands, so it guards the
                    // commands after it. The file writer puts that line ahead of all commands.
                    const QString mismatch = channel_mismatch_text(u.comment, joined);
                    if (!mismatch.isEmpty()) {
                        peer.show_mismatch(mismatch);
                        return UploadOutcome{UploadOutcome::End::Stopped, mismatch};
                    }
                }
                break;
            case UploadLine::Kind::Unsendable:
                // take_lines has refused the file at such a line already.
                break;
            case UploadLine::Kind::Command:
                // Leaving the switch here passes over the calibration line without an error, and
                // the upload goes on with the next line.
                if (u.command_text.startsWith(QLatin1String("AT"))) {
                    if (trims == Trims::Ask) trims = peer.ask_trims() ? Trims::Upload : Trims::Skip;
                    if (trims == Trims::Skip) break;
                }
                // Anything but exactly "OK", an empty reply included, ends the upload. Lines sent
                // before this one stay in the instrument.
                if (peer.send_line(u.command) != QLatin1String("OK"))
                    return UploadOutcome{UploadOutcome::End::Stopped, send_error_text(u.command)};
                break;
            }
            return std::nullopt;
        });
}

// ---- Settings lines ---------------------------------------------------------------------

QString registry_line(const QString& section, const QString& key, const QString& value) {
    // Gives the four TAB-separated fields that accepted_registry_line expects; it takes a line
    // only when the count is exactly four.
    return kRegistryMarker + kTab + section + kTab + key + kTab + value;
}

// Lets through two sections and nothing else, so a file cannot write to arbitrary settings. An
// empty value is kept, because split also returns empty fields.
std::optional<RegistryEntry> accepted_registry_line(const QString& line, const QString& port_app) {
    const QStringList fields = line.split(kTab);
    if (fields.size() != 4 || fields[0] != kRegistryMarker) return std::nullopt;
    const QString& section = fields[1];
    const QString& key = fields[2];
    // The application name comes from the caller, not from the file: graphing settings saved under
    // one port are restored for the port in use now.
    if (section == kGraphingSection) return RegistryEntry{port_app, section, key, fields[3]};
    // Keys that begin with "Configuration" are passed over, so an import leaves those directories
    // as they are.
    if (section == kDirectoriesSection && !key.startsWith(QLatin1String("Configuration")))
        return RegistryEntry{names::kMZorPlus, section, key, fields[3]};
    return std::nullopt;
}

// ---- File operations ----------------------------------------------------------------------

QString download_configuration(const QString& fn, bool with_trims) {
    Integer f = 0;
    try {
        f = tolz::open_whole_file_retry(fn, false);
    } catch (const tolz::FileError&) {
        f = 0;
    }
    // A failed opening shows as an exception or as file number 0; both end up here.
    if (f == 0) return open_error_text(fn);
    const auto comment = [f](const QString& text) { tolz::print_retry(f, ";;" + text, true); };
    // Collects the first unusable reply over the whole download, so one object has to serve all
    // the queries below.
    WriterQueries q;
    // Abort in a prompt ends the program from inside this block; the file
    // layer then drops the unfinished file, so fn keeps what it held.
    try {
        comment(QStringLiteral(" Zor Series configuration file Version ") + tolz::version_text());
        comment(QStringLiteral(" This file was written at ") + tolz::now_stamp());
        comment(QStringLiteral(" by ") + platform::app::program_dir() + u'\\' +
                platform::app::program_base_name() + QStringLiteral(".exe"));

        const QString vr = q.value(QStringLiteral("VR"), kTypeTimeoutS);
        // Asked for before any setting, as the identity line needs all three and the channel loop
        // uses them to pass over channels that answered "NONE". A type that stayed empty is not
        // "NONE", so that channel is still queried.
        std::array<QString, 3> types;
        for (Integer n = 1; n <= 3; ++n)
            types[n - 1] = q.value(type_query(n), kTypeTimeoutS);
        comment(identity_line(szor::comm_id(), szor::comm_port(), szor::comm_baud(),
                              szor::comm_parity_bits(), vr,
                              types[0] + u',' + types[1] + u',' + types[2]));
        comment(QString());
        comment(QStringLiteral(" System Settings"));
        comment(QString());

        for (const QString& t : system_templates())
            q.write_template_lines(f, t);
        if (with_trims)
            for (const QString& t : trims_templates())
                q.write_template_lines(f, t);

        for (Integer n = 1; n <= 3; ++n) {
            if (types[n - 1] == QLatin1String("NONE")) continue;
            comment(QString());
            comment(QStringLiteral(" Channel #") + QString::number(n) +
                    QStringLiteral(" Settings"));
            comment(QString());
            // The test gets the bare template, the writer the one with the channel number;
            // channel_has_template depends on this.
            for (const QString& t : channel_templates())
                if (channel_has_template(t, n)) q.write_template_lines(f, channel_template(t, n));
            for (const QString& t : calibration_templates())
                if (channel_has_template(t, n)) q.write_template_lines(f, channel_template(t, n));
            if (q.value(type_query(n), kTypeTimeoutS) == QLatin1String("UDCA"))
                q.write_query_line(f, counter_action_command(n));
        }
    } catch (const tolz::FileError&) {
        // The retry of a failed write failed again: the file is incomplete.
        tolz::discard_file(f);
        return write_error_text(fn);
    } catch (const PortLost& lost) {
        tolz::discard_file(f);
        return lost_port_text(lost.command);
    }
    // A file with lines missing is no copy of the instrument: the file it
    // would replace may be a good one.
    if (!q.first_broken().isEmpty()) {
        // Has to come before close_file, as the file is given up here and not completed.
        tolz::discard_file(f);
        return receive_error_text(q.first_broken());
    }
    // Success is reported only after the closing, which can itself fail and would then leave fn in
    // doubt.
    try {
        tolz::close_file(f);
    } catch (const tolz::FileError&) {
        return write_error_text(fn);
    }
    return QString();
}

namespace {

// The file's lines, each cut after one character more than a file may hold
// in a line: a longer one is seen, and refused, after that much of it, so
// neither memory nor time grows with it.
LineReader bounded_reader(Integer f) {
    // The reader holds only the file number, so it may be used just while the file is open.
    // with_lines sees to that by closing after the pass has returned.
    return [f](QString& line) {
        if (tolz::at_end(f)) return ReadStatus::End;
        try {
            line = tolz::read_line(f, kMaxFileLine + 1);
        } catch (const tolz::FileError&) {
            return ReadStatus::Failed;
        }
        return ReadStatus::Line;
    };
}

Integer open_for_upload(const QString& fn) {
    try {
        return tolz::open_file_retry(fn, tolz::kInput, false);
    } catch (const tolz::FileError&) {
        return 0;
    }
}

// Runs the lines of fn through `pass`; the file is closed also when the
// program ends from inside it.
template <class Pass> std::optional<UploadOutcome> with_lines(const QString& fn, Pass pass) {
    // An empty optional means that the file could not be opened, which keeps that case apart from
    // every outcome of the lines themselves.
    const Integer f = open_for_upload(fn);
    if (f == 0) return std::nullopt;
    UploadOutcome outcome;
    try {
        outcome = pass(bounded_reader(f));
    } catch (...) {
        close_quietly(f);
        throw;
    }
    close_quietly(f);
    return outcome;
}

// An empty error means the file passed. refused is set only when a line had a fault; a file that
// could not be opened or read gives an error with refused false.
struct FileCheck {
    QString error;
    bool refused = false;
};

FileCheck check_file(const QString& fn) {
    const auto outcome = with_lines(fn, [](const LineReader& r) { return check_lines(r); });
    if (!outcome) return {open_error_text(fn), false};
    switch (outcome->end) {
    case UploadOutcome::End::ReadFailed:
        return {read_error_text(fn), false};
    case UploadOutcome::End::Stopped:
        return {outcome->error, true};
    case UploadOutcome::End::FileEnd:
        break;
    }
    return {};
}

} // namespace

QString check_configuration_file(const QString& fn) {
    return check_file(fn).error;
}

// The file is opened and read twice. Nothing goes out unless the first pass reached the end
// without a fault, so a bad line near the end cannot leave the lines before it already sent.
QString upload_configuration(const QString& fn, bool allow_trims, bool* refused) {
    const FileCheck check = check_file(fn);
    // The pointer may be null. It is set before any return and reports the check alone: a line the
    // instrument turns down later gives an error text with refused false.
    if (refused) *refused = check.refused;
    if (!check.error.isEmpty()) return check.error;

    LinkPeer peer;
    const auto outcome =
        with_lines(fn, [&](const LineReader& r) { return upload_lines(r, peer, allow_trims); });
    if (!outcome) return open_error_text(fn);
    // A read error in the second pass returns before the restart and the saving below. An upload
    // stopped by the instrument or by a channel mismatch does go through them, and its error is
    // returned afterwards.
    if (outcome->end == UploadOutcome::End::ReadFailed) return read_error_text(fn);

    // Without the port there is nobody to restart or to save.
    if (!port_lost()) {
        send_command(QStringLiteral("RS"), kMinimumTimeoutS);
        save_nonvolatile();
    }
    return outcome->error;
}

// Adds to the end of the file, so it can follow a finished download. It returns nothing: a file
// that cannot be opened or written ends the export without a message.
void export_registry_lines(const QString& fn) {
    Integer f = 0;
    try {
        f = tolz::open_file_retry(fn, tolz::kAppend, false);
    } catch (const tolz::FileError&) {
        f = 0;
    }
    if (f == 0) return;
    // Graphing entries are stored per port, directory entries once for the program.
    // accepted_registry_line sends each section back to the matching place.
    const std::array<std::pair<QString, QString>, 2> sources = {
        std::pair{szor::port_settings_app(), kGraphingSection},
        std::pair{names::kMZorPlus, kDirectoriesSection},
    };
    try {
        for (const auto& [app, section] : sources) {
            for (const auto& [key, value] : platform::settings::section_entries(app, section)) {
                const auto breaks = [](const QString& s) {
                    return s.contains(u'\r') || s.contains(u'\n');
                };
                // The format has one entry per line, so a break inside a key or value would cut it
                // in two and the import would misread the halves. Such entries are left out.
                if (breaks(key) || breaks(value)) continue;
                tolz::print_retry(f, registry_line(section, key, value), true);
            }
        }
        tolz::close_file(f);
    } catch (const tolz::FileError&) {
        close_quietly(f);
    }
}

QString import_registry_lines(const QString& fn) {
    const QString error = QStringLiteral("Error with:") + fn;
    Integer f = 0;
    try {
        f = tolz::open_file_retry(fn, tolz::kInput, false);
    } catch (const tolz::FileError&) {
        f = 0;
    }
    if (f == 0) return error;
    const QString port_app = szor::port_settings_app();
    try {
        while (!tolz::at_end(f)) {
            const QString line = tolz::read_line(f);
            // Lines of any other form are passed over without an error, so a file that also holds
            // configuration commands can be read here.
            if (const auto e = accepted_registry_line(line, port_app))
                tolz::save_setting(e->app, e->section, e->key, e->value);
        }
        tolz::close_file(f);
    } catch (const tolz::FileError&) {
        // Settings stored before the failure stay stored; the error text tells the caller only
        // that the file was not read to its end or not closed properly.
        close_quietly(f);
        return error;
    }
    return QString();
}

} // namespace modelzorp

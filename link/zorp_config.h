#pragma once
// Configuration files (".zorp"): the writer, the uploader and the settings
// lines. A file holds the instrument's own query commands, each followed by
// TAB and the reply it gave; uploading sends every command directly followed
// by its stored reply as a set command that must answer "OK". Comment lines
// (";;" to the end of a line, lines that begin "#") carry a header that
// names the writer, the instrument and its channel types, and settings lines
// (";;REG" TAB section TAB key TAB value) with the host's display and folder
// settings.
//
// The line handling is pure and widget-free (splitting, template expansion,
// the uploader's loop against a stand-in), so tests and the fuzzer call it
// directly; the four file operations bind it to the file layer, the command
// layer and the prompter.
#include "common/types.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace modelzorp {

// ---- Texts --------------------------------------------------------------------------

// The filter description and pattern of the file dialogs.
inline const QString kConfigFilterName = QStringLiteral("Zor+ Configuration Files");
inline const QString kConfigFilterPattern = QStringLiteral("*.zorp");
// Settings lines begin with this field.
inline const QString kRegistryMarker = QStringLiteral(";;REG");
// The two sections the writer exports and the importer accepts.
inline const QString kGraphingSection = QStringLiteral("Graphing Settings");
inline const QString kDirectoriesSection = QStringLiteral("Directories");
inline const QString kConfigurationDirectoryKey = QStringLiteral("Configuration Directory");

// ---- Command templates -----------------------------------------------------------------
// A template is a command with at most one "[X-Y]" character range in each
// part, optionally followed by "|" and a description.

// The four tables of the writer, in its order. The channel templates have
// no digit yet.
const std::vector<QString>& system_templates();
const std::vector<QString>& trims_templates();
const std::vector<QString>& channel_templates();
const std::vector<QString>& calibration_templates();

struct TemplateLine {
    QString command; // the query command
    QString suffix;  // TAB TAB ";; " and the description, or "" without "|"
};
// The commands a template stands for, in order. A range "[X-Y]" gives one
// command per character code from X to Y (X alone when X is above Y); a
// further range after it expands as well.
std::vector<TemplateLine> expand_template(const QString& command_template);
// The template with the channel digit put before its third character.
QString channel_template(const QString& command_template, Integer channel);
// Whether channel n writes the template (channel 3 has no FL row and no CC
// rows from D on).
bool channel_has_template(const QString& command_template, Integer channel);

// One data line without its line end: command, TAB, reply, suffix.
QString data_line(const QString& command, const QString& reply, const QString& suffix);
// Header line 4 without its leading ";;".
QString identity_line(const QString& id, Integer port, const QString& baud,
                      const QString& parity_bits, const QString& version_reply,
                      const QString& types_joined);

// ---- The uploader's view of a line ---------------------------------------------------

struct UploadLine {
    enum class Kind {
        Blank,      // neither command text nor comment: skipped
        Comment,    // comment only
        Command,    // a set command to send
        Unsendable, // a command that would carry control characters onto the wire
    };
    Kind kind = Kind::Blank;
    QString command_text; // the text before the comment, without leading or trailing blanks
    QString command;      // filter_command of command_text: what goes on the wire
    QString query;        // the query command: the filtered text before the first TAB
    QString comment;      // from the first ";;" on, or the whole line that begins "#"
};
UploadLine split_upload_line(const QString& line);

// True when the text holds a character below 32 other than TAB: CR or LF
// would end the frame early and put the rest on the wire as a command of
// its own.
bool has_control_characters(const QString& command);
// The command with each control character shown as "<" two hex digits ">",
// for messages.
QString visible_command(const QString& command);

// Whether a comment is the identity line (" ID:" after its marker).
bool is_identity_comment(const QString& comment);
// "" when the last 14 characters of the identity comment equal the last 14 of
// the instrument's types joined by ","; else the mismatch text.
QString channel_mismatch_text(const QString& comment, const QString& types_joined);

// "Error sending ", the command in double quotes, " to Zor series".
QString send_error_text(const QString& command);
// "Error receiving ", the command in double quotes, " from Zor series": the
// writer got no usable reply to it.
QString receive_error_text(const QString& command);
// True when a reply holds CR or LF: several replies run together, or an
// instrument that ends its replies with CR LF. Such a reply is no value.
bool has_line_break(const QString& reply);
// "Error opening " / "Error reading " / "Error writing " and the path in
// double quotes.
QString open_error_text(const QString& fn);
QString read_error_text(const QString& fn);
QString write_error_text(const QString& fn);

// ---- What a file may hold --------------------------------------------------------------
// A file holds only what the writer writes: its own query commands each with
// a reply, within bounds, so that a file can neither readdress, restart or
// drive the instrument nor make the program hold an endless line.

// The longest line of a file, and the longest data line.
constexpr qsizetype kMaxFileLine = 65536;
constexpr qsizetype kMaxDataLine = 4096;

// The command IA<n>K that the writer adds for an up/down counter channel.
QString counter_action_command(Integer channel);
// Whether the writer can write this query command: a command of its four
// tables, the channel and calibration commands with any channel digit 1 to
// 3, and IA<n>K.
bool is_configuration_command(const QString& query);
// "" when the uploader may take line line_number of a file; else what is
// wrong with it, as "Line <n>: " and the reason: longer than kMaxFileLine
// characters, a data line longer than kMaxDataLine, or a data line whose
// command the writer never writes.
QString line_fault(qsizetype line_number, const QString& line);
// Added to a fault found before anything was sent.
inline const QString kNothingSent = QStringLiteral(" Nothing was sent.");

// ---- The uploader's loop -------------------------------------------------------------

// The next line of the file; End at the end, Failed when it cannot be read.
enum class ReadStatus { Line, End, Failed };
using LineReader = std::function<ReadStatus(QString& line)>;

// What the loop needs from the instrument and the user.
class UploadPeer {
public:
    virtual ~UploadPeer() = default;
    // Sends one set command and gives its reply ("" when none came).
    virtual QString send_line(const QString& command) = 0;
    // The reply to a channel type query ("TY1".."TY3").
    virtual QString query_type(const QString& command) = 0;
    // Asked once before the first analog-output trims line; true: upload them.
    virtual bool ask_trims() = 0;
    // Reports channel types that differ from the file's.
    virtual void show_mismatch(const QString& text) = 0;
};

struct UploadOutcome {
    enum class End { FileEnd, Stopped, ReadFailed };
    End end = End::FileEnd;
    QString error; // "" at the file's end; the stop's text; "" after a read failure
};
// Sends the lines in turn. A line with a fault (line_fault) stops the loop
// before it is sent; check_lines finds it before anything is sent.
UploadOutcome upload_lines(const LineReader& next_line, UploadPeer& peer, bool allow_trims);
// Reads every line without sending anything: FileEnd when the uploader may
// take the whole file; Stopped at the first fault, with its text and
// kNothingSent; ReadFailed.
UploadOutcome check_lines(const LineReader& next_line);

// ---- Settings lines ----------------------------------------------------------------------

// ";;REG", TAB, section, TAB, key, TAB, value.
QString registry_line(const QString& section, const QString& key, const QString& value);

struct RegistryEntry {
    QString app, section, key, value;
};
// Where a settings line of a file is stored, or nothing when it is not
// accepted: only exactly four fields beginning ";;REG", and only the sections
// the writer exports ("Graphing Settings" into port_app, the per-port
// application; "Directories" into MZorPlus, without keys that begin
// "Configuration"). Lines for any other section or application are ignored,
// so a file cannot change what another program starts, the edit lock or the
// communication settings.
std::optional<RegistryEntry> accepted_registry_line(const QString& line, const QString& port_app);

// ---- File operations -------------------------------------------------------------------

// Writes the connected instrument's configuration to fn; with_trims adds the
// analog output trims. The lines go to a temporary file that replaces fn
// only when the download succeeded: "" then. Otherwise fn keeps what it held
// and the result is the error text: the open error text when the open
// prompt was cancelled, the write error text when the file could not be
// written, the receive error text and the port's state when the port was
// lost (the download stops there), or the receive error text of the first
// line left out because every reply to it held a line break (the download
// goes on, and the other lines are still read).
QString download_configuration(const QString& fn, bool with_trims);
// Reads the whole of fn as the uploader does first, sending nothing: "" when
// it may be uploaded; else the refusal (check_lines), or the open or read
// error text (after the open prompt).
QString check_configuration_file(const QString& fn);
// Sends the command lines of fn to the instrument: "" on success, else the
// error text. The whole file is checked first (check_configuration_file); a
// file refused there sends nothing at all, and `refused`, when given, tells
// so. After the lines, also after a stop, "RS" is sent and the non-volatile
// memory saved; not when the file could not be opened, read or was
// refused, nor when the port was lost.
QString upload_configuration(const QString& fn, bool allow_trims, bool* refused = nullptr);
// Appends the settings lines of the two exported sections to fn. An entry
// whose key or value holds CR or LF is left out: it would split its line.
void export_registry_lines(const QString& fn);
// Stores the accepted settings lines of fn; "" or "Error with:" and fn.
QString import_registry_lines(const QString& fn);

} // namespace modelzorp

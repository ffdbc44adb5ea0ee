/*
 * Works out the start-up decisions and texts from plain values, so the caller does the reading,
 * asking and storing. Command-line parsing yields an optional path, the version checks yield a
 * message or a gate value, and the directory check yields both the folder to store and the text to
 * show. Versions are compared as text, character by character, through two small helpers. No
 * function keeps state or depends on an earlier call.
 */
#include "mainwin/startup_rules.h"

#include "common/names.h"
#include "common/tolz_text.h"

namespace mainwin::startup {
namespace {

// Cuts a single separator at most: "a//" becomes "a/".
QString strip_one_separator(const QString& s) {
    if (s.endsWith(u'\\') || s.endsWith(u'/')) return s.chopped(1);
    return s;
}

// Text order is not numeric order: "0.100" sorts before "0.17", because "0" precedes "7" at the
// fourth character.
bool at_most(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive) <= 0;
}
bool below(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QString splash_description() {
    return QStringLiteral("Windows Frontend Software") + names::kCrLf + QStringLiteral("for the ") +
           names::kModelName + QStringLiteral(" Series");
}

std::optional<QString> command_line_file(const QString& command_line) {
    QString rest = command_line;
    // Each pass drops one switch up to and including its blank. For -nologo "my file.cfg" the rest
    // is the quoted part, whose own blank is left alone because the loop has ended.
    while (rest.startsWith(u'-')) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0) return std::nullopt;
        rest = rest.mid(blank + 1);
    }
    // The size test keeps a lone quote, which both starts and ends with a quote, from counting as
    // a pair. Nested pairs go one by one, and "" ends up empty, which names no file.
    while (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"'))
        rest = rest.mid(1, rest.size() - 2);
    // A lone double quote is no path.
    if (rest.isEmpty() || rest == QStringLiteral("\"") || rest.startsWith(u'-'))
        return std::nullopt;
    return rest;
}

QString first_tick_upgrade_text(const QString& identity_reply) {
    const QString v = identity_reply.right(4);
    // The lower limit must be tested first, since any version up to "0.17" also passes the "0.25"
    // test. "0.20" fails here and gets the second message.
    if (at_most(v, QStringLiteral("0.17")))
        return QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.18");
    if (at_most(v, QStringLiteral("0.25")))
        return QStringLiteral("Please upgrade the Zor+ firmware to at least version 0.26") +
               names::kCrLf + QStringLiteral("  The baudrate list is messed up");
    return QString();
}

bool shows_bad_calibration(const QString& display_line) {
    // 12 is the length of kBadCalibration; if that text changes, this count must change with it,
    // or the comparison can never match.
    return display_line.left(12) == kBadCalibration;
}

// The limits themselves belong to the milder result: "0.66" gives Ask and "0.80" gives Pass. An
// empty version sorts first and is refused.
FirmwareGate firmware_gate(const QString& version) {
    if (below(version, QStringLiteral("0.66"))) return FirmwareGate::Refuse;
    if (below(version, QStringLiteral("0.80"))) return FirmwareGate::Ask;
    return FirmwareGate::Pass;
}

QString firmware_refused_text(const QString& version) {
    return QStringLiteral("This version of the MZor+ is NOT compatible with ") + names::kCrLf +
           QStringLiteral("   Zor+ firmware versions (") + version +
           QStringLiteral(") < 0.66, so please upgrade the firmware");
}

QString firmware_ask_text(const QString& version) {
    return QStringLiteral("For optimal performace, upgrade the firmware") +
           QStringLiteral("of your Zor+ to at least version 0.80 from ") + version;
}

DirectoryCheck check_directory(const QString& label, const QString& stored, const QString& chosen) {
    DirectoryCheck c;
    const QString s = strip_one_separator(stored);
    c.store = strip_one_separator(chosen);
    // Folders that differ only in one trailing separator count as equal; store is already filled,
    // but the message stays empty.
    if (s == c.store) return c;
    const QString quote = QStringLiteral("\"");
    // With no stored folder there is nothing to report as not writeable, so only the "Setting"
    // line is given.
    if (!s.isEmpty())
        c.message +=
            label + u' ' + quote + s + quote + QStringLiteral(" is not writeable!") + names::kCrLf;
    c.message += QStringLiteral("Setting ") + label + QStringLiteral(" to ") + quote + c.store +
                 quote + names::kCrLf;
    return c;
}

QString shown_directory_message(const QString& message) {
    return tolz::replace_all(message, QStringLiteral("\\"), QStringLiteral("/"));
}

bool records_program_path(const QString& program_dir, const QString& build_fragment) {
    // Every string contains the empty string, so without the first test an empty fragment would
    // stop the path from ever being recorded.
    return build_fragment.isEmpty() || !program_dir.contains(build_fragment);
}

QString graph_file_path(const QString& data_dir, Integer port) {
    return data_dir + QStringLiteral("/zorgraphfile-COM") + QString::number(port) +
           QStringLiteral(".dat");
}

QString main_caption(const CaptionParts& p) {
    QString c = p.program + QStringLiteral(" v") + p.version + QStringLiteral("  ") +
                p.identity_reply + QStringLiteral(" Setup ID:") + p.id + QStringLiteral(" COM") +
                QString::number(p.port);
    if (!p.config_file.isEmpty()) {
        c += QStringLiteral(" -- ") + p.config_file;
        // The modified flag matters only when a configuration file is named; otherwise the caption
        // ends at the port number.
        if (!p.config_modified) c += QStringLiteral(" (unmodified)");
    }
    return c;
}

QString about_text(const QString& program, const QString& version, const QString& identity_reply) {
    return program + QStringLiteral(" v") + version + names::kCrLf + identity_reply;
}

} // namespace mainwin::startup

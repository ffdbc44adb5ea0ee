#pragma once
// The pure rules of the main program's start-up and shutdown: the command
// line, the firmware gates, the directory checks, the program path kept for
// the bus monitor, the window caption and the texts the program shows.
#include "common/types.h"

#include <QString>
#include <optional>

namespace mainwin::startup {

// ---- Texts ------------------------------------------------------------------------------

inline const QString kSaveQuestion = QStringLiteral("Would you like to save the configuration?");
inline const QString kSaveButtons = QStringLiteral("Yes|No");
inline const QString kCalibrateText = QStringLiteral("Please Calibrate the channels on the Zor+");
// The first display line starts with this while a channel is not calibrated.
inline const QString kBadCalibration = QStringLiteral("Bad CH Calib");
// The splash's description of the program.
QString splash_description();

// ---- Command line -------------------------------------------------------------------------

// The configuration file that the command line names, if any. Leading words
// that begin with "-" are switches ("-nologo", "-nonewversioncheck",
// "-nocommportscan" or any other), each ended by one blank; what follows,
// with pairs of enclosing double quotes removed, is the path. A line of
// switches only, a lone double quote, or a rest that begins with "-" names
// no file.
std::optional<QString> command_line_file(const QString& command_line);

// ---- Firmware gates -------------------------------------------------------------------------
// Versions are compared as text (character codes), as the instrument's
// version texts always were: "0.8" sorts before "0.80".

// What the main loop's first tick says of the identity reply's last four
// characters: "" when they sort after "0.25", else the upgrade message (for
// "0.17" and below the one that asks for 0.18, up to "0.25" the one that asks
// for 0.26). An empty reply sorts first.
QString first_tick_upgrade_text(const QString& identity_reply);
bool shows_bad_calibration(const QString& display_line);

enum class FirmwareGate { Pass, Ask, Refuse };
// Below "0.66" the program refuses the instrument; below "0.80" it asks.
FirmwareGate firmware_gate(const QString& version);
QString firmware_refused_text(const QString& version);
QString firmware_ask_text(const QString& version);

// ---- Directories ------------------------------------------------------------------------------

struct DirectoryCheck {
    QString store;   // the folder to store under the setting's key
    QString message; // the lines to tell the user; "" when nothing changed
};
// stored: the setting's text; chosen: the writable folder found for it.
// label is "Data Directory" or "Configurations Directory". One trailing "\"
// or "/" of each is ignored; the message names both folders as they are.
DirectoryCheck check_directory(const QString& label, const QString& stored, const QString& chosen);
// The message as shown: every "\" turned into "/".
QString shown_directory_message(const QString& message);

// ---- The program's path for the bus monitor
// ------------------------------------------------------

// False when the program runs from a developers' build tree, whose folder
// contains the given fragment; such a run never replaces the stored path.
bool records_program_path(const QString& program_dir, const QString& build_fragment);

// ---- Files and captions
// -----------------------------------------------------------------------------

// "<data directory>/zorgraphfile-COM<port>.dat".
QString graph_file_path(const QString& data_dir, Integer port);

struct CaptionParts {
    QString program;        // the program's file name without extension
    QString version;        // the program's version
    QString identity_reply; // the instrument's reply to "VR"
    QString id;             // the instrument's ID letter
    Integer port = 0;
    QString config_file; // "" when no configuration file is current
    bool config_modified = false;
};
// "<program> v<version>  <identity> Setup ID:<id> COM<port>", then for a
// current configuration file " -- <path>" and " (unmodified)" while it is.
QString main_caption(const CaptionParts& p);

// The About box: the program's name and version, then the instrument's
// identity reply.
QString about_text(const QString& program, const QString& version, const QString& identity_reply);

} // namespace mainwin::startup

#pragma once
// The pure rules of saving samples to data files: the save options as the
// saver takes them, the header lines, the automatic file names, the pacing
// of real-time rows, the gating by internal matrix bit 2 and the Save
// button's tool tips. No widgets and no files: the window does those.
#include "common/types.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace mainwin::saving {

// ---- Options ----------------------------------------------------------------------------

// The per-port section "Settings" and the Save Options dialog's section
// "DataDir Settings" of "MZorPlus" hold the same options under their own
// keys; "Data Base Name" is the per-port name of the dialog's "Save Data
// Basename".
inline const QString kPortSection = QStringLiteral("Settings");
inline const QString kEventSaveKey = QStringLiteral("Event Save");
inline const QString kLogicIoSaveKey = QStringLiteral("Logic I/O Save");
inline const QString kSaveRateKey = QStringLiteral("Save Rate");
inline const QString kSpecifyKey = QStringLiteral("Specify File Name");
inline const QString kBaseNameKey = QStringLiteral("Data Base Name");
inline const QString kDialogSection = QStringLiteral("DataDir Settings");
inline const QString kDialogBaseNameKey = QStringLiteral("Save Data Basename");

struct SaveOptions {
    bool event_save = false;    // a row on request instead of real-time rows
    bool logic_io_save = false; // gated by internal matrix bit 2
    double save_rate_s = 0;     // seconds between real-time rows; 0 a row on every sample
    bool specify_file_name = false;
    QString base_name;
};
// What the Save Options dialog has stored; nothing where it stored nothing.
struct DialogOptions {
    std::optional<bool> event_save, logic_io_save, specify_file_name;
    std::optional<double> save_rate_s;
    std::optional<QString> base_name;
};
// The dialog's value wins wherever it stored one, so that the dialog has
// its effect; the per-port value serves where it stored nothing. An empty
// base name is no name.
SaveOptions merge_options(const SaveOptions& port, const DialogOptions& dialog);

// ---- The data file ------------------------------------------------------------------------

// "Event Saved Data when IM2 is set to 1", "Event Saved Data", "Real-Time
// Saved Data while IM2 equals 1" or "Real-Time Saved Data".
QString mode_text(bool event_save, bool logic_io_save);

struct HeaderFacts {
    QString comment; // the comment box; no line when empty
    QString program; // the program's file name without extension
    bool event_save = false;
    bool logic_io_save = false;
    QString identity_reply; // the instrument's reply to "VR"
    QString start_stamp;    // the date-time stamp of now, separator "T"
    std::array<QString, 3> units;
};
// The header, each line starting with "# ", the last naming the columns.
QStringList header_lines(const HeaderFacts& f);

// One row: the seconds text, then the three values as the instrument sent them.
QString row_text(const QString& seconds, const QString& v1, const QString& v2, const QString& v3);

// "<dir>/<base>.<n>.csv" with the smallest n from 0 for which no such file exists.
QString automatic_name(const QString& dir, const QString& base,
                       const std::function<bool(const QString&)>& exists);

// ---- Pacing -------------------------------------------------------------------------------

// When real-time rows are due. While saving is not active the next row is
// due at once; a row moves the due time on by the period, or to a period
// from now when that would still be past, so rows never come faster than
// the period on average. A period of 0 (or less) saves every sample, even
// two in the same millisecond.
struct Pacing {
    double period_ms = 0;
    double next_ms = 0;
    // One sample at now_ms: true when a row is to be written for it.
    bool take(double now_ms, bool active, bool event_mode);
};

// ---- Gating by internal matrix bit 2 ---------------------------------------------------------

inline constexpr Integer kIm2Bit = 0x80;
struct Im2Gate {
    bool now = false;
    bool before = false;
    struct Step {
        bool active = false;   // the next sample is saved (when due)
        bool then = false;     // the value saving takes after a row
        bool new_file = false; // close the waiting file and prepare the next one
    };
    // One "IO" reading. Event mode: a single row at each rising edge of IM2.
    // Real-time mode: rows while IM2 is 1; while it was 0 the waiting file
    // is replaced, so each period with IM2 = 1 gets a file of its own.
    Step step(Integer logic_io_word, bool event_mode);
};

// ---- The saver's state ----------------------------------------------------------------------

struct SaverState {
    SaveOptions options; // as read at the last preparation
    Pacing pacing;
    bool then_active = false; // what saving active becomes after a row
    Im2Gate im2;
};

// ---- The Save button's tool tips ------------------------------------------------------------

// The tool tip after a file is prepared.
QString prepared_tool_tip(const SaveOptions& o, const QString& path);
// While real-time saving runs, and after it stops.
QString stop_tool_tip(const QString& path);
QString start_tool_tip(const QString& path);

} // namespace mainwin::saving

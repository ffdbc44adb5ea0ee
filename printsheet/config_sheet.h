#pragma once
// The configuration sheet as data: what every label of the page shows after
// a configuration file has been read. Building it is a pure function of the
// file's lines; the sheet window only renders it. The meaning of the
// instrument's words comes from the setting-words library; the texts the
// sheet shows them with are the sheet's own (sheet_texts.h).
//
// A value the sheet cannot read (hex that is not hex, an empty one, a
// full scale that is no number) shows as "?", a value its list has no text
// for as "?" and the value in parentheses; the parse always goes on with the
// next line.
#include "common/types.h"

#include <QString>
#include <QStringList>
#include <array>

namespace printsheet {

inline constexpr int kChannels = 3;
inline constexpr int kChannelRows = 16;
inline constexpr int kSystemRows = 16;
inline constexpr int kCalRows = 13;
// A cell the sheet cannot read.
inline constexpr char kUnreadable[] = "?";

// Channel grid rows.
enum ChannelRow {
    kFilterRow = 0,
    kLoLimitRow,
    kLoHysteresisRow,
    kLoLatchRow,
    kHiLimitRow,
    kHiHysteresisRow,
    kHiLatchRow,
    kLimitModeRow,
    kLimitTypeRow,
    kLimitAlarmRow,
    kUnitsRow,
    kResolutionRow,
    kTareKeyRow,
    kResetKeyRow,
    kMaxMinTypeRow,
    kCounterResetRow,
};

// System column rows; 9 and 12 are spacers that are never shown.
enum SystemRow {
    kContrastRow = 0,
    kBacklightRow,
    kCheckLimitsRow,
    kDoMaxMinsRow,
    kPowerUpRow,
    kPowerUpViewRow,
    kPowerUpChanRow,
    kPowerUpTypeRow,
    kStateMachineRow,
    kLineEndRow,
    kAna1Row,
    kAna2Row,
    kSpacerRow,
    kBaudRow,
    kParityBitsRow,
    kUnitIdRow,
};
bool system_row_shown(int row);

struct ConfigSheet {
    std::array<QString, kChannelRows> chn_title;
    std::array<bool, kChannelRows> chn_title_shown{};
    // Row r, channel n (1 to 3) at r * 3 + n - 1.
    std::array<QString, kChannelRows * kChannels> chn_value;
    std::array<bool, kChannelRows * kChannels> chn_value_shown{};
    std::array<QString, kSystemRows> sys_title;
    std::array<QString, kSystemRows> sys_value;
    // "Channel 2 - DCSB"
    std::array<QString, kChannels> cal_header;
    // Block n (1 to 3), row r at (n - 1) * 13 + r.
    std::array<QString, kCalRows * kChannels> cal_title;
    std::array<QString, kCalRows * kChannels> cal_value;
    // Rows 0 to count - 1 of a block are shown; its divider runs down to
    // the row at index count and is shown when count > 0.
    std::array<int, kChannels> cal_count{};
    // "Printzorplus Version 1.0.0", and a second line with the identity.
    QString version;
    // No line shows logic I/O in use: the logic I/O sheet is not printed.
    bool no_logic_io = true;
    // A header line named the instrument's model: its eight patterns exist.
    bool names_model = false;
    // The 4-character module type codes of the header line; "" without one.
    std::array<QString, kChannels> type;

    static int chn_index(int row, int channel) { return row * kChannels + channel - 1; }
    static int cal_index(int channel, int row) { return (channel - 1) * kCalRows + row; }
    bool cal_row_shown(int channel, int row) const { return row < cal_count[channel - 1]; }
};

// The page as the window first shows it: row titles, no values, every cell
// shown, no calibration rows.
ConfigSheet blank_sheet();
// The page cleared before a parse: values and calibration texts emptied,
// channel cells and row titles shown again; the calibration rows' number,
// the block headers and the version keep their state.
void clear_values(ConfigSheet& sheet);
// The sheet of a configuration file's lines (without their line ends).
ConfigSheet parse_configuration(const QStringList& lines);

// ---- Helpers of the parse -----------------------------------------------------------

// The Filter cell: setting 0 by the full type ("NONE" for "CTUA", "1000 Hz"
// for "DCSB", "200 Hz" for any other); from 1 to 15 the corner frequency
// rounded to 1, 2 or 5 times a power of ten, 6 characters with 2 decimals,
// and " Hz"; "?" and the setting for one past 15.
QString filter_text(const QString& full_type, int setting);
// The first character's code less that of "A"; -1 for an empty text.
int letter_to_index(const QString& text);
// A value as plain decimal text, no exponent: 0.05, 1, 0.000001.
QString plain_decimal(double value);

} // namespace printsheet

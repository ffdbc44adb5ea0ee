#pragma once
// The logic I/O sheet as data: for one configuration file, the input
// actions and output events of each channel and the instrument's patterns
// with their two output rows, each as bit strings over the logic inputs,
// outputs and internal matrix bits. It reads the file's lines on its own,
// reduced to commands as they would be sent, and does not share the
// configuration sheet's parse. A pure function of the lines; the I/O sheet
// window only renders it.
//
// A value that is not hex shows "?" in its row's cells; the parse goes on.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace printsheet {

inline constexpr int kIoChannels = 3;
inline constexpr int kActionRows = 11; // per channel, "Tare" to "Reset Counter"
inline constexpr int kEventRows = 10;  // per channel, "High Limit" to "NOT At Min"

struct IoSheet {
    // Action row r = (channel - 1) * 11 + action; cells 3r inputs, 3r + 1
    // outputs, 3r + 2 matrix.
    std::array<QString, kIoChannels * kActionRows> ia_title;
    std::array<bool, kIoChannels * kActionRows> ia_shown{};
    std::array<QString, kIoChannels * kActionRows * 3> ia_value;
    // Event row r = (channel - 1) * 10 + event; cells 2r outputs, 2r + 1 matrix.
    std::array<QString, kIoChannels * kEventRows> oe_title;
    std::array<bool, kIoChannels * kEventRows> oe_shown{};
    std::array<QString, kIoChannels * kEventRows * 2> oe_value;
    // Pattern p (0-based): title p, cells 3p inputs, 3p + 1 outputs, 3p + 2
    // matrix. Output rows: 2p OUT (cells 4p, 4p + 1), 2p + 1 NOT OUT (cells
    // 4p + 2, 4p + 3).
    int pattern_count = 0;
    std::vector<QString> sp_title, sp_value, spo_title, spo_value;
};

// Every row shown and empty, as the window is built.
IoSheet blank_io_sheet(int pattern_count);
// The sheet of a configuration file's lines (without their line ends) for
// the number of patterns the configuration sheet found (0 or 8).
IoSheet parse_io_sheet(const QStringList& lines, int pattern_count);

// One line reduced to the command it carries as it would be sent: "" for a
// line that begins "#"; otherwise the text before the first ";", without
// trailing TABs and blanks, through the command filter (the command's
// characters up to the first TAB, then what follows that TAB):
// "IA1A" TAB "5000" TAB TAB ";; Input Actions" gives "IA1A5000".
QString config_line_command(const QString& line);

} // namespace printsheet

#pragma once
// The bus monitor's data files: comma-separated text with a header of three
// lines (the mode, the date and time, the column names) and one row for each
// poll cycle in real-time mode, or one after the start and one for each press
// of the save button in event mode. Every line is on the disk when it has
// been written. No widgets: the window's save button shows the caption and
// tool tip kept here.
//
// A file's rows always match its header: when the record table is rebuilt
// with other columns while saving, the file is closed (deleted when it holds
// no row) and saving goes on in the next numbered file, with a header of its
// own, as soon as the next row is due.
#include "busmon/record_table.h"
#include "common/types.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace demobuszor_bas {

// Where the saver's settings live (application MZorPlus).
inline const QString kSaveSettingsSection = QStringLiteral("Settings");
inline const QString kEventSaveKey = QStringLiteral("Event Save");
inline const QString kSaveRateKey = QStringLiteral("Save Rate");
inline const QString kSpecifyFileNameKey = QStringLiteral("Specify File Name");
inline const QString kDirectoriesSection = QStringLiteral("Directories");
inline const QString kDataDirectoryKey = QStringLiteral("Data Directory");

// The first line of a file, by mode; both are 24 characters.
inline const QString kRealTimeHeader = QStringLiteral("# Real-Time Saved Data #");
inline const QString kEventHeader = QStringLiteral("# Event Saved Data     #");

// The button's captions.
inline const QString kSaveDataCaption = QStringLiteral("Sa&ve Data");
inline const QString kSavingCaption = QStringLiteral("Saving Data");
inline const QString kEventCaption = QStringLiteral("E&vent Sv");
inline const QString kStoppedCaption = QStringLiteral("Sa&ve");

// The local date and time as the system's general date format gives it: the
// short date and the time with seconds.
QString general_date_text(const QDateTime& when);

// The column names: "Time", each channel's unit text and " EFF-" with each
// efficiency record's ratio, each in double quotes, joined by ",".
QString column_names(const RecordTable& table);

// The first free numbered file: the folder, a separator unless it ends with
// one, the base name, ".", a number from 0 and ".csv".
QString next_data_file(const QString& folder, const QString& base_name);

// What the saver takes from the save options of the program.
struct SavePlaces {
    // The bus monitor's own data folder, for when the main program has
    // stored none.
    std::function<QString()> own_data_dir;
    // The base name of the data files.
    std::function<QString()> base_name;
};

class DataSaver {
public:
    explicit DataSaver(SavePlaces places);
    // A file still open is closed with everything written, and kept.
    ~DataSaver();
    DataSaver(const DataSaver&) = delete;
    DataSaver& operator=(const DataSaver&) = delete;

    // The save button: one more event row while event saving, else a start
    // without asking for a name, or a stop.
    void button(const RecordTable& table, QWidget* owner);
    // Opens a new data file and writes its header; false when the user
    // cancelled the file dialog or the file could not be opened.
    bool start_saving(bool ask, const RecordTable& table, QWidget* owner);
    // Closes the data file, deleting it when no row was written.
    void stop_saving();
    // The table was rebuilt: other columns go on in the next file.
    void records_rebuilt(const RecordTable& table);

    // The clock reading (ms) the row of the cycle now starting counts from,
    // when the cycle is to write a row; a file that is to follow a rebuild
    // is opened here.
    std::optional<double> row_start_ms();
    // Writes the cycle's row.
    void write_row(const QString& row);

    // The folder of the data files: MZorPlus / "Directories" / "Data
    // Directory", or the bus monitor's own data folder when none is stored.
    QString data_directory() const;
    QString next_data_file() const;

    // Saving has started and not stopped (a file is open or is to follow).
    bool saving() const { return save_file != 0 || next_file_due_; }

    const QString& caption() const { return caption_; }
    const QString& tool_tip() const { return tool_tip_; }

    // The saving state, as named for the window.
    Integer save_file = 0;
    QString save_file_path;
    Long rows_written = 0;
    bool realtime_saving = false;
    bool row_due = false;
    bool event_mode = false;
    bool event_row_requested = false;
    double save_start_ms = 0;
    Single save_rate_ms = 0;

private:
    bool open_and_write_header(const QString& path);
    void close_current_file();
    void show_saving();

    SavePlaces places_;
    QString columns_;     // the column line of the file being saved
    QString record_keys_; // which record stands in which column
    bool next_file_due_ = false;
    QString caption_ = kSaveDataCaption;
    QString tool_tip_;
};

} // namespace demobuszor_bas

/*
 * Saves the bus monitor's poll rows to CSV files, either continuously or one row per request. A
 * button press starts or stops saving, or in event mode asks for a further row. A poll cycle calls
 * row_start_ms() to learn whether a row is wanted and from what time it counts, then hands the
 * finished text to write_row(). When a table rebuild changes the columns, the current file is
 * closed and the next wanted row opens a new one. A save_file of 0 means that no file is open.
 */
#include "busmon/data_files.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace demobuszor_bas {
namespace {

const QChar kQuote = u'"';

// A stored setting read as a number; one that is not reads as 0.
double setting_number(const QString& key, const QString& fallback) {
    const QString text =
        tolz::get_setting(names::kMZorPlus, kSaveSettingsSection, key, fallback).trimmed();
    const auto v = tolz::to_double_dot(text);
    return v && std::isfinite(*v) ? *v : 0;
}

QString rate_seconds_text(Single save_rate_ms) {
    return dot_text(save_rate_ms / 1000.0f);
}

// Which record stands in which column: a rebuild that keeps this keeps the
// file's columns, also where the unit texts alone would not tell a
// reordering apart.
QString record_keys(const RecordTable& table) {
    // Tab and line feed keep the fields apart, so that id "A" with name "B1" does not give the
    // same key as "AB" with "1".
    QString keys;
    for (const ChannelRecord& r : table.records)
        keys += r.id + u'\t' + r.name + u'\t' + r.units + u'\n';
    return keys;
}

} // namespace

QString general_date_text(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    QString time = locale.timeFormat(QLocale::ShortFormat);
    if (!time.contains(u's')) {
        // The short time stops at the minutes; the seconds follow them with
        // the separator the hours and minutes have.
        const qsizetype minutes = time.indexOf(QStringLiteral("mm"));
        // With "HH:mm", minutes is 3, the character before it is ":", and the result is
        // "HH:mm:ss". A format without "mm" (-1), or one starting with it (0), has no separator to
        // copy and stays as it is.
        if (minutes > 0) time.insert(minutes + 2, time.mid(minutes - 1, 1) + QStringLiteral("ss"));
    }
    return locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + u' ' + time);
}

QString column_names(const RecordTable& table) {
    QString line = kQuote + QStringLiteral("Time") + kQuote;
    // The first three records per instrument are its channels and are titled by their units; those
    // after them are titled by name. With 2 instruments, records 0 to 5 are channels and record 6
    // becomes an " EFF-" column.
    const int channels = 3 * table.instrument_count();
    for (size_t i = 0; i < table.records.size(); ++i) {
        const ChannelRecord& r = table.records[i];
        if (static_cast<int>(i) < channels)
            line += u',' + kQuote + r.units + kQuote;
        else
            line += u',' + kQuote + QStringLiteral(" EFF-") + r.name + kQuote;
    }
    return line;
}

// Takes the lowest free number, gaps included: with 0 and 2 present it returns 1. The file is not
// created here, so a second call before the open returns the same path.
QString next_data_file(const QString& folder, const QString& base_name) {
    QString prefix = folder;
    if (!prefix.endsWith(u'/') && !prefix.endsWith(u'\\')) prefix += u'/';
    prefix += base_name + u'.';
    for (Long n = 0;; ++n) {
        const QString path = prefix + QString::number(n) + QStringLiteral(".csv");
        if (!QFileInfo::exists(path)) return path;
    }
}

DataSaver::DataSaver(SavePlaces places) : places_(std::move(places)) {}

QString DataSaver::data_directory() const {
    const QString stored =
        tolz::get_setting(names::kMZorPlus, kDirectoriesSection, kDataDirectoryKey, QString());
    // The main program keeps its data folder here; before it ever ran, the
    // folder the bus monitor made sure it can write.
    return stored.isEmpty() ? places_.own_data_dir() : stored;
}

QString DataSaver::next_data_file() const {
    // The namespace must be spelled out, because inside the class the member of the same name
    // hides the free function.
    return demobuszor_bas::next_data_file(data_directory(), places_.base_name());
}

DataSaver::~DataSaver() {
    if (save_file == 0) return;
    // An exception leaving a destructor would end the program.
    try {
        tolz::close_file(save_file);
    } catch (const tolz::FileError&) {
        // Every row went to the disk as it was written.
    }
}

void DataSaver::button(const RecordTable& table, QWidget* owner) {
    // In event mode a press during saving requests a row and does not stop the saving.
    if (event_mode && saving())
        event_row_requested = true;
    else if (!saving())
        start_saving(false, table, owner);
    else
        stop_saving();
}

bool DataSaver::start_saving(bool ask, const RecordTable& table, QWidget* owner) {
    event_mode = setting_number(kEventSaveKey, QStringLiteral("0")) == 1;
    // Stored in seconds, kept in milliseconds: 2.5 becomes 2500, and rate_seconds_text() divides
    // it back.
    save_rate_ms = static_cast<Single>(setting_number(kSaveRateKey, QStringLiteral("0")) * 1000);
    tolz::save_setting(names::kMZorPlus, kSaveSettingsSection, kEventSaveKey,
                       QString::number(tolz::flag_to_bit(event_mode)));
    tolz::save_setting(names::kMZorPlus, kSaveSettingsSection, kSaveRateKey,
                       rate_seconds_text(save_rate_ms));
    // Must come before the new name is chosen: a previous file without rows is deleted here, which
    // frees its number. It also means that a cancelled dialog leaves saving stopped.
    stop_saving();

    QString path;
    if (ask) {
        QString error;
        path = tolz::file_dialog(owner, tolz::kOutput, QString(), data_directory(), QString(),
                                 error, QStringLiteral("Save data file"));
        if (path.isEmpty()) return false;
    } else {
        path = next_data_file();
    }
    // Set before the file is opened, since the header writes columns_.
    columns_ = column_names(table);
    record_keys_ = record_keys(table);
    if (!open_and_write_header(path)) return false;
    realtime_saving = !event_mode;
    show_saving();
    save_start_ms = tolz::ms_clock();
    // The first row is due in event mode too; write_row() then sets this to realtime_saving, so
    // later event rows need a request.
    row_due = true;
    return true;
}

bool DataSaver::open_and_write_header(const QString& path) {
    save_file = tolz::open_data_file(path, tolz::kOutput);
    // An empty path keeps close_current_file() from deleting a file that was already there under
    // this name.
    if (save_file == 0) {
        // Not opened: nothing of ours to delete later.
        save_file_path.clear();
        return false;
    }
    save_file_path = path;
    save_start_ms = tolz::ms_clock();
    rows_written = 0;
    tolz::write_data(save_file, event_mode ? kEventHeader : kRealTimeHeader, true);
    tolz::write_data(save_file,
                     QStringLiteral("# ") + general_date_text(QDateTime::currentDateTime()), true);
    tolz::write_data(save_file, columns_, true);
    return true;
}

void DataSaver::show_saving() {
    if (event_mode) {
        caption_ = kEventCaption;
        tool_tip_ = QStringLiteral("Event save data to file ") + save_file_path;
        return;
    }
    tool_tip_ = setting_number(kSpecifyFileNameKey, QStringLiteral("0")) != 0
                    ? QStringLiteral("Save data to specified file")
                    : QStringLiteral("Save data to file ") + save_file_path;
    tool_tip_ +=
        QStringLiteral(" at ") + rate_seconds_text(save_rate_ms) + QStringLiteral(" Sec/Sample");
    caption_ = kSavingCaption;
}

void DataSaver::close_current_file() {
    if (save_file != 0) {
        try {
            tolz::close_file(save_file);
        } catch (const tolz::FileError& e) {
            // Every row went to the disk as it was written.
            tolz::debug_trace(QStringLiteral("BUSMON DATA FILE CLOSE ") + save_file_path +
                                  QStringLiteral(": ") + e.description,
                              false);
        }
        // Cleared even after a failed close, so the number is not used again.
        save_file = 0;
    }
    if (!save_file_path.isEmpty() && rows_written == 0 && QFileInfo::exists(save_file_path)) {
        try {
            tolz::delete_file(save_file_path);
        } catch (const tolz::FileError&) {
            // A file without rows that stays behind loses nothing.
        }
    }
}

void DataSaver::stop_saving() {
    row_due = false;
    realtime_saving = false;
    next_file_due_ = false;
    close_current_file();
    caption_ = kStoppedCaption;
}

// Saving stays on while the file is closed. The new file takes the next free name in the data
// folder, even if the first one was picked in the dialog.
void DataSaver::records_rebuilt(const RecordTable& table) {
    if (!saving() || record_keys(table) == record_keys_) return;
    close_current_file();
    columns_ = column_names(table);
    record_keys_ = record_keys(table);
    next_file_due_ = true;
}

std::optional<double> DataSaver::row_start_ms() {
    if (!row_due && !event_row_requested) return std::nullopt;
    if (save_file == 0) {
        if (!next_file_due_) return std::nullopt;
        // Cleared before the attempt, so a failed open is not repeated every cycle; saving stops
        // instead.
        next_file_due_ = false;
        if (!open_and_write_header(next_data_file())) {
            stop_saving();
            return std::nullopt;
        }
        show_saving();
    }
    return save_start_ms;
}

void DataSaver::write_row(const QString& row) {
    if (save_file == 0) return;
    tolz::write_data(save_file, row, true);
    row_due = realtime_saving;
    ++rows_written;
    event_row_requested = false;
}

} // namespace demobuszor_bas

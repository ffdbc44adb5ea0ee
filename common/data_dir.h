#pragma once
// Where and how a program saves its sample data: the data directory, the
// base name of the data files, the save rate and three options, kept under
// the program's settings application (named once with dtdr_init), and the
// "Save Options" dialog that edits them.
#include "common/types.h"

#include <QString>
#include <functional>

namespace data_dir {

// Names the settings application ("MZorPlus", "Demobus") and makes sure that
// a writable data directory exists, asking the user while there is none. A
// user who gives up can end the program there.
void dtdr_init(const QString& regkey);
// Ends the program after a message when dtdr_init has not run.
void dtdr_check_init();

// The application name given to dtdr_init ("" before).
QString dtdr_regkey();

// The stored data directory when writable, else the first writable fallback
// folder with "VRK-<application>-Data" (not stored); "" when none qualifies.
QString dtdr_data_dir();
QString dtdr_basename();
Single dtdr_save_rate();
bool dtdr_event_save();
bool dtdr_logic_io_save();
bool dtdr_specify_file_name();

// Writes all six values; an empty basename becomes the application name, in
// the caller's variable too.
void dtdr_save_options(const QString& dir, const QString& save_rate, bool event_save,
                       bool specify_file_name, bool logic_io_save, QString& basename);

// Stores the visibility of the dialog's options and shows it modally; the
// fifth value is not used.
void dtdr_options_dialog(bool show_event_save, bool show_save_rate, bool show_specify,
                         bool show_logic_io, bool fifth);

bool dtdr_show_event_save();
bool dtdr_show_save_rate();
bool dtdr_show_specify();
bool dtdr_show_logic_io();

// The folder dtdr_init tested last.
QString dtdr_last_tested_dir();

// Tests only: replaces the choice of a writable folder (preferred, sub-folder
// -> folder) that dtdr_data_dir makes; an empty function restores it.
using WritableDirFn = std::function<QString(const QString& preferred, const QString& sub_folder)>;
WritableDirFn set_writable_dir_for_tests(WritableDirFn fn);

} // namespace data_dir

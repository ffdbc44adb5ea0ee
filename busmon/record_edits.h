#pragma once
// What the limits dialogs do with one record beyond its graph settings: the
// multiplier of an efficiency record, asked in the prompter's input box, and
// the hand-off of a channel's instrument to the main program, which frees
// the serial port, makes that instrument's letter the shared communication
// ID, runs the main program until it ends and takes the port back. No
// widgets: the owner only parents the file dialog.
#include "busmon/record_table.h"

#include <QString>

class QWidget;

namespace demobuszor_bas {

// The argument the main program is started with.
inline const QString kNoLogoArgument = QStringLiteral("-nologo");

// The path the hand-off tries first on a fresh installation: the main
// program vrk-mzorplus installed beside this program.
QString default_main_program();

// Asks for the multiplier of an efficiency record named X/Y until the
// answer is a number or empty; a number becomes the record's multiplier (in
// memory only), an empty answer or Cancel leaves it.
void ask_multiplier(ChannelRecord& record);

// Lends the instrument of record `index` (a channel record) to the main
// program and waits until it ends. A program that cannot be started is
// asked for with a file dialog; a new path is stored and tried at once.
// The port is opened again in any case.
void edit_in_main_program(QWidget* owner, const RecordTable& table, int index);

} // namespace demobuszor_bas

#pragma once
// The data logger's pieces that need no window: what it asks the instrument
// to stream, where the capture file goes and what it is called, and the
// settings it keeps between runs.
#include "common/types.h"

#include <QString>

namespace savedata {

// What the stream carries, as the three check boxes say.
struct StreamChoices {
    bool time_stamp = false;
    bool channel1 = false;
    bool channel2 = false;
    // Fields in each line: one per choice.
    int field_count() const { return int(time_stamp) + int(channel1) + int(channel2); }
};

// The argument text of the stream set-up ("ZZ" + it): a message that is not
// empty, filtered to the command alphabet (so it can never carry a line
// end), overrides the boxes; otherwise the time letter ("Y" with the time
// stamp, else "X") and "C0" for both channels, "C1" or "C2" for one, or ""
// for none.
QString stream_args(const QString& message, const StreamChoices& choices);

// base followed by the first free sample-file number, at least four digits.
// A number is taken while any entry of the folder starts with base and the
// number ("sda0003.dat", "sda0003x.dat", "sda0003.txt"). Found by doubling
// and bisection, it ends the run of taken numbers that starts at 1; with gaps
// in the run it is still free, but need not be above every taken number.
QString next_free_number(const QString& base);

// The capture file in the folder: "sda", the next free number, an "x" for
// as long as that name is taken, ".dat". The folder is joined with "/"; an
// empty folder gives a name in the working folder.
QString capture_file_path(const QString& directory);

// The data folder: the first writable of the "Data Directory" setting
// (MZorPlus / "Directories", the program's folder by default), the first
// writable standard fallback folder and the program's folder, stored back
// into that setting; "" when none is writable (nothing stored then).
QString logger_data_dir();

// The settings MZorPlus / "Savedata" of the last run.
struct SavedChoices {
    StreamChoices choices;
    QString message;
};
// A missing key reads as "0" or ""; a box is ticked when the value's
// integer is not zero.
SavedChoices read_saved_choices();
void write_saved_choices(const SavedChoices& saved);

} // namespace savedata

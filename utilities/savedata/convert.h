#pragma once
// The conversion of a capture file into engineering units: it reads one
// file and writes another, and shows nothing but the file layer's prompt of
// a failed write; the logger's window queries the full scales before and
// reports the outcome after.
//
// Capture file: lines (CR, LF or CR LF) of one to three comma-separated hex
// fields, each a signed 32-bit number: the tick counter (7812.5 ticks a
// second) when the time stamp is chosen, then the raw count of channel 1 and
// of channel 2 as far as they are chosen.
//
// Converted file: one line per good input line, ended by CR LF, its fields
// separated by ",": the time in seconds ("0.0000", ticks / 7812.5), then
// each chosen channel's value, raw count x scale rounded to single precision,
// in the standard text form of a Single (up to 7 significant digits, an
// exponent form such as "1E-05" for very small and very large magnitudes).
// Numbers always use "." as the decimal separator, so that the file reads
// the same everywhere.
//
// A line is bad, counted and left out, when its field count is not the
// number of choices or when a field is not hex text of a 32-bit number (an
// empty field included); the conversion goes on with the next line.
#include "common/types.h"
#include "utilities/savedata/savedata.h"

#include <QString>

namespace savedata {

// Raw count of a full-scale value.
inline constexpr double kFullScaleCount = 6.5536e8;
// The scale of a channel with this full scale: full scale / 655,360,000,
// in single precision.
Single channel_scale(double full_scale);

// The capture path with its last three characters replaced by "txt".
QString converted_path_for(const QString& capture_path);

struct ConversionResult {
    QString converted_path;
    Long samples = 0;   // lines written
    Long bad_lines = 0; // lines left out
    // "" on success; otherwise what failed: the converted file is left as
    // it was when it could not be opened, and removed when the capture
    // could not be read to its end (half a conversion is of no use).
    QString error;
};

// One line of the capture file (without its line end) appended to `out` as
// its converted line with CR LF; false, and `out` unchanged, for a bad line.
bool convert_line(const char* begin, const char* end, const StreamChoices& choices, Single scale1,
                  Single scale2, QByteArray& out);

ConversionResult convert_stream_file(const QString& capture_path, const StreamChoices& choices,
                                     Single scale1, Single scale2);

// The texts of the converted file: seconds of a tick count, and a value.
QString seconds_text(Long ticks);
QString value_text(Single value);

// The logger's boxes after a conversion: the count of bad lines, and where
// the data is (every "\" of the path shown as "/").
QString bad_lines_text(Long bad_lines);
QString data_location_text(const QString& converted_path, Long samples);

} // namespace savedata

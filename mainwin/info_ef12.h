#pragma once
// The "Technical Information" report (F12): every parameter of the three
// channels, the two analog outputs and the system settings, read afresh from
// the instrument and laid out as a fixed-pitch text of three columns.
//
// The layout is a pure function of the replies: build_report asks a reply
// source for each command in turn (what it asks next may depend on what it
// got, such as a channel's type), so a test lays out a report from a table of
// fixed replies. Every command carries its channel or output digit, so the
// command layer's current channel is left as it is.
//
// A cell is 42 characters: the label right-aligned in 20 (cut to 20), ":",
// and a value piece left-aligned in 21. A value longer than 16 characters
// goes on over the following lines, four blanks and 12 characters a line,
// under the same label. A reply that is empty (skipped) or that is not the
// number a line reads shows as it came, and the report goes on.
#include "common/types.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace info_ef12 {

// The reply to a query command ("" when it got none).
using ReplySource = std::function<QString(const QString& command)>;

// The 60-line grid of one report, filled column by column from line 0 down.
class ReportGrid {
public:
    static constexpr int kLines = 60;
    static constexpr int kCellWidth = 42;
    // Lines below this one are always part of the report; the analog output
    // and system sections start after it.
    static constexpr int kChannelLines = 30;

    explicit ReportGrid(ReplySource ask);

    // Appends a blank cell and moves to the next line.
    void add_blank_cell();
    // Appends the value under the label ("" gives no label part); hex_digits
    // 2, 4 or 8 show a whole-number value as "0x" and that many hex digits.
    // Returns the value unchanged.
    QString add_info_field(const QString& label, const QString& value, Integer hex_digits);
    // Queries the code with the digit inserted after its first two
    // characters (none when digit is 0: "GNA" and 1 give "GN1A") and adds the
    // reply under label + ":" + command. Returns the reply.
    QString add_info_query(const QString& label, const QString& code, Integer digit);
    // Queries the command and shows the reply as a 16-bit hex number under
    // label + ":" + command.
    QString add_info_hex_query(const QString& label, const QString& command, Integer hex_digits);
    // Text appended to the current line as it is, without a cell; then the
    // next line.
    void add_plain_line(const QString& text);
    // Moves to the next line without adding anything.
    void skip_line();

    // Starts column 0, 1 or 2 at line 0.
    void start_column(int column);
    // Pads the column with blank cells up to the line given (or to the end
    // of the grid, which grows past 60 lines for a column that needs more).
    void pad_to(int line);
    void pad_to_end();

    int current_line() const { return line_; }
    QString ask(const QString& command) const { return ask_ ? ask_(command) : QString(); }
    // Lines 0 to 29 with CR LF each, then every later line that holds a ":".
    QString text() const;
    const QStringList& lines() const { return lines_; }

private:
    QString& line_at(int index);
    void append_cell(const QString& cell);

    ReplySource ask_;
    QStringList lines_;
    int line_ = 0;
    int column_ = 0;
};

// The whole report, from the replies of the source.
QString build_report(const ReplySource& ask);

// The report from the instrument: every query through the command layer with
// a time-out of 0.2 s (the link's tries and failure prompt; Skip gives "").
QString technical_info_text();

} // namespace info_ef12

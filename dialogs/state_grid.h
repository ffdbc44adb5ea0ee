#pragma once
// The grids of small state buttons of the logic I/O and pattern dialogs: in a
// frame, one row per word with its name at the left and one button per bit of
// the logic I/O word, in column groups (logic outputs, internal matrix, logic
// inputs) with a heading over each group and the column numbers under the
// last shown row.
//
// A button's caption is its state, one character, and its colour follows it
// (iobtnsiz::cycle_caption): "1" red, "0" green, "-" the button face. A row
// reads and writes as the string of its captions, bit 0 first, which the
// words library turns into words. A click steps the button through the
// grid's cycle text at once and then tells the dialog which row changed; the
// dialog's loaded flag keeps clicks out while it fills the grid.
//
// A row whose word could not be read (the user skipped the failed read) is
// disabled for good: its buttons stand for a word the instrument does not
// hold, so a click there is never taken and the row is never written.
//
// Buttons are made once, row by row (the tab order runs so), named
// <button>_<row x columns + column>; labels <label>_<row>, headings
// <heading>_<group>, column numbers <number>_<column>.
#include "dialogs/dialog_kit.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace dialogs {

class StateGrid {
public:
    struct Names {
        QString button, label, heading, number;
    };
    struct Group {
        int columns;
        QString heading;
        // The heading's offset from the group's first column, in twips.
        double heading_shift = 0;
    };
    // The top of row r below the first row, in twips.
    using RowOffset = std::function<double(int row)>;

    StateGrid(InstrumentDialog* dialog, QGroupBox* frame, const Names& names,
              const QStringList& row_names, const std::vector<Group>& groups,
              const QString& cycle_text);

    QGroupBox* frame() const { return frame_; }
    int rows() const { return static_cast<int>(labels.size()); }
    int columns() const { return columns_; }
    QPushButton* button(int row, int column) const;

    // The captions of a row, bit 0 first; setting them colours the buttons.
    QString captions(int row) const;
    void set_captions(int row, const QString& captions);

    // Called after a click has stepped a button of the row.
    std::function<void(int row)> on_stepped;

    // The room the row names need.
    double widest_label() const;
    // Places everything in the frame, the names label_width wide, and sizes
    // the frame to its contents. Rows at and beyond shown_rows are hidden.
    void lay_out(double label_width, const RowOffset& offset, int shown_rows);
    // Editing on or off for the whole grid; rows not read stay disabled.
    void set_enabled(bool on);
    // Whether the row's word was read.
    void set_row_read(int row, bool read);
    bool row_read(int row) const;

    std::vector<QLabel*> labels;
    std::vector<QPushButton*> buttons;
    std::vector<QLabel*> headings;
    std::vector<QLabel*> numbers;

private:
    double column_left(int column) const;
    void enable_row(int row);

    InstrumentDialog* dialog_;
    QGroupBox* frame_;
    std::vector<Group> groups_;
    int columns_ = 0;
    QString cycle_;
    double buttons_left_ = 0;
    bool enabled_ = true;
    std::vector<bool> read_;
};

} // namespace dialogs

#pragma once
// Pieces both sheet windows are built of: white pages, labels placed in
// twips, and the thin black divider lines.
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace printsheet::page {

// White background and black text, also when the desktop's colours differ:
// the page prints as it is shown.
void make_white(QWidget* w);
// A label with its object name, size in twips and text alignment (always
// centred vertically).
QLabel* label(QWidget* parent, const QString& name, int width, int height,
              Qt::Alignment horizontal);
// A label at a fixed place in twips.
QLabel* label_at(QWidget* parent, const QString& name, int left, int top, int width, int height,
                 Qt::Alignment horizontal);
// A black line of the given pixel thickness.
QWidget* line(QWidget* parent, const QString& name);
inline constexpr int kLinePixels = 2;
// Vertical from top to bottom (twips) at left, or horizontal from left to
// right at top.
void place_vertical(QWidget* line, double left, double top, double bottom);
void place_horizontal(QWidget* line, double left, double right, double top);
// Where a text too long for its label even in the smallest font loses what
// does not fit: a path its middle, a value its end (marked by "..."), so
// that a value's sign and leading digits always show as they are.
enum class Cut { Middle, End };
// Sets a label's text in its font at `points`, smaller down to `min_points`
// where the text needs it to fit on one line; a text too long even then is
// cut as `cut` says.
void set_fitting_text(QLabel* l, const QString& text, double points, double min_points,
                      Cut cut = Cut::Middle);
// The file name's font size on both sheets, and how far it may shrink.
inline constexpr double kFilenamePoints = 12, kSmallestFilenamePoints = 7;
// The same for the value cells, whose texts come from the file.
inline constexpr double kCellPoints = 8.25, kSmallestCellPoints = 6;
// The fonts of the sheets.
void set_sans(QWidget* w, double points, bool bold, bool underline);
void set_mono(QWidget* w);

} // namespace printsheet::page

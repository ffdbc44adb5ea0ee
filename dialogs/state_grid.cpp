/*
 * Builds every heading, number, label and button of the grid once, as children of the frame, and
 * afterwards only moves, hides, recaptions or enables them. The public vectors, filled in the
 * constructor, are the grid's storage: rows() is the count of labels, and a button is found by its
 * place in one flat vector. Whether a button can be used comes from two remembered facts, the
 * grid-wide switch and the per-row read flag, which enable_row joins. Column positions hold only
 * after lay_out has run, as it sets the left edge they start from.
 */
#include "dialogs/state_grid.h"

#include "common/iobtnsiz.h"
#include "common/layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace dialogs {
namespace {

// Design sizes in twips.
constexpr double kButtonSize = 240;
constexpr double kGroupSpace = 120;
constexpr double kLabelHeight = 240;
// Below the frame's caption: the headings, then the first row.
constexpr double kHeadingTop = 240;
constexpr double kFirstRowTop = kHeadingTop + kLabelHeight;

// The buttons of a grid all look alike, flat with a thin border, whatever
// the style: the coloured states carry the same sheet with their colour
// (layout::set_back_color), the plain state takes this one from the frame.
const char kPlainButtons[] =
    "QPushButton { background-color: palette(button); color: palette(button-text);"
    " border: 1px solid #404040; border-radius: 3px; padding: 0px 1px; }"
    " QPushButton:pressed { background-color: palette(mid); }"
    " QPushButton:focus { border: 2px solid #000000; }"
    " QPushButton:disabled { color: #787878; }";

} // namespace

StateGrid::StateGrid(InstrumentDialog* dialog, QGroupBox* frame, const Names& names,
                     const QStringList& row_names, const std::vector<Group>& groups,
                     const QString& cycle_text)
    : dialog_(dialog), frame_(frame), groups_(groups), cycle_(cycle_text) {
    // Summed before any button is made, because button names and indices are built from the full
    // column count.
    for (const Group& g : groups_)
        columns_ += g.columns;

    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
        auto* h = make_control<QLabel>(frame_, names.heading + QStringLiteral("_%1").arg(g), 0,
                                       kLabelHeight);
        h->setText(groups_[g].heading);
        headings.push_back(h);
    }
    for (const Group& g : groups_)
        for (int c = 0; c < g.columns; ++c) {
            // The index runs on across groups while the shown number restarts at 1: with groups of
            // 4 and 3 columns, the label named _4 shows "1".
            const int i = static_cast<int>(numbers.size());
            auto* n = make_control<QLabel>(frame_, names.number + QStringLiteral("_%1").arg(i),
                                           kButtonSize, kLabelHeight);
            n->setText(QString::number(c + 1));
            n->setAlignment(Qt::AlignCenter);
            numbers.push_back(n);
        }
    for (int r = 0; r < row_names.size(); ++r) {
        auto* l = make_control<QLabel>(frame_, names.label + QStringLiteral("_%1").arg(r), 0,
                                       kButtonSize);
        l->setText(row_names[r]);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels.push_back(l);
        for (int c = 0; c < columns_; ++c) {
            auto* b = make_control<QPushButton>(
                frame_, names.button + QStringLiteral("_%1").arg(r * columns_ + c), kButtonSize,
                kButtonSize);
            // Keeps the Enter key in a dialog from clicking a grid button.
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::StrongFocus);
            iobtnsiz::cycle_caption(b, QStringLiteral("-"));
            // The handler captures this and reads the members at click time, so on_stepped may be
            // assigned after construction, but the grid must stay at its address as long as its
            // buttons can be clicked.
            QObject::connect(b, &QPushButton::clicked, dialog_,
                             dialog_->when_loaded([this, b, r](bool) {
                                 if (!read_[static_cast<size_t>(r)]) return;
                                 iobtnsiz::cycle_caption(b, cycle_);
                                 // Shown before the exchange that may follow.
                                 b->repaint();
                                 // Calling an empty std::function throws, so a grid without a
                                 // listener just steps its caption.
                                 if (on_stepped) on_stepped(r);
                             }));
            buttons.push_back(b);
        }
    }
    // Every row counts as read until set_row_read says otherwise.
    read_.assign(labels.size(), true);
    for (size_t i = 1; i < buttons.size(); ++i)
        QWidget::setTabOrder(buttons[i - 1], buttons[i]);
    // A style sheet on a frame gives its children the application's font
    // unless they carry the form's own.
    for (QWidget* w : frame_->findChildren<QWidget*>())
        layout::copy_font(w, dialog_);
    // Set after the loop above, so that the children already carry the form's font when the sheet
    // takes hold.
    frame_->setStyleSheet(QString::fromLatin1(kPlainButtons));
}

QPushButton* StateGrid::button(int row, int column) const {
    // Only this accessor checks its range. The methods below use the result without a null test,
    // so the rows given to them must lie in 0 to rows() - 1.
    if (row < 0 || row >= rows() || column < 0 || column >= columns_) return nullptr;
    // With 16 columns, row 2 column 3 is button 2 * 16 + 3 = 35.
    return buttons[static_cast<size_t>(row * columns_ + column)];
}

QString StateGrid::captions(int row) const {
    QString s;
    for (int c = 0; c < columns_; ++c)
        s += button(row, c)->text();
    return s;
}

void StateGrid::set_captions(int row, const QString& captions) {
    // Characters beyond the last column are ignored, and past the end of a short text mid gives an
    // empty string.
    for (int c = 0; c < columns_; ++c)
        iobtnsiz::cycle_caption(button(row, c), captions.mid(c, 1));
}

double StateGrid::widest_label() const {
    double w = 0;
    for (const QLabel* l : labels)
        w = std::max(w, layout::text_width_of(dialog_, l->text()));
    return w;
}

// Walks the groups, adding each one's width and the space after it, until the column falls inside
// one. With groups of 4 and 3 columns, column 5 passes the first group (4 * 240 + 120 = 1080) and
// lies one button into the second, at buttons_left_ + 1320.
double StateGrid::column_left(int column) const {
    double x = buttons_left_;
    int first = 0;
    for (const Group& g : groups_) {
        if (column < first + g.columns) return x + (column - first) * kButtonSize;
        x += g.columns * kButtonSize + kGroupSpace;
        first += g.columns;
    }
    return x;
}

void StateGrid::lay_out(double label_width, const RowOffset& offset, int shown_rows) {
    const double gap = layout::layout_gap();
    const double label_left = 2 * gap;
    // Must be set before the first column_left call below, which starts from it.
    buttons_left_ = label_left + label_width + gap;
    double right = 0;
    int first = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        QLabel* h = headings[g];
        layout::set_width(h, layout::text_width_of(dialog_, h->text()) + gap);
        layout::set_top(h, kHeadingTop);
        layout::set_left(h, column_left(first) + groups_[g].heading_shift);
        // A heading can reach further right than the last button, so the frame's width follows
        // whichever ends later.
        right = std::max(right, layout::left(h) + layout::width(h));
        first += groups_[g].columns;
    }
    // Ends as the bottom of the last shown row, or stays at the first row's top when none is
    // shown. With two shown rows at offsets 0 and 240 it becomes 480 + 240 + 240 = 960, where the
    // column numbers go.
    double below = kFirstRowTop;
    for (int r = 0; r < rows(); ++r) {
        const bool shown = r < shown_rows;
        // Hidden rows are placed too, so offset must give an answer for every row, not just the
        // shown ones.
        const double top = kFirstRowTop + offset(r);
        QLabel* l = labels[r];
        layout::set_width(l, label_width);
        layout::set_top(l, top);
        layout::set_left(l, label_left);
        l->setVisible(shown);
        for (int c = 0; c < columns_; ++c) {
            QPushButton* b = button(r, c);
            layout::set_top(b, top);
            layout::set_left(b, column_left(c));
            b->setVisible(shown);
        }
        if (shown) below = top + kButtonSize;
    }
    for (int c = 0; c < columns_; ++c) {
        layout::set_top(numbers[c], below);
        layout::set_left(numbers[c], column_left(c));
    }
    right = std::max(right, column_left(columns_ - 1) + kButtonSize);
    layout::set_width(frame_, right + 2 * gap);
    layout::set_height(frame_, below + kLabelHeight + gap);
}

void StateGrid::enable_row(int row) {
    const bool on = enabled_ && read_[static_cast<size_t>(row)];
    for (int c = 0; c < columns_; ++c)
        button(row, c)->setEnabled(on);
}

void StateGrid::set_enabled(bool on) {
    // Remembered, so that a later set_row_read(row, true) does not enable a row while the whole
    // grid is off.
    enabled_ = on;
    for (int r = 0; r < rows(); ++r)
        enable_row(r);
}

void StateGrid::set_row_read(int row, bool read) {
    // Stored first, since enable_row reads the flag.
    read_[static_cast<size_t>(row)] = read;
    enable_row(row);
}

bool StateGrid::row_read(int row) const {
    return read_[static_cast<size_t>(row)];
}

} // namespace dialogs

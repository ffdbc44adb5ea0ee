/*
 * Shows the logic I/O settings of the current file as rows of bit strings in a modal dialog, and
 * prints that dialog when the state asks for it. The constructor creates the fixed channel rows;
 * form_load adds the pattern rows, whose number comes from printsheet::state(), reads the file,
 * fills the labels and starts a timer. The tick either leaves the dialog open for the user or
 * prints it and closes it. form_load must run once per dialog, before exec().
 */
#include "printsheet/frm_printzorplus_io.h"

#include "common/layout.h"
#include "common/names.h"
#include "platform/printing.h"
#include "platform/prompter.h"
#include "platform/twips.h"
#include "printsheet/printzorplus.h"
#include "printsheet/sheet_page.h"

#include <QLabel>
#include <QTimer>

namespace {

namespace tw = platform::twips;
using printsheet::page::label_at;

// The sheet's geometry in twips.
constexpr int kRow = 225;       // row pitch: the design height of one row label
constexpr int kFirstRow = 1080; // the first row of the blocks and of the patterns
// Sets the distance between channels: block_top gives 1080, 3780 and 6480 for channels 1 to 3.
// Action and event rows both have to fit into it.
constexpr int kBlockRows = 12;  // rows a channel's block takes
constexpr int kFormWidth = 10950;
constexpr int kDivider = 6960;
// The headings end where the rows begin.
constexpr int kHeadingTop = 660, kHeadingHeight = kFirstRow - kHeadingTop;
constexpr int kFileLeft = 120, kFileTop = 120, kFileWidth = 10695, kFileHeight = 435;
constexpr int kInputsWidth = 555, kBitsWidth = 735;
// Action rows: title, inputs, outputs, matrix. The right-aligned titles end
// one gap before their first cell and reach as far left as the longest needs
// ("Clear Latched Limits ", "NOT High Limit ").
constexpr int kIaTitleLeft = 0, kIaTitleWidth = 1575;
// Each column starts 45 twips after the one before it ends: the titles end at 1575, the inputs at
// 1620 + 555 = 2175, the outputs at 2220 + 735 = 2955. A changed width therefore moves every
// column to its right, the event and pattern columns included.
constexpr int kIaCells[3] = {1620, 2220, 3000};
// Event rows: title, outputs, matrix.
constexpr int kOeTitleLeft = 3780, kOeTitleWidth = 1395;
constexpr int kOeCells[2] = {5220, 6000};
// Pattern rows: title, inputs, outputs, matrix.
constexpr int kSpTitleLeft = 7080, kSpTitleWidth = 1515;
constexpr int kSpCells[3] = {8640, 9240, 10020};
// Widths for the columns of the action and pattern rows, in the order of kIaCells and kSpCells.
// Event rows have no inputs column and use kBitsWidth throughout.
constexpr int kCellWidths[3] = {kInputsWidth, kBitsWidth, kBitsWidth};
constexpr int kTimerMs = 100;

int block_top(int channel) {
    return kFirstRow + (channel - 1) * kBlockRows * kRow;
}

// The client area ends half a row below channel 3's "Reset Counter" row.
constexpr int kFormHeight =
    kFirstRow + (2 * kBlockRows + printsheet::kActionRows - 1) * kRow + kRow + kRow / 2;

QString indexed(const char* name, int i) {
    return QString::fromLatin1(name) + u'_' + QString::number(i);
}

// Fixed-pitch type keeps the digits of the bit strings under each other from row to row.
QLabel* cell(QWidget* parent, const char* name, int i, int left, int top, int width) {
    QLabel* l = label_at(parent, indexed(name, i), left, top, width, kRow, Qt::AlignHCenter);
    printsheet::page::set_mono(l);
    return l;
}

QLabel* title(QWidget* parent, const char* name, int i, int left, int top, int width) {
    return label_at(parent, indexed(name, i), left, top, width, kRow, Qt::AlignRight);
}

} // namespace

frm_printzorplus_io::frm_printzorplus_io(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frm_printzorplus_io"));
    setWindowTitle(QStringLiteral(" I/O "));
    setModal(true);
    printsheet::page::set_sans(this, 8.25, false, false);
    printsheet::page::make_white(this);

    lb_filename = label_at(this, QStringLiteral("lb_filename"), kFileLeft, kFileTop, kFileWidth,
                           kFileHeight, Qt::AlignHCenter);
    printsheet::page::set_sans(lb_filename, printsheet::page::kFilenamePoints, true, false);

    const struct {
        int left, width;
        const char* text;
    } headings[8] = {
        {kIaCells[0], kInputsWidth, "Logic Inputs"},  {kIaCells[1], kBitsWidth, "Logic Outputs"},
        {kIaCells[2], kBitsWidth, "Internal Matrix"}, {kOeCells[0], kBitsWidth, "Logic Outputs"},
        {kOeCells[1], kBitsWidth, "Internal Matrix"}, {kSpCells[0], kInputsWidth, "Logic Inputs"},
        {kSpCells[1], kBitsWidth, "Logic Outputs"},   {kSpCells[2], kBitsWidth, "Internal Matrix"},
    };
    // The narrow columns break the two-word headings into two lines, which is what the height of
    // 1080 - 660 = 420 twips is for.
    for (int i = 0; i < 8; ++i) {
        QLabel* h = label_at(this, indexed("lb_title", i), headings[i].left, kHeadingTop,
                             headings[i].width, kHeadingHeight, Qt::AlignHCenter);
        h->setWordWrap(true);
        h->setText(QString::fromLatin1(headings[i].text));
        lb_title.push_back(h);
    }

    for (int i = 0; i < 3; ++i)
        ln_line.push_back(printsheet::page::line(this, indexed("ln_line", i)));
    printsheet::page::place_vertical(ln_line[0], kDivider, kFirstRow, kFormHeight);
    // Half a row above the block, in the blank space between two channels: 3780 - 112 = 3668 for
    // channel 2. The line stops at the vertical divider, as the patterns to its right do not
    // belong to a channel.
    for (int c = 2; c <= 3; ++c)
        printsheet::page::place_horizontal(ln_line[static_cast<size_t>(c - 1)], 0, kDivider,
                                           block_top(c) - kRow / 2);

    for (int c = 1; c <= printsheet::kIoChannels; ++c) {
        for (int a = 0; a < printsheet::kActionRows; ++a) {
            // Rows count on through the channels, and a row's cells lie at 3 * r + k, the order
            // render_sheet expects. Events do the same with two cells a row.
            const int r = (c - 1) * printsheet::kActionRows + a;
            const int top = block_top(c) + a * kRow;
            lb_ia_title.push_back(title(this, "lb_ia_title", r, kIaTitleLeft, top, kIaTitleWidth));
            for (int k = 0; k < 3; ++k)
                lb_ia_value.push_back(
                    cell(this, "lb_ia_value", 3 * r + k, kIaCells[k], top, kCellWidths[k]));
        }
        for (int e = 0; e < printsheet::kEventRows; ++e) {
            const int r = (c - 1) * printsheet::kEventRows + e;
            const int top = block_top(c) + e * kRow;
            lb_oe_title.push_back(title(this, "lb_oe_title", r, kOeTitleLeft, top, kOeTitleWidth));
            for (int k = 0; k < 2; ++k)
                lb_oe_value.push_back(
                    cell(this, "lb_oe_value", 2 * r + k, kOeCells[k], top, kBitsWidth));
        }
    }

    tmr_io = new QTimer(this);
    tmr_io->setObjectName(QStringLiteral("tmr_io"));
    // A single tick is enough: it only decides whether this showing is a print run.
    tmr_io->setSingleShot(true);
    tmr_io->setInterval(kTimerMs);
    connect(tmr_io, &QTimer::timeout, this, &frm_printzorplus_io::tmr_io_Timer);

    tw::resize_window(this, QSize(tw::to_pixels_x(kFormWidth), tw::to_pixels_y(kFormHeight)));
    tw::set_fixed_border(this);
}

frm_printzorplus_io::~frm_printzorplus_io() = default;

int frm_printzorplus_io::row_top(int row) {
    return kFirstRow + row * kRow;
}

// Appends to the label vectors, so a second call would double the rows. It has to run before the
// dialog is shown, because Qt does not show children added to a visible parent by itself. With n =
// 0 no row is made.
void frm_printzorplus_io::build_rows(int n) {
    for (int p = 0; p < n; ++p) {
        const int top = row_top(p);
        lb_sp_title.push_back(title(this, "lb_sp_title", p, kSpTitleLeft, top, kSpTitleWidth));
        for (int k = 0; k < 3; ++k)
            lb_sp_value.push_back(
                cell(this, "lb_sp_value", 3 * p + k, kSpCells[k], top, kCellWidths[k]));
    }
    // One blank row, then the OUT and NOT OUT rows of each pattern.
    for (int j = 0; j < 2 * n; ++j) {
        // With 8 patterns, rows 0 to 7 are the patterns, row 8 stays blank and rows 9 to 24 hold
        // the two output rows of each.
        const int top = row_top(n + 1 + j);
        lb_spo_title.push_back(title(this, "lb_spo_title", j, kSpTitleLeft, top, kSpTitleWidth));
        for (int k = 0; k < 2; ++k)
            lb_spo_value.push_back(
                cell(this, "lb_spo_value", 2 * j + k, kSpCells[k + 1], top, kBitsWidth));
    }
}

void frm_printzorplus_io::form_load() {
    const auto& st = printsheet::state();
    build_rows(st.pattern_count);
    printsheet::page::set_fitting_text(lb_filename, st.config_file_name,
                                       printsheet::page::kFilenamePoints,
                                       printsheet::page::kSmallestFilenamePoints);
    // The blank sheet stays when there is no file name or the file cannot be read. Rows and sheet
    // are made from the same pattern count, because render_sheet takes a text for each label
    // without checking that there is one.
    sheet_ = printsheet::blank_io_sheet(st.pattern_count);
    if (!st.config_file_name.isEmpty()) {
        if (const auto lines = printsheet::read_configuration_lines(st.config_file_name))
            sheet_ = printsheet::parse_io_sheet(*lines, st.pattern_count);
    }
    render_sheet();
    // Centred on the screen.
    move(tw::to_pixels_x((tw::screen_width() - kFormWidth) / 2),
         tw::to_pixels_y((tw::screen_height() - kFormHeight) / 2));
    // Started last, so that the tick finds the sheet filled and in its final place.
    tmr_io->start();
}

void frm_printzorplus_io::render_sheet() {
    const printsheet::IoSheet& s = sheet_;
    // Runs over the labels, not the texts, so a sheet needs at least as many texts as there are
    // labels.
    auto fill = [](const std::vector<QLabel*>& labels, const auto& texts) {
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(texts[i]);
    };
    fill(lb_ia_title, s.ia_title);
    fill(lb_ia_value, s.ia_value);
    fill(lb_oe_title, s.oe_title);
    fill(lb_oe_value, s.oe_value);
    fill(lb_sp_title, s.sp_title);
    fill(lb_sp_value, s.sp_value);
    fill(lb_spo_title, s.spo_title);
    fill(lb_spo_value, s.spo_value);
    // One flag hides a whole row, title and cells together; the rows below keep their places.
    // Pattern rows have no such flag and stay visible.
    for (size_t r = 0; r < lb_ia_title.size(); ++r) {
        lb_ia_title[r]->setVisible(s.ia_shown[r]);
        for (size_t k = 0; k < 3; ++k)
            lb_ia_value[3 * r + k]->setVisible(s.ia_shown[r]);
    }
    for (size_t r = 0; r < lb_oe_title.size(); ++r) {
        lb_oe_title[r]->setVisible(s.oe_shown[r]);
        for (size_t k = 0; k < 2; ++k)
            lb_oe_value[2 * r + k]->setVisible(s.oe_shown[r]);
    }
}

void frm_printzorplus_io::tmr_io_Timer() {
    tmr_io->stop();
    // Opened from the menu, the dialog stays until the user closes it. In a print run it closes
    // itself through accept(), which ends exec() and lets print_configuration go on.
    if (!printsheet::state().print_io_sheet) return;
    print_self();
    accept();
}

void frm_printzorplus_io::print_self() {
    // The page joins the job of the configuration sheet. That job belongs to print_configuration,
    // which also finishes it and reports an error, so neither is done here.
    if (platform::printing::Job* job = printsheet::state().print_job) {
        job->print_page(this);
        return;
    }
    platform::printing::Job own(QStringLiteral("Zor+ logic I/O ") +
                                printsheet::state().config_file_name);
    if (own.print_page(this) && own.finish()) return;
    platform::prompter().message_box({own.error() + names::kCrLf + names::kCrLf +
                                          QStringLiteral("The logic I/O sheet was not printed."),
                                      QString(), platform::MsgButtons::Ok,
                                      platform::MsgIcon::Warning});
}

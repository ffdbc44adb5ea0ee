#include "printsheet/frm_printzorplus_init.h"

#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_time.h"
#include "platform/env.h"
#include "platform/printing.h"
#include "platform/prompter.h"
#include "platform/twips.h"
#include "printsheet/frm_printzorplus_io.h"
#include "printsheet/printzorplus.h"
#include "printsheet/sheet_page.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

namespace {

namespace tw = platform::twips;
using printsheet::ConfigSheet;

// Design sizes of the page's labels, in twips.
constexpr int kFilenameWidth = 11175, kFilenameHeight = 555;
constexpr int kHeaderHeight = 255;
constexpr int kChnTitleWidth = 1515, kChnValueWidth = 1275, kRowHeight = 255;
constexpr int kSysTitleWidth = 1395, kSysValueWidth = 1455;
constexpr int kCalTitleWidth = 1575, kCalValueWidth = 1935;
constexpr int kVersionWidth = 2355, kVersionHeight = 435;
constexpr int kDefaultIoWidth = 2115;
// Also part of the width of a header that spans a title and a value column: 1395 + 60 + 1455 =
// 2910 for the system options.
constexpr int kGap = 60;
constexpr int kStartTicksMs = 10;

// Object name of one label of a group: "lb_chn_value" and 5 give "lb_chn_value_5".
QString indexed(const char* name, int i) {
    return QString::fromLatin1(name) + u'_' + QString::number(i);
}

// A value from the file never shows as another one: too long for its cell it
// shrinks, and only then loses its end, never its sign or leading digits.
void fit_value(QLabel* cell, const QString& text) {
    namespace page = printsheet::page;
    page::set_fitting_text(cell, text, page::kCellPoints, page::kSmallestCellPoints,
                           page::Cut::End);
}

} // namespace

frm_printzorplus_init::frm_printzorplus_init(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_printzorplus_init"));
    setWindowTitle(QStringLiteral("Print Zor Configuration"));
    printsheet::page::set_sans(this, 8.25, false, false);

    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("menu_bar"));
    mn_main = menu_bar->addMenu(QStringLiteral("&File"));
    mn_main->setObjectName(QStringLiteral("mn_main"));
    const struct {
        const char* caption;
        QKeySequence keys;
    } items[] = {
        {"&New Configuration", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"&Print Configuration", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"-", QKeySequence()},
        {"E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)},
    };
    // The separator goes into mn_file too, so that an action's position stays the index
    // mn_file_Click switches on: Exit is 3, not 2.
    for (int i = 0; i < 4; ++i) {
        QAction* a = i == 2 ? mn_main->addSeparator()
                            : mn_main->addAction(QString::fromLatin1(items[i].caption));
        a->setObjectName(indexed("mn_file", i));
        if (!items[i].keys.isEmpty()) {
            a->setShortcut(items[i].keys);
            // The window's shortcut also while the menu is closed.
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, i] { mn_file_Click(i); });
        mn_file.push_back(a);
    }
    mn_io = menu_bar->addAction(QStringLiteral("Logic &I/O"));
    mn_io->setObjectName(QStringLiteral("mn_io"));
    connect(mn_io, &QAction::triggered, this, &frm_printzorplus_init::mn_io_Click);
    // Print and Logic I/O need a file; load_configuration enables them once there is a file name.
    mn_file[1]->setEnabled(false);
    mn_io->setEnabled(false);

    tmr_timer = new QTimer(this);
    tmr_timer->setObjectName(QStringLiteral("tmr_timer"));
    // One tick per start. The first file is loaded from the event loop, after form_load has shown
    // the window, so a file dialog or a message has a visible parent.
    tmr_timer->setSingleShot(true);
    tmr_timer->setInterval(kStartTicksMs);
    connect(tmr_timer, &QTimer::timeout, this, &frm_printzorplus_init::tmr_timer_Timer);

    // The page lives below the menu bar; the form's drawing area is what
    // remains of it, so the layout kit sizes the form around the page.
    setContentsMargins(0, menu_bar->sizeHint().height(), 0, 0);
    page = new QWidget(this);
    page->setObjectName(QStringLiteral("page"));
    printsheet::page::make_white(this);
    printsheet::page::make_white(page);
    // The labels have to exist before the first render_sheet, which indexes the label vectors
    // without checking their sizes.
    build_page();
    sheet_ = printsheet::blank_sheet();
    render_sheet();
}

frm_printzorplus_init::~frm_printzorplus_init() = default;

// Creates the labels and places each one relative to a label that already has its place, so the
// order of the blocks matters: file name, channel grid, system column, calibration blocks,
// version. The push order into the vectors must match the index formulas of ConfigSheet, because
// render_sheet pairs labels and texts by index.
void frm_printzorplus_init::build_page() {
    using printsheet::page::label;
    using printsheet::page::set_sans;
    const Qt::Alignment centre = Qt::AlignHCenter, right = Qt::AlignRight, left = Qt::AlignLeft;

    lb_filename =
        label(page, QStringLiteral("lb_filename"), kFilenameWidth, kFilenameHeight, centre);
    set_sans(lb_filename, printsheet::page::kFilenamePoints, true, false);
    layout::start_layout(lb_filename, kGap, -1, -1);

    // Never shown: it holds the empty corner above the row titles, so that the channel headers
    // start one title width to the right, over their value columns.
    lb_junk = label(page, QStringLiteral("lb_junk"), kChnTitleWidth, kHeaderHeight, left);
    lb_junk->hide();
    layout::place_below(lb_junk, lb_filename, layout::kLeftsAligned, 1);

    QWidget* previous = lb_junk;
    for (int c = 0; c < printsheet::kChannels; ++c) {
        QLabel* h = label(page, indexed("lb_chn_header", c), kChnValueWidth, kHeaderHeight, centre);
        set_sans(h, 9.75, true, true);
        h->setText(QStringLiteral("Channel ") + QString::number(c + 1));
        layout::place_right_of(h, previous, layout::kTopsAligned, 1);
        lb_chn_header.push_back(h);
        previous = h;
    }
    for (int r = 0; r < printsheet::kChannelRows; ++r) {
        QLabel* t = label(page, indexed("lb_chn_title", r), kChnTitleWidth, kRowHeight, right);
        if (r == 0)
            layout::place_below(t, lb_junk, layout::kLeftsAligned, 1);
        else
            layout::place_below(t, lb_chn_title.back(), layout::kLeftsAligned, 0);
        lb_chn_title.push_back(t);
        previous = t;
        // Values are pushed row by row, which gives the index of ConfigSheet::chn_index: row 2,
        // channel 3 is 2 * 3 + 2 = 8.
        for (int c = 0; c < printsheet::kChannels; ++c) {
            QLabel* v =
                label(page, indexed("lb_chn_value", r * 3 + c), kChnValueWidth, kRowHeight, centre);
            layout::place_right_of(v, previous, layout::kTopsAligned, 1);
            lb_chn_value.push_back(v);
            previous = v;
        }
    }

    for (int r = 0; r < printsheet::kSystemRows; ++r) {
        QLabel* t = label(page, indexed("lb_sys_title", r), kSysTitleWidth, kRowHeight, right);
        // Value 2 is row 0 of channel 3, the right end of the grid's first row, so system rows and
        // channel rows share their heights.
        if (r == 0)
            layout::place_right_of(t, lb_chn_value[2], layout::kTopsAligned, 1);
        else
            layout::place_below(t, lb_sys_title.back(), layout::kLeftsAligned, 0);
        QLabel* v = label(page, indexed("lb_sys_value", r), kSysValueWidth, kRowHeight, left);
        layout::place_right_of(v, t, layout::kTopsAligned, 1);
        lb_sys_title.push_back(t);
        lb_sys_value.push_back(v);
        // Set once here: render_sheet changes only the texts of the system rows, so the spacers
        // stay hidden while still taking up a row's height.
        t->setVisible(printsheet::system_row_shown(r));
        v->setVisible(printsheet::system_row_shown(r));
    }
    // Made after the rows because it is placed upwards from the first title.
    lb_sys_header = label(page, QStringLiteral("lb_sys_header"),
                          kSysTitleWidth + kGap + kSysValueWidth, kHeaderHeight, centre);
    set_sans(lb_sys_header, 9.75, true, true);
    lb_sys_header->setText(QStringLiteral("System Options"));
    layout::place_above(lb_sys_header, lb_sys_title[0], layout::kLeftsAligned, 1);

    for (int c = 0; c < printsheet::kChannels; ++c) {
        // As wide as a title, the gap and a value together (1575 + 60 + 1935 = 3570), since the
        // next block is placed to the right of this header.
        QLabel* h = label(page, indexed("lb_cal_header", c), kCalTitleWidth + kGap + kCalValueWidth,
                          kHeaderHeight, centre);
        set_sans(h, 9.75, true, true);
        if (c == 0)
            layout::place_below(h, lb_chn_title.back(), layout::kLeftsAligned, 1);
        else
            layout::place_right_of(h, lb_cal_header.back(), layout::kTopsAligned, 1);
        lb_cal_header.push_back(h);
        for (int r = 0; r < printsheet::kCalRows; ++r) {
            // Equals the position the labels get in the vectors below: block 2, row 0 is 13.
            const int i = ConfigSheet::cal_index(c + 1, r);
            QLabel* t = label(page, indexed("lb_cal_title", i), kCalTitleWidth, kRowHeight, right);
            // From row 1 on, the last title pushed belongs to the same block; row 0 has to start
            // from the block's own header, or block 2 would continue under block 1.
            if (r == 0)
                layout::place_below(t, h, layout::kLeftsAligned, 1);
            else
                layout::place_below(t, lb_cal_title.back(), layout::kLeftsAligned, 0);
            QLabel* v = label(page, indexed("lb_cal_value", i), kCalValueWidth, kRowHeight, left);
            layout::place_right_of(v, t, layout::kTopsAligned, 1);
            lb_cal_title.push_back(t);
            lb_cal_value.push_back(v);
        }
    }

    for (int i = 0; i < 5; ++i)
        ln_line.push_back(printsheet::page::line(page, indexed("ln_line", i)));
    place_divider(ln_line[0], lb_sys_value[0], lb_sys_value.back());
    // The spare line has no place on the page.
    ln_line[4]->hide();

    lb_version = label(page, QStringLiteral("lb_version"), kVersionWidth, kVersionHeight, left);
    // Title 12 is the last row of block 1. The version keeps this place even when fewer rows are
    // shown, so the form's size does not depend on the file.
    layout::place_below(lb_version, lb_cal_title[12], layout::kLeftsAligned, 1);
    // Beside the version, below every calibration block, where no block's
    // rows can reach it.
    lb_default_io =
        label(page, QStringLiteral("lb_default_io"), kDefaultIoWidth, kRowHeight, centre);
    lb_default_io->setText(QStringLiteral("No Logic I/O Active"));
    layout::place_right_of(lb_default_io, lb_version, layout::kTopsAligned, 1);
    lb_default_io->hide();

    layout::fit_form(this, lb_version, lb_filename);
    tw::set_fixed_border(this);
}

void frm_printzorplus_init::place_divider(QWidget* line, const QLabel* top_label,
                                          const QLabel* bottom_label) {
    // The line stands in the middle of the gap to the left of the labels and runs from the top of
    // the first to the bottom edge of the last. Both labels must already have their place.
    printsheet::page::place_vertical(line, layout::left(top_label) - layout::layout_gap() / 2.0,
                                     layout::top(top_label),
                                     layout::top(bottom_label) + layout::height(bottom_label));
}

void frm_printzorplus_init::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No Qt layout manages the two children, so they are fitted by hand: the menu bar fills the
    // top margin reserved in the constructor, the page the rest. Being outside the page, the menu
    // bar is not printed.
    menu_bar->setGeometry(0, 0, width(), contentsMargins().top());
    page->setGeometry(contentsRect());
}

void frm_printzorplus_init::form_load() {
    // Centred on the screen.
    move(tw::to_pixels_x((tw::screen_width() - layout::width(this)) / 2),
         tw::to_pixels_y((tw::screen_height() - layout::height(this)) / 2));
    show();
    tmr_timer->start();
}

void frm_printzorplus_init::tmr_timer_Timer() {
    tmr_timer->stop();
    const printsheet::StartRequest request =
        printsheet::parse_command_line(platform::app::command_line());
    if (!request.print) {
        load_configuration(request.path);
        return;
    }
    load_configuration(request.path);
    // Without a file's configuration (a cancelled dialog, a file that could
    // not be opened) an empty page would only waste paper: nothing is printed
    // and the run reports that it printed nothing.
    bool printed = false;
    if (file_read_) {
        tolz::pause_ms(-1);
        printed = print_configuration();
        tolz::pause_ms(-1);
    }
    exit_code_ = printed ? 0 : 1;
    close();
}

void frm_printzorplus_init::load_configuration(const QString& path) {
    auto& st = printsheet::state();
    // An empty path, as from New Configuration, asks the user. If the name is still empty after
    // that, the page is cleared and Print and Logic I/O are disabled.
    st.config_file_name = path.isEmpty() ? printsheet::choose_configuration_file(this) : path;
    printsheet::page::set_fitting_text(lb_filename, st.config_file_name,
                                       printsheet::page::kFilenamePoints,
                                       printsheet::page::kSmallestFilenamePoints);
    const bool shown = !st.config_file_name.isEmpty();
    mn_file[1]->setEnabled(shown);
    mn_io->setEnabled(shown);
    // Hidden until the new file has been read; only a successful parse_configuration shows it
    // again.
    lb_default_io->hide();
    parse_configuration();
}

void frm_printzorplus_init::parse_configuration() {
    auto& st = printsheet::state();
    // Cleared first, so that a file that cannot be read leaves no values of the previous one on
    // the page.
    printsheet::clear_values(sheet_);
    file_read_ = false;
    std::optional<QStringList> lines;
    if (!st.config_file_name.isEmpty())
        lines = printsheet::read_configuration_lines(st.config_file_name);
    if (!lines) {
        render_sheet();
        return;
    }
    for (const QString& line : *lines)
        tolz::debug_trace(QStringLiteral(" INPUT=") + line, false);
    sheet_ = printsheet::parse_configuration(*lines);
    file_read_ = true;
    // The logic I/O dialog builds its pattern rows from this count when it opens. A file that
    // names no model leaves the count as it was.
    if (sheet_.names_model) st.pattern_count = 8;
    render_sheet();
    lb_default_io->setVisible(sheet_.no_logic_io);
}

void frm_printzorplus_init::render_sheet() {
    const ConfigSheet& s = sheet_;
    for (int r = 0; r < printsheet::kChannelRows; ++r) {
        lb_chn_title[r]->setText(s.chn_title[r]);
        lb_chn_title[r]->setVisible(s.chn_title_shown[r]);
    }
    for (size_t i = 0; i < lb_chn_value.size(); ++i) {
        fit_value(lb_chn_value[i], s.chn_value[i]);
        lb_chn_value[i]->setVisible(s.chn_value_shown[i]);
    }
    for (int r = 0; r < printsheet::kSystemRows; ++r) {
        lb_sys_title[r]->setText(s.sys_title[r]);
        fit_value(lb_sys_value[r], s.sys_value[r]);
    }
    for (int n = 1; n <= printsheet::kChannels; ++n) {
        lb_cal_header[n - 1]->setText(s.cal_header[n - 1]);
        for (int r = 0; r < printsheet::kCalRows; ++r) {
            const int i = ConfigSheet::cal_index(n, r);
            lb_cal_title[i]->setText(s.cal_title[i]);
            fit_value(lb_cal_value[i], s.cal_value[i]);
            lb_cal_title[i]->setVisible(s.cal_row_shown(n, r));
            lb_cal_value[i]->setVisible(s.cal_row_shown(n, r));
        }
        const int count = s.cal_count[n - 1];
        QWidget* divider = ln_line[n];
        if (count > 0)
            place_divider(divider, lb_cal_value[ConfigSheet::cal_index(n, 0)],
                          lb_cal_value[ConfigSheet::cal_index(n, std::min(count, 12))]);
        divider->setVisible(count > 0);
    }
    lb_version->setText(s.version);
}

void frm_printzorplus_init::show_io_sheet() {
    // A new dialog for each showing, since its form_load appends the pattern rows. exec() returns
    // only when the dialog has closed, so print_configuration can rely on the page being done.
    frm_printzorplus_io io(this);
    io.form_load();
    io.exec();
}

void frm_printzorplus_init::mn_file_Click(int index) {
    // The index is the position in mn_file; 2 is the separator and does nothing.
    switch (index) {
    case 0:
        load_configuration(QString());
        break;
    case 1:
        print_configuration();
        break;
    case 3:
        close();
        break;
    default:
        break;
    }
}

void frm_printzorplus_init::mn_io_Click() {
    show_io_sheet();
}

bool frm_printzorplus_init::print_configuration() {
    auto& st = printsheet::state();
    // One job takes both sheets, so they come out as one document. It lives on the stack: the
    // pointer in the state is valid only while show_io_sheet runs and is cleared right after.
    platform::printing::Job job(QStringLiteral("Zor+ configuration ") + st.config_file_name);
    if (job.print_page(page) && !sheet_.no_logic_io) {
        st.print_job = &job;
        // Tells the dialog to print itself and close on its first tick. It must be reset
        // afterwards, or the next Logic I/O from the menu would print and close instead of staying
        // open.
        st.print_io_sheet = true;
        show_io_sheet();
        st.print_io_sheet = false;
        st.print_job = nullptr;
    }
    // The job is finished only after the I/O sheet had its turn, and its result alone decides
    // between success and the message.
    if (job.finish()) return true;
    platform::prompter().message_box({job.error() + names::kCrLf + names::kCrLf +
                                          QStringLiteral("The configuration was not printed."),
                                      QString(), platform::MsgButtons::Ok,
                                      platform::MsgIcon::Warning});
    return false;
}

void frm_printzorplus_init::closeEvent(QCloseEvent* e) {
    e->accept();
    // After a close by the user without a print run this is still the initial 0.
    emit finished(exit_code_);
}

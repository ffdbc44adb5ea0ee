#include "link/frm_commzor.h"

#include "common/end_program.h"
#include "common/layout.h"
#include "common/tolz_text.h"
#include "link/link_screen.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/port_map.h"
#include "platform/serial_port.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace {

namespace tw = platform::twips;

const QString kCaption = QStringLiteral("Zor Communications Setup");
// The warning's fixed-width face at the form font's size.
constexpr platform::fonts::FontSpec kWarnFont{platform::fonts::kFixedFont,
                                              platform::fonts::kFormFont.size};
const QString kNoPortScan = QStringLiteral("-nocommportscan");

// Sizes of the controls as the form was designed, in twips.
constexpr double kWarnWidth = 5835;
constexpr double kWarnHeight = 1815;
constexpr double kTitleHeight = 255;
constexpr double kListWidth = 1215;
constexpr double kListHeight = 1455;
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;

// Ending the program from the dialog's Abort.
constexpr int kAbortCode = 1;

QString selected_text(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Opens and closes one port the way a connection would, to see whether it
// can be opened now. Any error of the port object means it cannot.
bool probe_port(platform::SerialPort& port, int number, Long baud) {
    try {
        port.set_comm_port(number);
        port.set_dtr_enable(true);
        port.set_rts_enable(true);
        // A port that cannot be opened raises an error; the error text of a
        // port that opened but did not take the true baud rate does not make
        // it unavailable.
        rs232::open_at_baud(port, baud);
        rs232::read_input(port);
        rs232::close_port(port);
        return true;
    } catch (const platform::SerialError&) {
    }
    if (rs232::port_is_open(port)) rs232::close_port(port);
    return false;
}

} // namespace

frm_commzor::frm_commzor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_commzor"));
    setWindowTitle(kCaption);
    layout::set_font(this, platform::fonts::kFormFont);

    lb_warn = new QLabel(this);
    lb_warn->setObjectName(QStringLiteral("lb_warn"));
    layout::set_font(lb_warn, kWarnFont);
    lb_warn->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lb_warn->setLineWidth(1);
    lb_warn->setTextFormat(Qt::PlainText);
    lb_warn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_warn->setWordWrap(true);
    layout::set_width(lb_warn, kWarnWidth);
    layout::set_height(lb_warn, kWarnHeight);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lb_title_0"));
    layout::set_height(title, kTitleHeight);
    title->hide();
    lb_title.push_back(title);

    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("ls_list_0"));
    layout::set_width(list, kListWidth);
    layout::set_height(list, kListHeight);
    // As high as a whole number of rows, so that no entry shows cut in half.
    list->addItem(QStringLiteral("0"));
    const int row = list->sizeHintForRow(0);
    list->clear();
    if (row > 0) {
        const int rows = std::max(1, (tw::to_pixels_y(kListHeight) - 2 * list->frameWidth()) / row);
        layout::set_height(list, tw::from_pixels_y(rows * row + 2 * list->frameWidth()));
    }
    list->hide();
    ls_list.push_back(list);

    btn_abort = new QPushButton(QStringLiteral("&Abort"), this);
    btn_abort->setObjectName(QStringLiteral("btn_abort"));
    btn_continue = new QPushButton(QStringLiteral("&Continue"), this);
    btn_continue->setObjectName(QStringLiteral("btn_continue"));
    for (QPushButton* b : {btn_abort, btn_continue}) {
        layout::set_width(b, kButtonWidth);
        layout::set_height(b, kButtonHeight);
    }
    btn_continue->setDefault(true);
    connect(btn_continue, &QPushButton::clicked, this, &frm_commzor::on_continue);
    connect(btn_abort, &QPushButton::clicked, this, &frm_commzor::on_abort);

    setModal(true);
    tw::set_no_control_box(this);
    tw::set_fixed_border(this);
}

frm_commzor::~frm_commzor() = default;

frm_commzor& frm_commzor::instance() {
    // Kept for the life of the program, like the port object it probes with.
    static frm_commzor* form = new frm_commzor();
    return *form;
}

void frm_commzor::commzor_err(const QString& err_str) {
    err_str_ = err_str;
    lb_warn->setText(link_screen::setup_warning_text(err_str));
}

void frm_commzor::select_entry(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            list->scrollToItem(list->item(i));
            return;
        }
    }
}

void frm_commzor::load() {
    loaded_ = true;
    layout::start_layout(lb_warn, 60, -1, -1);
    const Integer gap = layout::layout_gap();
    commzor_err(err_str_);

    const double border = layout::width(this) - layout::scale_width(this);
    layout::set_width(this, border + layout::left(lb_warn) + layout::width(lb_warn) + 2 * gap);
    layout::set_width(lb_title[0], (layout::width(this) - 5 * gap) / 4);

    for (int i = 0; i < 4; ++i) {
        QLabel* title = layout::load_show_label(this, lb_title, i);
        QListWidget* list = layout::load_show_list_box(this, ls_list, i);
        if (i > 0) {
            layout::copy_size(title, lb_title[0]);
            layout::copy_size(list, ls_list[0]);
        }
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (i == 0)
            layout::place_below(title, lb_warn, layout::kLeftsAligned, 1);
        else
            layout::place_right_of(title, lb_title[static_cast<size_t>(i - 1)],
                                   layout::kTopsAligned, 1);
        layout::place_below(list, title, layout::kCentredAcross, 1);
        list->clear();
    }

    lb_title[kBaudColumn]->setText(QStringLiteral("Baud Rate"));
    lb_title[kParityColumn]->setText(QStringLiteral("Parity,bits"));
    lb_title[kIdColumn]->setText(QStringLiteral("ID"));
    lb_title[kPortColumn]->setText(QStringLiteral("Port"));

    QListWidget* baud = ls_list[kBaudColumn];
    for (Long b = 1200; b < 38401; b *= 2)
        baud->addItem(QString::number(b));
    for (Long b = 57600; b < 300000; b *= 2)
        baud->addItem(QString::number(b));
    select_entry(baud, szor::comm_baud());

    QListWidget* parity = ls_list[kParityColumn];
    for (const char* p : {"n,8", "o,8", "e,8", "o,7", "e,7"})
        parity->addItem(QString::fromLatin1(p));
    parity->setCurrentRow(0);
    select_entry(parity, szor::comm_parity_bits());

    fill_port_list();
    select_entry(ls_list[kPortColumn], QString::number(szor::comm_port()));

    QListWidget* ids = ls_list[kIdColumn];
    for (char c = 'A'; c <= 'Z'; ++c)
        ids->addItem(QString(QChar(c)));
    for (char c = 'a'; c <= 'z'; ++c)
        ids->addItem(QString(QChar(c)));
    select_entry(ids, szor::comm_id());

    layout::place_relative(btn_abort, ls_list[kParityColumn], layout::kLeftOf, layout::kBelow, 1,
                           1);
    layout::place_relative(btn_continue, ls_list[kIdColumn], layout::kRightOf, layout::kBelow, 1,
                           1);
    const double bottom = std::max(layout::top(btn_abort) + layout::height(btn_abort),
                                   layout::top(btn_continue) + layout::height(btn_continue));
    layout::set_height(this, (layout::height(this) - layout::scale_height(this)) + bottom + gap);

    layout::centre_on_screen(this);
}

void frm_commzor::fill_port_list() {
    QListWidget* list = ls_list[kPortColumn];
    const bool scan = !platform::app::command_line().contains(kNoPortScan);
    platform::SerialPort& port = modelzorp::MSComm1();
    Integer next = 0;
    const Long baud = tolz::parse_long(szor::comm_baud(), next);
    // The probe moves the port object from number to number, which it can
    // do only while it is closed.
    if (scan && rs232::port_is_open(port)) rs232::close_port(port);
    for (int n = 1; n <= platform::ports::kListedPorts; ++n) {
        if (scan && !probe_port(port, n, baud)) continue;
        auto* item = new QListWidgetItem(QString::number(n));
        item->setToolTip(platform::ports::device_for(n));
        list->addItem(item);
    }
}

void frm_commzor::showEvent(QShowEvent* e) {
    if (!loaded_ && !e->spontaneous()) load();
    QDialog::showEvent(e);
}

// The window has no close button; the window system's other ways of closing
// it (such as a keyboard shortcut) do nothing, so it closes only through its
// two buttons.
void frm_commzor::closeEvent(QCloseEvent* e) {
    e->ignore();
}

// Esc presses Abort.
void frm_commzor::reject() {
    btn_abort->click();
}

void frm_commzor::unload(int result) {
    loaded_ = false;
    done(result);
}

void frm_commzor::on_continue() {
    const QString port = selected_text(ls_list[kPortColumn]);
    if (!port.isEmpty()) szor::set_comm_port(static_cast<Integer>(port.toInt()));
    szor::set_comm_parity_bits(selected_text(ls_list[kParityColumn]));
    szor::set_comm_baud(selected_text(ls_list[kBaudColumn]));
    szor::set_comm_id(selected_text(ls_list[kIdColumn]));
    unload(QDialog::Accepted);
}

void frm_commzor::on_abort() {
    aborted_ = true;
    unload(QDialog::Rejected);
    // Inside show_modal the program ends once the modal loop has returned.
    if (!in_modal_) tolz::end_program_now(kAbortCode);
}

void frm_commzor::show_modal() {
    aborted_ = false;
    in_modal_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{in_modal_};
    exec();
    in_modal_ = false;
    if (aborted_) tolz::end_program_now(kAbortCode);
}

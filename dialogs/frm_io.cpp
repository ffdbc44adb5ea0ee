#include "dialogs/frm_io.h"

#include "common/layout.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "words/io.h"

#include <QGroupBox>
#include <QPushButton>

namespace io = words::io;

namespace {

// Distance between the tops of neighbouring rows, the same in both grids: row 3 starts at 900.
constexpr double kRowPitch = 300;

QString heading(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

frm_io::frm_io(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_io"), CloseBox::Shown) {
    // Both frames start at 0 by 0 because their size depends on the grids inside; form_layout uses
    // their measures only after lay_out.
    fr_input_actions =
        dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_input_actions"), 0, 0);
    fr_input_actions->setTitle(QStringLiteral("Input Actions"));
    fr_output_events =
        dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_output_events"), 0, 0);
    fr_output_events->setTitle(QStringLiteral("Output Events"));
    btn_next = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_next"), 1455, 375);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1455, 375);
    btn_next->setText(QStringLiteral("&Next Channel"));
    btn_exit->setText(QStringLiteral("E&xit"));
    // Keeps the Enter key from pressing one of these buttons while the focus is elsewhere in the
    // dialog.
    for (QPushButton* b : {btn_next, btn_exit})
        b->setAutoDefault(false);
    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
    connect(btn_next, &QPushButton::clicked, this, [this] { request_close(Leave::NextChannel); });
    form_load();
}

frm_io::~frm_io() = default;

void frm_io::form_load() {
    // 1. and 2. The edit permission, once, and the rows this module has.
    begin_load();
    // Must be set before form_layout and read_io_matrices, which both stop at this row count.
    ia_rows_ = io::input_action_rows(modelzorp::current_type_prefix());

    // 3. Every row's buttons, made once; the rows this channel lacks are hidden.
    QStringList ia_names, oe_names;
    for (int r = 0; r < io::kMaxInputActionRows; ++r)
        ia_names << io::input_action_name(r);
    for (int r = 0; r < io::kOutputEventRows; ++r)
        oe_names << io::output_event_name(r);
    // The groups run in column order and add up to the bits of a row: 12 outputs and matrix bits
    // plus 4 inputs make the 16 buttons of an input action. An output event has just the first two
    // groups, so 12.
    ia = std::make_unique<dialogs::StateGrid>(
        this, fr_input_actions,
        dialogs::StateGrid::Names{QStringLiteral("btn_ia"), QStringLiteral("lb_ia"),
                                  QStringLiteral("lb_ia_top"), QStringLiteral("lb_ia_line_number")},
        ia_names,
        std::vector<dialogs::StateGrid::Group>{{io::kOutputCount, heading("Logic Outputs")},
                                               {io::kMatrixCount, heading("Internal Matrix")},
                                               {io::kInputCount, heading("Logic Inputs")}},
        QStringLiteral("-1"));
    oe = std::make_unique<dialogs::StateGrid>(
        this, fr_output_events,
        dialogs::StateGrid::Names{QStringLiteral("btn_oe"), QStringLiteral("lb_oe"),
                                  QStringLiteral("lb_oe_top"), QStringLiteral("lb_oe_line_number")},
        oe_names,
        std::vector<dialogs::StateGrid::Group>{{io::kOutputCount, heading("Logic Outputs")},
                                               {io::kMatrixCount, heading("Internal Matrix")}},
        QStringLiteral("-1"));
    // The handlers differ only in grid, command code and bit count. They capture this, which is
    // sound because the dialog owns the grids that hold them.
    ia->on_stepped = [this](int row) { send_row(*ia, io::kIa, io::kInputActionBits, row); };
    oe->on_stepped = [this](int row) { send_row(*oe, io::kOe, io::kOutputEventBits, row); };
    ia->set_enabled(edit_allowed());
    oe->set_enabled(edit_allowed());
    // The last input-action button belongs to the last possible row and may be hidden on this
    // channel. Qt passes over hidden widgets when tabbing, so the chain still leads on to the
    // output events.
    QWidget::setTabOrder(ia->buttons.back(), oe->buttons.front());
    QWidget::setTabOrder(oe->buttons.back(), btn_next);
    QWidget::setTabOrder(btn_next, btn_exit);
    form_layout();

    // 4. and 5.
    read_io_matrices();
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Logic I/O")));
    end_load();
}

// Needs both grids and ia_rows_. The wider of the two label columns serves both: with widths of
// 1200 and 900, each grid starts its buttons after 1200.
void frm_io::form_layout() {
    // The two grids' columns line up under one width of row names.
    const double names = std::max(ia->widest_label(), oe->widest_label());
    // Only the rows of this channel are laid out: with 8 of them the last starts at 7 * 300 =
    // 2100.
    ia->lay_out(
        names, [](int r) { return r * kRowPitch; }, ia_rows_);
    oe->lay_out(
        names, [](int r) { return r * kRowPitch; }, io::kOutputEventRows);
    layout::start_layout(fr_input_actions, -1, -1, -1);
    layout::place_below(fr_output_events, fr_input_actions, layout::kLeftsAligned, 1);
    layout::place_right_of(btn_next, fr_output_events, layout::kTopsAligned, 1);
    layout::place_below(btn_exit, btn_next, layout::kLeftsAligned, 1);
    // The output grid has fewer columns, so the buttons beside it may end left or right of the
    // input frame. The window is fitted to whichever edge lies further right; Next has the same
    // left edge and width as Exit and needs no check of its own.
    const double ia_right = layout::left(fr_input_actions) + layout::width(fr_input_actions);
    const double exit_right = layout::left(btn_exit) + layout::width(btn_exit);
    const QWidget* furthest = ia_right > exit_right ? static_cast<QWidget*>(fr_input_actions)
                                                    : static_cast<QWidget*>(btn_exit);
    layout::fit_form(this, fr_output_events, furthest);
    centre_on_screen();
}

// One query per row, so a channel with 8 input actions never gets asked for the rows it lacks.
void frm_io::read_io_matrices() {
    for (int r = 0; r < ia_rows_; ++r)
        read_row(*ia, io::kIa, io::kInputActionBits, r);
    for (int r = 0; r < io::kOutputEventRows; ++r)
        read_row(*oe, io::kOe, io::kOutputEventBits, r);
}

void frm_io::read_row(dialogs::StateGrid& grid, const char* code, Long bits, int row) {
    // Bits beyond the grid's columns are not shown. A skipped read shows
    // all "-", and its row is never written: a click would put a word built
    // from nothing over what the instrument holds.
    const auto word = modelzorp::read_channel_hex_long(io::row_code(code, row));
    grid.set_captions(row, io::bit_string(word.value_or(0), bits));
    grid.set_row_read(row, word.has_value());
}

// The stored word is not read again before writing, so the captions as loaded and since clicked
// decide every bit sent.
void frm_io::send_row(const dialogs::StateGrid& grid, const char* code, Long bits, int row) {
    // The whole row, rebuilt from its buttons.
    const Long word = io::word_of_bit_string(grid.captions(row), bits);
    // Uses the same row_code as read_row, so a row is written to the place it was read from.
    send_channel(io::row_code(code, row) + hexstr::long_to_hex(word, io::kRowDigits));
}

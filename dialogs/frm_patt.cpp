/*
 * Edits a set of instrument words as two grids of buttons. The constructor makes the frames and
 * Exit, then form_load reads the words, builds and places the grids, and fills them from what it
 * read. It packs the grids straight back into shown_, and close_routine later packs them again and
 * sends the words that differ. read_ has one flag per word, used on both sides: it tells the grids
 * which rows were read, and it keeps an unread word from being sent.
 */
#include "dialogs/frm_patt.h"

#include "common/layout.h"
#include "link/hexstr.h"
#include "link/rs232.h"
#include "words/io.h"
#include "words/ss.h"

#include <QGroupBox>
#include <QPushButton>

namespace sp = words::sp;
namespace io = words::io;

namespace {

// Queries at the link's floor.
constexpr double kFloorMs = dialogs::kSetTimeout * 1000;
constexpr double kDefinitionPitch = 300;
constexpr double kOutputPitch = 240;
// The extra room after each pattern's pair of output rows.
constexpr double kPairSpace = 60;
// "Logic Inputs" is wider than its four columns.
constexpr double kInputsHeadingShift = -240;

QString text(const char* t) {
    return QString::fromLatin1(t);
}

} // namespace

frm_patt::frm_patt(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_patt"), CloseBox::None) {
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_exit->setText(QStringLiteral("E&xit"));
    btn_exit->setAutoDefault(false);
    fr_pd = dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_pd"), 0, 0);
    fr_po = dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_po"), 0, 0);
    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
    // Must come last: it titles and lays out the controls made above.
    form_load();
}

frm_patt::~frm_patt() = default;

void frm_patt::form_load() {
    // 1. to 3. The edit permission, and the titles by the state-machine bit.
    begin_load();
    // The bit is sampled once, so the titles, the row names and states() keep this answer for the
    // life of the dialog.
    const Long ss = rs232::query_hex_long(QLatin1String(words::ss::kSs), kFloorMs, false);
    states_ = (ss & words::ss::kStateMachine) != 0;
    fr_pd->setTitle(states_ ? text("Define Patterns") : text("Pattern Definitions"));
    fr_po->setTitle(states_ ? text("State Outputs") : text("Pattern Outputs"));
    setWindowTitle(QStringLiteral("System Logic I/O"));

    // 4. The words in index order; a skipped read is remembered as such.
    sp::Words words{};
    // A skipped read becomes 0 in words, so only read_ can tell it from a word that really is 0.
    for (int i = 0; i < sp::kWordCount; ++i) {
        const auto w = rs232::read_hex_long(sp::word_code(i), kFloorMs, false);
        read_[i] = w.has_value();
        words[i] = w.value_or(0);
    }

    // 5. The grids, made once.
    QStringList pd_names, po_names;
    const QString out_name = states_ ? text("State") : text("Pattern");
    // Pattern p adds one definition name and two output names, so its output rows are 2(p - 1) and
    // 2(p - 1) + 1: pattern 3 has rows 4 and 5.
    for (int p = 1; p <= sp::kPatternCount; ++p) {
        pd_names << text("Pattern") + QString::number(p);
        const QString out = out_name + QString::number(p) + text(" OUT");
        po_names << out << text("Not ") + out;
    }
    pd = std::make_unique<dialogs::StateGrid>(
        this, fr_pd,
        dialogs::StateGrid::Names{QStringLiteral("btn_pd"), QStringLiteral("lb_pd"),
                                  QStringLiteral("lb_patdef"),
                                  QStringLiteral("lb_input_io_line_number")},
        pd_names,
        std::vector<dialogs::StateGrid::Group>{
            {io::kOutputCount, text("Logic Outputs")},
            {io::kMatrixCount, text("Internal Matrix")},
            {io::kInputCount, text("Logic Inputs"), kInputsHeadingShift}},
        QStringLiteral("0-1"));
    // The first two groups match the definition grid's in size and order, which lets the columns
    // of both grids line up.
    po = std::make_unique<dialogs::StateGrid>(
        this, fr_po,
        dialogs::StateGrid::Names{QStringLiteral("btn_po"), QStringLiteral("lb_po"),
                                  QStringLiteral("lb_patout"),
                                  QStringLiteral("lb_output_io_line_number")},
        po_names,
        std::vector<dialogs::StateGrid::Group>{{io::kOutputCount, text("Logic Outputs")},
                                               {io::kMatrixCount, text("Internal Matrix")}},
        QStringLiteral("-1"));
    // Both grids must exist by now, as their first and last buttons join the tab chain.
    QWidget::setTabOrder(btn_exit, pd->buttons.front());
    QWidget::setTabOrder(pd->buttons.back(), po->buttons.front());
    form_layout();

    // 6. The buttons show the words; a row whose word was not read cannot be
    // edited, as its edits could not be written.
    unpack_patterns(words);
    // The baseline is packed from the buttons, not copied from words. If a word held something the
    // buttons cannot express, comparing with the raw word would count as an edit the user never
    // made.
    shown_ = pack_patterns();
    pd->set_enabled(edit_allowed());
    po->set_enabled(edit_allowed());
    // A definition row is built from two words, so both must have been read. Patterns count from 1
    // in word_index, but rows count from 0.
    for (int p = 1; p <= sp::kPatternCount; ++p)
        pd->set_row_read(p - 1, read_[sp::word_index(p, sp::kValue)] &&
                                    read_[sp::word_index(p, sp::kCare)]);
    for (int r = 0; r < sp::kOutputRows; ++r)
        po->set_row_read(r, read_[sp::output_row_word(r)]);
    end_load();
}

void frm_patt::form_layout() {
    // The output grid's columns stand under the definition grid's.
    const double names = std::max(pd->widest_label(), po->widest_label());
    pd->lay_out(
        names, [](int r) { return r * kDefinitionPitch; }, sp::kPatternCount);
    // r / 2 is an integer division, so the extra room comes once per pair: rows 0 to 3 start at 0,
    // 240, 540 and 780.
    po->lay_out(
        names, [](int r) { return r * kOutputPitch + (r / 2) * kPairSpace; }, sp::kOutputRows);
    layout::start_layout(fr_pd, -1, -1, -1);
    layout::place_below(fr_po, fr_pd, layout::kLeftsAligned, 1);
    // Exit at the bottom right.
    layout::place_below(btn_exit, fr_po, layout::kLeftsAligned, 1);
    // Replaces the left edge set just above so that the right edges meet: a frame at 100 with
    // width 5000 and a button 1095 wide give 4005.
    layout::set_left(btn_exit,
                     layout::left(fr_pd) + layout::width(fr_pd) - layout::width(btn_exit));
    layout::fit_form(this, btn_exit, fr_pd);
    centre_on_screen();
}

void frm_patt::unpack_patterns(const sp::Words& words) {
    const sp::Rows rows = sp::unpack_patterns(words);
    for (int p = 0; p < sp::kPatternCount; ++p)
        pd->set_captions(p, rows.definitions[p]);
    for (int r = 0; r < sp::kOutputRows; ++r)
        po->set_captions(r, rows.outputs[r]);
}

// Reads only the captions, so the result covers every row, also those whose words were not read;
// the caller has to filter with read_.
sp::Words frm_patt::pack_patterns() const {
    sp::Rows rows;
    for (int p = 0; p < sp::kPatternCount; ++p)
        rows.definitions[p] = pd->captions(p);
    for (int r = 0; r < sp::kOutputRows; ++r)
        rows.outputs[r] = po->captions(r);
    return sp::pack_patterns(rows);
}

bool frm_patt::close_routine() {
    // Not ready, or locked: nothing is written.
    if (!loaded() || !edit_allowed()) return true;
    const sp::Words words = pack_patterns();
    // Compares end states, not clicks: a button changed and then changed back packs to the same
    // word, and nothing is sent.
    for (int i = 0; i < sp::kWordCount; ++i)
        if (read_[i] && words[i] != shown_[i])
            send_system(sp::word_code(i) + hexstr::long_to_hex(words[i], sp::kSpDigits));
    return true;
}

/*
 * Shows which channel drives each analog output and lets the user change that and the two scaling
 * values of each output. A channel choice is sent at once, whereas the scaling fields are only
 * coloured while typing and are sent together on closing. Each field remembers the scaling letter
 * and number it was loaded with, so that closing writes to the same scaling and can tell whether
 * anything changed. The main window is told of a changed configuration after a channel choice, or
 * when a scaling number differs on closing.
 */
#include "dialogs/frm_anachn.h"

#include "common/layout.h"
#include "common/tolz_text.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "mainwin/main_services.h"
#include "platform/twips.h"
#include "words/analog.h"
#include "words/text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace analog = words::analog;
namespace tw = platform::twips;
using dialogs::kQueryTimeout;

namespace {

// The typed readers at the link's floor.
constexpr double kFloorMs = -200;

constexpr Long kWhite = tw::rgb(255, 255, 255);
constexpr Long kRed = tw::rgb(255, 0, 0);

const char kJumperNote[] = "Switching between Volts and mA is done via 2 tandem jumpers for each "
                           "Analog Output (J4/J5 or J8/J9)";

// Fields come in pairs: 0 and 1 belong to output 1, 2 and 3 to output 2. Outputs count from 1 in
// the instrument's codes but from 0 in the control arrays.
int output_of_field(int k) {
    return k / 2 + 1;
}
bool at_full_scale(int k) {
    return k % 2 == 1;
}

// The value of a field's text as the instrument reads it.
std::optional<double> number_of(const QString& text) {
    // Trimmed just as close_routine() trims before sending, so what is judged is what goes out.
    return tolz::to_double_dot(text.trimmed());
}

int read_mode(int output) {
    return rs232::query_long(analog::mode_code(output), kFloorMs);
}

} // namespace

frm_anachn::frm_anachn(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_anachn"), CloseBox::None) {
    setWindowTitle(QStringLiteral("Channels driving the Analog Outputs"));
    for (int o = 0; o < analog::kOutputCount; ++o) {
        auto* f =
            dialogs::make_control<QGroupBox>(this, QStringLiteral("fr_ana_%1").arg(o), 2295, 1155);
        f->setTitle(QStringLiteral("Analog Output %1").arg(o + 1));
        fr_ana.push_back(f);
        for (int c = 0; c < 3; ++c) {
            // The frame is the parent, and Qt keeps radio buttons of one parent exclusive, so each
            // output has its own choice. The index 3 * o + c is what form_load() and
            // option_clicked() take apart again.
            auto* rb = dialogs::make_control<QRadioButton>(
                f, QStringLiteral("rb_chn1_%1").arg(3 * o + c), 1815, 255);
            layout::set_left(rb, 240);
            layout::set_top(rb, 270 + 285 * c);
            rb_chn1.push_back(rb);
        }
    }
    lb_title.push_back(
        dialogs::make_control<QLabel>(this, QStringLiteral("lb_title_0"), 1095, 285));
    txt_input.push_back(
        dialogs::make_control<QLineEdit>(this, QStringLiteral("txt_input_0"), 975, 285));
    // Stays out of sight until form_load() loads all four members, this one included.
    lb_title[0]->hide();
    txt_input[0]->hide();
    lb_desc = dialogs::make_control<QLabel>(this, QStringLiteral("lb_desc"), 3375, 585);
    lb_desc->setWordWrap(true);
    lb_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_desc->setText(QString::fromLatin1(kJumperNote));
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_exit->setText(QStringLiteral("E&xit"));
    btn_exit->setAutoDefault(false);
    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });

    // Comes after the note and the Exit button are made, because it ends with lay_out(), which
    // places both.
    form_load();
    centre_on_screen();
}

void frm_anachn::form_load() {
    // 1.
    begin_load();

    // 2. The scaling fields, by each output's mode.
    scaling_.assign(4, {});
    for (int k = 0; k < 4; ++k) {
        layout::load_show_label(this, lb_title, k);
        layout::load_show_text_box(this, txt_input, k);
        Scaling& s = scaling_[static_cast<size_t>(k)];
        // Asked once per field, so each output's mode is read twice.
        s.mode = read_mode(output_of_field(k));
        s.letter = analog::scaling_letter(s.mode, at_full_scale(k));
        lb_title[k]->setText(analog::scaling_title(s.mode, at_full_scale(k)));
        lb_title[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // An empty letter marks a mode without a scaling value here. The field stays disabled, and
        // close_routine() neither checks nor sends it.
        if (s.letter.isEmpty()) {
            txt_input[k]->clear();
            txt_input[k]->setEnabled(false);
            continue;
        }
        const double v = rs232::query_double(
            analog::scaling_code(output_of_field(k), s.mode, at_full_scale(k)), kFloorMs);
        txt_input[k]->setText(words::number_text(v));
        // Parsed back from the shown text, not taken from v: if the text is rounded, an untouched
        // field still compares equal on closing.
        s.value = number_of(txt_input[k]->text());
        if (!edit_allowed()) txt_input[k]->setReadOnly(true);
        // Connected after the text is set, so the handler is called once by hand below to give the
        // field its first colour.
        connect(txt_input[k], &QLineEdit::textChanged, this, [this, k] { field_changed(k); });
        field_changed(k);
    }

    // 3. and 4. The options: a channel without a module drives nothing.
    for (int c = 1; c <= 3; ++c) {
        const QString type =
            modelzorp::query_text(QStringLiteral("TY") + QString::number(c), kQueryTimeout);
        // Channels are asked for as "TY1" to "TY3"; one fitted or empty slot enables or disables
        // the same option under both outputs.
        const bool fitted = !type.startsWith(QLatin1String("NONE"));
        for (int o = 0; o < analog::kOutputCount; ++o) {
            // Output 2 (o = 1) with channel 3 gives 3 + 3 - 1 = 5, the last of the six buttons.
            QRadioButton* rb = rb_chn1[static_cast<size_t>(3 * o + c - 1)];
            rb->setText(QStringLiteral("Channel %1").arg(c));
            rb->setEnabled(fitted && edit_allowed());
        }
    }

    // 5. A driving channel without an option selects none.
    for (int o = 1; o <= analog::kOutputCount; ++o) {
        const int index = analog::driving_channel_index(
            rs232::query_hex_long(analog::drive_code(o), kFloorMs, false));
        // Indexes 0 to 2 are channels 1 to 3; a larger one leaves the whole frame unchecked.
        if (index < 3) rb_chn1[static_cast<size_t>(3 * (o - 1) + index)]->setChecked(true);
    }
    // Connected only after the current drivers are checked, so showing them sends nothing back to
    // the instrument.
    for (int k = 0; k < static_cast<int>(rb_chn1.size()); ++k)
        connect(rb_chn1[static_cast<size_t>(k)], &QRadioButton::toggled, this,
                when_loaded([this, k](bool on) {
                    // A change toggles two buttons, the old one off and the new one on; only the
                    // new one is to be sent.
                    if (on) option_clicked(k);
                }));

    // 6.
    lay_out();
    end_load();
}

bool frm_anachn::field_is_number(int k) const {
    return number_of(txt_input[static_cast<size_t>(k)]->text()).has_value();
}

// Only warns by colour. An entry that is not a number is held back later, when close_routine()
// refuses to close.
void frm_anachn::field_changed(int k) {
    dialogs::set_background(txt_input[static_cast<size_t>(k)], field_is_number(k) ? kWhite : kRed);
}

void frm_anachn::option_clicked(int k) {
    // Button 4 is output 2 and sends 4 % 3 = 1, which means channel 2: the drive word counts
    // channels from 0.
    const int output = k / 3 + 1;
    send_system(analog::drive_code(output) + hexstr::long_to_hex(k % 3, analog::kDriveDigits),
                kQueryTimeout);
    // Also after a skipped failure: what the instrument holds is then unknown.
    if (edit_allowed()) mainwin::config_changed();
}

// All fields are checked before the first one is sent, so a bad entry cannot leave the scalings
// half written. Disabled fields are exempt, since they are empty by design.
bool frm_anachn::close_routine() {
    // A field without a number keeps the dialog open, without a word.
    for (int k = 0; k < 4; ++k)
        if (txt_input[static_cast<size_t>(k)]->isEnabled() && !field_is_number(k)) return false;
    // Under the edit lock the dialog closes here with nothing sent.
    if (!edit_allowed()) return true;
    bool changed = false;
    for (int k = 0; k < 4; ++k) {
        const int output = output_of_field(k);
        const Scaling& s = scaling_[static_cast<size_t>(k)];
        // The jumpers are read again, but the value goes back to the scaling
        // it was read from: a mode changed meanwhile must not get the other
        // unit's number.
        read_mode(output);
        if (s.letter.isEmpty()) continue;
        const QLineEdit* field = txt_input[static_cast<size_t>(k)];
        // Goes out for each field that has a scaling, changed or not.
        send_system(QStringLiteral("AU") + QString::number(output) + s.letter +
                        field->text().trimmed(),
                    kQueryTimeout);
        // Compares numbers, not text, so retyping 1.5 as 1.50 is no change. If the loaded text was
        // not a number, any number entered counts as one.
        if (number_of(field->text()) != s.value) changed = true;
    }
    // Reported once after the loop, however many fields differ.
    if (changed) mainwin::config_changed();
    return true;
}

void frm_anachn::lay_out() {
    layout::start_layout(fr_ana[0], -1, -1, -1);
    layout::place_right_of(fr_ana[1], fr_ana[0], layout::kTopsAligned, 1);
    // All four titles get the width of the longest, so the input fields line up within each
    // column.
    double title_width = 0;
    for (QLabel* l : lb_title)
        title_width = std::max(title_width, layout::text_width_of(this, l->text()));
    for (int k = 0; k < 4; ++k) {
        QLabel* l = lb_title[static_cast<size_t>(k)];
        QLineEdit* t = txt_input[static_cast<size_t>(k)];
        layout::set_width(l, title_width + 120);
        layout::set_height(l, layout::height(t));
        const QGroupBox* frame = fr_ana[static_cast<size_t>(k / 2)];
        // Field 0 goes under the first frame and 1 under 0; field 2 goes under the second frame
        // and 3 under 2.
        if (at_full_scale(k))
            layout::place_below(l, lb_title[static_cast<size_t>(k - 1)], layout::kLeftsAligned, 1);
        else
            layout::place_below(l, frame, layout::kLeftsAligned, 1);
        layout::place_right_of(t, l, layout::kTopsAligned, 1);
        // Stretches the field to its frame's right edge: a frame at 100 with width 2295 ends at
        // 2395, so a field starting at 1400 becomes 995 wide. The field must therefore be placed
        // first.
        layout::set_width(t, layout::left(frame) + layout::width(frame) - layout::left(t));
    }
    layout::place_below(btn_exit, txt_input[3], layout::kRightsAligned, 1);
    // Sets the final horizontal position, flush with the second frame's right edge; the call
    // before it supplies the vertical one.
    layout::set_left(btn_exit,
                     layout::left(fr_ana[1]) + layout::width(fr_ana[1]) - layout::width(btn_exit));
    // The note at the left margin beside "E&xit", as many lines high as its
    // width needs.
    const double g = layout::layout_gap();
    // The width must be set before the height, which depends on how the text wraps. One gap is
    // kept at the left margin and one before Exit.
    layout::set_width(lb_desc, layout::left(btn_exit) - 2 * g);
    // heightForWidth() works in pixels, so the width is converted to pixels and the result back to
    // twips.
    layout::set_height(lb_desc, tw::from_pixels_y(lb_desc->heightForWidth(
                                    tw::to_pixels_x(layout::width(lb_desc)))));
    layout::set_top(lb_desc, layout::top(btn_exit));
    layout::set_left(lb_desc, g);
    layout::fit_form(this, lb_desc, fr_ana[1]);
}

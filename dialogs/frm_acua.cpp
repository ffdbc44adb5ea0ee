/*
 * Runs the calibration dialog of one amplifier channel: it reads the channel's settings, lets the
 * user choose a calibration type and edit full scale and loads, sends them and starts the
 * adjustment steps. What was read at opening stays as a snapshot, which scales the fields and can
 * be written back on leaving. A mask of pending steps ties this together: a new type or an edited
 * load sets it, a successful step clears its bits, and closing asks a question while bits remain.
 * Field, list and calibration button signals act only while the loaded flag is set.
 */
#include "dialogs/frm_acua.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/names.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "dialogs/acua_texts.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/wait.h"
#include "words/cf.h"
#include "words/chn.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace amp = words::amp;
using dialogs::kQueryTimeout;
using names::kCrLf;

namespace {

constexpr char kCcCode[] = "CC";
// A zero value beyond this is set to 0 at opening.
constexpr double kZeroValueLimit = 0.001;
// The list's height per entry: its designed height times 0.9.
constexpr double kListEntryHeight = 300 * 0.9;
// The firmware that settles at zero with a step of its own; older firmware
// gets a pause.
constexpr char kSettleFirmware[] = "1.32";
constexpr Long kWarning = 48;

const char* const kButtonPrompts[3] = {"Adjusting zero -- Please wait",
                                       "Doing the Positive Adjustment -- Please wait",
                                       "Doing the Negative Adjustment -- Please wait"};
// Indexed by button like the prompts; run_steps uses them for load types, where button k runs just
// one step.
const char kStepLetters[3] = {'A', 'B', 'C'};
// The constant each button's load prompt asks for.
const char kButtonConstants[3] = {'A', 'C', 'E'};

// cc('C') gives "CCC", which is a query as it stands and a set command once a number follows, as
// in "CCC0.5".
QString cc(char row) {
    return QLatin1String(kCcCode) + QLatin1Char(row);
}

// Channel 2 and letter B give "CL2B". The digit is built in here because the text goes to
// run_with_wait and not through send_channel, where the command layer inserts it.
QString step_command(char letter) {
    return QStringLiteral("CL") + QString::number(modelzorp::current_channel()) +
           QLatin1Char(letter);
}

QString module_name() {
    return modelzorp::channel_type(modelzorp::current_channel());
}

} // namespace

frm_acua::frm_acua(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_acua"), CloseBox::None) {
    lb_title = dialogs::make_control<QLabel>(this, QStringLiteral("lb_title"), 2895, 255);
    ls_list = dialogs::make_control<QListWidget>(this, QStringLiteral("ls_list"), 2895, 300);
    ls_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only member 0 of each control array is made here. form_load adds the others to the same
    // vectors, so higher indices are valid only after it.
    btn_acua_cal.push_back(
        dialogs::make_control<QPushButton>(this, QStringLiteral("btn_acua_cal_0"), 2055, 375));
    lb_value.push_back(
        dialogs::make_control<QLabel>(this, QStringLiteral("lb_value_0"), 1815, 315));
    txt_value.push_back(
        dialogs::make_control<QLineEdit>(this, QStringLiteral("txt_value_0"), 1455, 315));
    lb_unit.push_back(dialogs::make_control<QLabel>(this, QStringLiteral("lb_unit_0"), 735, 315));
    btn_next = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_next"), 1455, 375);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_next->setText(QStringLiteral("&Next Channel"));
    btn_exit->setText(QStringLiteral("E&xit"));
    set_escape_button(btn_exit);

    // Must come before the connections: it creates the buttons and rows that the loops below
    // index, and the handlers cannot run while it fills them.
    form_load();

    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });
    connect(btn_next, &QPushButton::clicked, this, [this] { request_close(Leave::NextChannel); });
    for (int k = 0; k < 3; ++k)
        connect(btn_acua_cal[k], &QPushButton::clicked, this,
                when_loaded([this, k](bool) { btn_acua_cal_click(k); }));
    list_choice::on_chosen(ls_list, this, when_loaded([this](int) { ls_list_click(); }));
    for (int i = 0; i < kRowCount; ++i)
        connect(txt_value[i], &QLineEdit::textChanged, this,
                when_loaded([this, i](const QString&) { txt_value_change(i); }));
    enable_technical_report();

    // resizeEvent does nothing until this is set, because form_resize places controls by index and
    // needs them all.
    laid_out_ = true;
    form_resize();
    centre_on_screen();
    btn_exit->setFocus();
}

// ---- Opening ---------------------------------------------------------------------------

void frm_acua::form_load() {
    // 1. The edit permission, once.
    begin_load();
    // 2. and 3.
    reset_non_zero_zero_value();
    // Read after the zero check, so that a zero value just set to 0.0 enters the snapshot as 0 and
    // a later restore does not bring the old one back.
    read_snapshot();
    pending_steps_ = 0;

    // 4. The controls; the value fields follow the full-scale field's state.
    for (int k = 1; k < 3; ++k)
        layout::load_show_button(this, btn_acua_cal, k);
    btn_acua_cal[1]->setText(QStringLiteral("Positive Calibration"));
    btn_acua_cal[2]->setText(QStringLiteral("Negative Calibration"));
    for (int i = 1; i < kRowCount; ++i) {
        layout::load_member(lb_value, i);
        layout::load_member(txt_value, i);
        layout::load_member(lb_unit, i);
    }
    // No number rule is attached, so leaving a field with bad text brings no message; check_values
    // judges the texts when a calibration button is pressed.
    for (QLineEdit* t : txt_value)
        new dialogs::EntryField(this, t); // selects its text on entry
    // Enter in a QDialog clicks an auto-default button. With that turned off, Enter in a value
    // field cannot start a calibration or leave the channel.
    for (QPushButton* b : btn_acua_cal)
        b->setAutoDefault(false);
    btn_next->setAutoDefault(false);
    btn_exit->setAutoDefault(false);
    enable_for_editing({txt_value[0], txt_value[1], txt_value[2], txt_value[3], ls_list});

    // 5.
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Calibrate")));
    lb_title->setText(QStringLiteral("Calibration Type"));
    lb_value[kFullScaleRow]->setText(QStringLiteral("Full Scale"));

    // 6. A type the module does not offer selects nothing and stays as stored.
    const QStringList types = amp::type_texts(modelzorp::current_type_prefix());
    ls_list->addItems(types);
    // The row number in the list is the type code itself, so a stored code at or above the list's
    // size is one the module does not offer.
    const int stored = amp::unpack(cf_read_).type;
    ls_list->setCurrentRow(stored < types.size() ? stored : -1);
    if (stored >= types.size()) ls_list->clearSelection();

    // 7.
    for (int i : {kFullScaleRow, kPositiveRow, kNegativeRow}) {
        lb_value[i]->show();
        txt_value[i]->show();
        lb_unit[i]->show();
    }
    lb_value[kZeroRow]->hide();
    txt_value[kZeroRow]->hide();
    lb_unit[kZeroRow]->hide();
    layout::set_height(ls_list, kListEntryHeight * types.size());

    // 8.
    txt_value[kFullScaleRow]->setText(tolz::double_text(fs_read_.value_or(0)));
    // Outside mV/V the constants are fractions of the full scale: 500 and a CCC of 0.5 show 250. A
    // value that could not be read shows as 0 but stays empty in the snapshot.
    txt_value[kPositiveRow]->setText(tolz::double_text(display_factor() * cc_read_[2].value_or(0)));
    txt_value[kNegativeRow]->setText(tolz::double_text(display_factor() * cc_read_[4].value_or(0)));

    // 9. Exit first, then the fields, then the calibration buttons.
    QWidget* previous = btn_exit;
    for (QWidget* w :
         {static_cast<QWidget*>(txt_value[0]), static_cast<QWidget*>(txt_value[1]),
          static_cast<QWidget*>(txt_value[2]), static_cast<QWidget*>(txt_value[3]),
          static_cast<QWidget*>(btn_acua_cal[0]), static_cast<QWidget*>(btn_acua_cal[1]),
          static_cast<QWidget*>(btn_acua_cal[2]), static_cast<QWidget*>(ls_list),
          static_cast<QWidget*>(btn_next)}) {
        // One call links one pair, so previous has to move on for the chain to run from Exit
        // through to Next.
        setTabOrder(previous, w);
        previous = w;
    }

    // 10.
    apply_calibration_type();
    end_load();
}

// Needs begin_load before it, which settles edit_allowed. A reading of 0.0005 passes silently,
// while -0.002 brings the warning and sends "CCA0.0". The negated comparison also lets a NaN leave
// without a message.
void frm_acua::reset_non_zero_zero_value() {
    const Single zero = modelzorp::query_channel_single(cc('A'), kQueryTimeout);
    // Under the edit lock the value is only shown, so nothing is said of setting it.
    if (!(std::fabs(zero) > kZeroValueLimit) || !edit_allowed()) return;
    dialogs::show_message(QStringLiteral("Warning: Non-zero Zero Value seen:") +
                              tolz::single_text(zero) + kCrLf + QStringLiteral("Setting to 0.0"),
                          QStringLiteral("OK"), kWarning);
    send_channel(cc('A') + QStringLiteral("0.0"));
}

// Numbers are kept as optionals, so an unreadable reply stays distinct from a stored 0. Entries 0
// to 5 of cc_read_ are CCA to CCF; the positive field uses entry 2 and the negative one entry 4.
void frm_acua::read_snapshot() {
    cf_read_ = modelzorp::query_channel_hex_long(QLatin1String(words::cf::kCf));
    at_b_read_ = modelzorp::query_channel_text(QStringLiteral("@B"), kQueryTimeout);
    fs_read_ = tolz::to_double_dot(
        modelzorp::query_channel_text(QLatin1String(words::chn::kFs), kQueryTimeout));
    for (int i = 0; i < 6; ++i)
        cc_read_[i] =
            tolz::to_double_dot(modelzorp::query_channel_text(cc(char('A' + i)), kQueryTimeout));
}

// Goes by the type word read at opening, not by the type now selected, because it describes the
// scaling the fields were first filled with. The pass through Single gives the full scale the
// instrument's precision.
double frm_acua::display_factor() const {
    if (cf_read_ & amp::kMvPerV) return 1;
    return static_cast<double>(static_cast<Single>(fs_read_.value_or(0)));
}

// ---- The calibration type ----------------------------------------------------------------

int frm_acua::selected_type() const {
    // With no row selected the stored type answers. A type the module does not list thus still
    // gets its captions, while type_offered keeps the calibration buttons disabled.
    const int row = list_choice::selected_row(ls_list);
    return row >= 0 ? row : amp::unpack(cf_read_).type;
}

bool frm_acua::type_offered() const {
    return list_choice::selected_row(ls_list) >= 0;
}

void frm_acua::show_type_rows(int type) {
    const acua::TypeCaptions c = acua::type_captions(type, modelzorp::current_type_prefix());
    btn_acua_cal[0]->setText(c.cal_button);
    lb_value[kZeroRow]->setText(c.zero_row);
    lb_value[kPositiveRow]->setText(c.positive_row);
    lb_value[kNegativeRow]->setText(c.negative_row);
    const QString value_unit = c.mv_per_v ? QStringLiteral("mV/V") : unit_;
    for (int i = kZeroRow; i < kRowCount; ++i)
        lb_unit[i]->setText(value_unit);
    // Hiding this row changes more than the look: check_values and write_values skip hidden rows,
    // so for a positive-only type the negative load is neither checked nor sent.
    for (QWidget* w : {static_cast<QWidget*>(lb_value[kNegativeRow]),
                       static_cast<QWidget*>(txt_value[kNegativeRow]),
                       static_cast<QWidget*>(lb_unit[kNegativeRow])})
        w->setVisible(!c.positive_only);
    // Load types run one step per button. For the other types button 0 runs the whole sequence, so
    // these two are hidden.
    btn_acua_cal[1]->setVisible(c.load);
    btn_acua_cal[2]->setVisible(c.load && !c.positive_only);
    // A stored type the module does not offer is never calibrated: a type
    // must be chosen first.
    for (QPushButton* b : btn_acua_cal)
        b->setEnabled(edit_allowed() && type_offered());
}

// Runs at opening, after a choice in the list and after a resize, and sends the type word unless
// the dialog is locked. The unit is read first because show_type_rows puts unit_ on the value
// rows.
void frm_acua::apply_calibration_type() {
    unit_ = words::chn::unit_name_from_reply(
        modelzorp::query_channel_text(QLatin1String(words::chn::kUn), kQueryTimeout));
    show_type_rows(selected_type());
    lb_unit[kFullScaleRow]->setText(unit_);
    // Until the user chooses a type the word goes back as it was read;
    // a chosen type keeps only the module's bits 0-23.
    Long word = cf_read_;
    if (type_chosen_) {
        amp::AmpFlags f = amp::unpack(cf_read_);
        f.type = selected_type();
        f.other_bits = 0;
        word = amp::pack(f);
    }
    send_channel(QLatin1String(words::cf::kCf) + hexstr::long_to_hex(word, words::cf::kCfDigits));
}

void frm_acua::ls_list_click() {
    // Set before the apply, or the word would go out as it was read and the choice would not reach
    // the instrument.
    type_chosen_ = true;
    pending_steps_ = kZeroStep | kPositiveStep;
    apply_calibration_type();
}

// ---- Fields ------------------------------------------------------------------------------

std::optional<double> frm_acua::field_value(int row) const {
    return tolz::to_double(txt_value[row]->text());
}

void frm_acua::txt_value_change(int row) {
    double full_scale = 0;
    if (!tolz::check_double_text(txt_value[kFullScaleRow]->text(), full_scale, tolz::kPositive,
                                 QString())
             .isEmpty())
        return;
    if (row != kFullScaleRow) {
        pending_steps_ = kZeroStep | kPositiveStep;
        return;
    }
    // In mV/V the values do not depend on the full scale. Otherwise both loads are recalculated
    // from the constants read at opening: a new full scale of 200 with a CCC of 0.5 gives 100.
    if (amp::is_mv_per_v(selected_type())) return;
    // Clears the loaded flag for the two setText calls, whose textChanged signals would otherwise
    // come back here and mark steps pending.
    Unloaded mute(*this);
    txt_value[kPositiveRow]->setText(
        tolz::format_sig_digits(full_scale * cc_read_[2].value_or(0), full_scale, 8));
    txt_value[kNegativeRow]->setText(
        tolz::format_sig_digits(full_scale * cc_read_[4].value_or(0), full_scale, 8));
}

// Captions are taken from the labels, so the messages use the wording of the type being shown.
QString frm_acua::check_values() const {
    std::vector<acua::ValueRow> rows;
    for (int i = kZeroRow; i < kRowCount; ++i)
        if (!txt_value[i]->isHidden()) rows.push_back({lb_value[i]->text(), txt_value[i]->text()});
    return acua::check_values(lb_value[kFullScaleRow]->text(), txt_value[kFullScaleRow]->text(),
                              rows, amp::is_mv_per_v(selected_type()));
}

void frm_acua::write_values() {
    // Only what reads as a number goes out (Tech-Exit writes unchecked fields).
    const auto fs = field_value(kFullScaleRow);
    if (!fs) return;
    const Single full_scale = static_cast<Single>(*fs);
    // The full scale goes first and the loads follow as fractions of it: 250 at a full scale of
    // 500 is sent as "CCC0.5". A full scale of 0 is sent too, but then the method stops, as it
    // cannot be divided by.
    send_channel(QLatin1String(words::chn::kFs) + tolz::single_text(full_scale));
    const bool mv = amp::is_mv_per_v(selected_type());
    if (!mv && full_scale == 0) return;
    for (int i = kZeroRow; i < kRowCount; ++i) {
        if (txt_value[i]->isHidden()) continue;
        const auto v = field_value(i);
        if (!v) continue;
        Single value = static_cast<Single>(*v);
        if (!mv) value /= full_scale;
        // Rows 1, 2 and 3 map to A, C and E: for row 2, 'A' + 4 - 2 is 'C'.
        send_channel(cc(char('A' + 2 * i - 2)) + tolz::single_text(value));
    }
}

// ---- Calibration steps --------------------------------------------------------------------

void frm_acua::btn_acua_cal_click(int k) {
    if (!edit_allowed()) return;
    // 1. and 2.
    const QString bad = check_values();
    if (!bad.isEmpty()) {
        dialogs::show_message(bad, QStringLiteral("OK"), kWarning);
        return;
    }
    // Comes before confirm_load, which reads the full scale and the constant back from the
    // instrument to name the load. Cancel there stops the step, not this write.
    write_values();
    const int type = selected_type();
    // The hidden negative field mirrors the positive one, 250 giving -250. A changed text marks
    // steps pending through txt_value_change, so this has to stay ahead of the steps that clear
    // them.
    if (amp::is_positive_only(type)) {
        const Single positive = static_cast<Single>(field_value(kPositiveRow).value_or(0));
        txt_value[kNegativeRow]->setText(tolz::single_text(-positive));
    }
    const bool load = amp::is_load(type);
    // 3. to 10. Every button asks first, also the zero of a shunt, remote or
    // mV/V sequence (there the load is normally 0, the transducer unloaded),
    // so that no step runs with a load the user did not confirm.
    if (confirm_load(k)) {
        // Disabling the window blocks its controls while the instrument works, and also makes
        // apply_after_resize leave the type word alone.
        setEnabled(false);
        // Started after the load question, so the user's thinking time is not counted; 2500 ms are
        // reported as 2.5 seconds.
        const double started = tolz::ms_clock();
        QString step_name;
        int settled = 0;
        const QString reply = run_steps(k, step_name, settled);
        const QString elapsed = acua::elapsed_text((tolz::ms_clock() - started) / 1000);
        // A failed step leaves pending_steps_ as it was, so steps that were due remain due when
        // the dialog is closed.
        if (reply != QLatin1String("OK"))
            dialogs::show_message(acua::failure_text(step_name, reply, elapsed),
                                  QStringLiteral("OK"), kWarning);
        else
            report_success(k, elapsed, settled);
        setEnabled(true);
    }
    // 11.
    if (load && k < 2 && btn_acua_cal[k + 1]->isVisible()) btn_acua_cal[k + 1]->setFocus();
}

// Works with figures read back from the instrument, not with the fields: full scale 500 and
// constant 0.5 ask for a load of 250. Only the first button, index 0, lets the step run.
bool frm_acua::confirm_load(int k) {
    const Single constant = modelzorp::query_channel_single(cc(kButtonConstants[k]), kQueryTimeout);
    const Single full_scale =
        static_cast<Single>(tolz::to_double_dot(modelzorp::query_channel_text(
                                                    QLatin1String(words::chn::kFs), kQueryTimeout))
                                .value_or(0));
    const QString prompt =
        QStringLiteral("Put a load of ") + tolz::single_text(full_scale * constant) + u' ' + unit_ +
        QStringLiteral(" on transducer ") + kCrLf + QStringLiteral(" connected to the ") +
        module_name() + QStringLiteral(" in slot ") +
        QString::number(modelzorp::current_channel()) + u'.';
    return dialogs::show_message(prompt, QStringLiteral("OK|Cancel")) == 0;
}

QString frm_acua::run_steps(int k, QString& step_name, int& settled) {
    const int type = selected_type();
    if (amp::is_load(type)) {
        step_name = QStringLiteral("Calibration");
        // Button 2 gives 4, the bit of its own step. It can be set before the reply is known
        // because the caller uses it only after "OK".
        settled = 1 << k;
        return wait::run_with_wait(QStringLiteral("CALIBRATION"),
                                   QString::fromLatin1(kButtonPrompts[k]),
                                   step_command(kStepLetters[k]));
    }
    // The whole sequence, up to the first step that does not answer "OK".
    auto step = [&](const char* name, const char* prompt, const QString& command) {
        // Set before the command runs, so that after a failure it names the step that failed.
        step_name = QString::fromLatin1(name);
        return wait::run_with_wait(step_name, QString::fromLatin1(prompt), command);
    };
    QString reply = step("Zero_Calibration", kButtonPrompts[0], step_command('A'));
    if (reply != QLatin1String("OK")) return reply;
    reply = step("+ Calibration", kButtonPrompts[1], step_command('B'));
    if (reply != QLatin1String("OK")) return reply;
    if (!amp::is_positive_only(type)) {
        // Versions compare as text, character by character.
        const bool settles_itself = modelzorp::firmware_version() > QLatin1String(kSettleFirmware);
        // The reply is not looked at: the negative step follows in either case, and its own reply
        // decides.
        step("0 settling", "Settling at Zero -- Please wait",
             settles_itself ? step_command('D') : QString());
        reply = step("- Calibration", kButtonPrompts[2], step_command('C'));
        if (reply != QLatin1String("OK")) return reply;
    }
    // Reached only when the sequence went through. A positive-only type clears all bits as well,
    // since it has no negative step to wait for.
    settled = kAllSteps;
    return reply;
}

void frm_acua::report_success(int k, const QString& elapsed, int settled) {
    acua::Results r;
    r.gna = modelzorp::query_channel_long(QStringLiteral("GNA"), kQueryTimeout);
    r.gnb = modelzorp::query_channel_long(QStringLiteral("GNB"), kQueryTimeout);
    r.gnc = modelzorp::query_channel_long(QStringLiteral("GNC"), kQueryTimeout);
    // The order must follow the letters B to F, as entry i receives the answer to CC with the
    // letter 'B' + i.
    Single* cc_values[5] = {&r.ccb, &r.ccc, &r.ccd, &r.cce, &r.ccf};
    for (int i = 0; i < 5; ++i)
        *cc_values[i] = modelzorp::query_channel_single(cc(char('B' + i)), kQueryTimeout);
    acua::Adjustment which = acua::Adjustment::Channel;
    if (amp::is_load(selected_type()))
        which = k == 0   ? acua::Adjustment::Zero
                : k == 1 ? acua::Adjustment::Positive
                         : acua::Adjustment::Negative;
    const acua::Report report = acua::adjustment_report(
        which, r, vrk_mode::tech_bit2_set(), module_name(), modelzorp::current_channel(), elapsed);
    dialogs::show_message(report.text, QStringLiteral("OK"), report.style);
    // On a load type with the zero and positive steps due, button 0 settles only the zero, so
    // closing still asks until button 1 has succeeded too.
    pending_steps_ &= ~settled;
}

// ---- Leaving -------------------------------------------------------------------------------

bool frm_acua::close_routine() {
    if (!leave_check()) return false;
    // From here on, late signals and a queued apply find the dialog not loaded and send nothing.
    set_loaded(false);
    return true;
}

// Tells whether the dialog may close. The list of changes only explains the question and does not
// decide whether it is asked: with steps pending it appears even when each field is back at its
// old value.
bool frm_acua::leave_check() {
    // Locked, nothing was written that could need putting back.
    if (!edit_allowed() || pending_steps_ == 0 || skip_leave_check_) return true;
    // Compared in single precision, the precision the instrument keeps.
    auto differs = [](std::optional<double> field, double read) {
        // A field that is not a number counts as changed without a comparison.
        return !field || static_cast<Single>(*field) != static_cast<Single>(read);
    };
    QString changes;
    if (selected_type() != amp::unpack(cf_read_).type)
        changes += QStringLiteral("   Calibration Type changed") + kCrLf;
    const auto fs = field_value(kFullScaleRow);
    if (differs(fs, fs_read_.value_or(0)))
        changes += QStringLiteral("   Full Scale changed") + kCrLf;
    if (fs && *fs != 0) {
        // Brings the fields back to the stored form with the scale of opening: 250 / 500 is
        // compared with a CCC of 0.5.
        const double factor = display_factor();
        auto value_differs = [&](int row, int constant) {
            const auto v = field_value(row);
            const double read = cc_read_[constant].value_or(0);
            // With a stored full scale of 0 the field showed 0.
            if (factor == 0) return !v || *v != 0;
            return differs(v ? std::optional<double>(*v / factor) : std::nullopt, read);
        };
        if (value_differs(kPositiveRow, 2)) changes += QStringLiteral("   + Value changed") + kCrLf;
        if (value_differs(kNegativeRow, 4)) changes += QStringLiteral("   - Value changed") + kCrLf;
    }
    QString buttons = QStringLiteral("Yes|?!No");
    // Appended last because the answers are tested by index: 0 restores, 2 writes the fields as
    // they stand, and the rest keeps the dialog open.
    if (vrk_mode::tech_bit2_set()) buttons += QStringLiteral("|Tech-Exit, no restore");
    const Integer answer =
        dialogs::show_message(QStringLiteral("Channel not properly calibrated.") + kCrLf + changes +
                                  QStringLiteral("Restore original values?"),
                              buttons);
    if (answer == 0) {
        restore_snapshot();
        return true;
    }
    if (answer == 2) {
        write_values();
        return true;
    }
    return false;
}

void frm_acua::restore_snapshot() {
    // The word goes back exactly as read, with the bits that a chosen type had cleared. All six
    // constants follow, not just those behind the fields.
    send_channel(QLatin1String(words::cf::kCf) +
                 hexstr::long_to_hex(cf_read_, words::cf::kCfDigits));
    // A value that did not come as a number cannot be put back.
    if (!at_b_read_.isEmpty()) send_channel(QStringLiteral("@B") + at_b_read_);
    if (fs_read_) send_channel(QLatin1String(words::chn::kFs) + tolz::double_text(*fs_read_));
    for (int i = 0; i < 6; ++i)
        if (cc_read_[i]) send_channel(cc(char('A' + i)) + tolz::double_text(*cc_read_[i]));
}

// ---- Window --------------------------------------------------------------------------------

void frm_acua::mousePressEvent(QMouseEvent* e) {
    InstrumentDialog::mousePressEvent(e);
    // Only a press on the window itself, not on one of its controls.
    if (childAt(e->position().toPoint())) return;
    // Works as a switch: once set, the next press on the bare window clears it, whatever the
    // button or keys.
    if (skip_leave_check_) {
        skip_leave_check_ = false;
        return;
    }
    // Like "Tech-Exit", leaving without the question is for technicians.
    if (e->button() == Qt::RightButton &&
        e->modifiers() == (Qt::ControlModifier | Qt::AltModifier) && vrk_mode::tech_bit2_set())
        skip_leave_check_ = true;
}

void frm_acua::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    // form_resize ends by fitting the window, and a resize made there would come back here;
    // in_resize_ stops that from nesting.
    if (!laid_out_ || in_resize_) return;
    in_resize_ = true;
    form_resize();
    in_resize_ = false;
    // From the event loop, once, and never inside an exchange.
    if (loaded() && !apply_queued_) {
        // Further resizes find the mark set and start no second timer, so a burst of them leads to
        // one apply.
        apply_queued_ = true;
        QTimer::singleShot(0, this, &frm_acua::apply_after_resize);
    }
}

void frm_acua::apply_after_resize() {
    // During an exchange the call puts itself off by 10 ms. The mark stays set meanwhile, so new
    // resizes do not start a second chain of timers.
    if (rs232::busy()) {
        QTimer::singleShot(10, this, &frm_acua::apply_after_resize);
        return;
    }
    apply_queued_ = false;
    // Since the resize the dialog may have begun to close or to calibrate. The apply is then
    // dropped, not put off.
    if (loaded() && isEnabled() && !closing() && !closed()) apply_calibration_type();
}

// Positions are relative, so a control must be placed before another refers to it: the list under
// the title, the rows down from the list, Exit under the last row and Next to its left. Hidden
// rows keep their place in the chain.
void frm_acua::form_resize() {
    layout::start_layout(lb_title, -1, -1, -1);
    layout::place_below(ls_list, lb_title, layout::kLeftsAligned, 0);
    layout::place_right_of(btn_acua_cal[0], lb_title, layout::kTopsAligned, 1);
    for (int k = 1; k < 3; ++k)
        layout::place_below(btn_acua_cal[k], btn_acua_cal[k - 1], layout::kLeftsAligned, 1);
    for (int i = 0; i < kRowCount; ++i) {
        layout::place_below(lb_value[i], i == 0 ? static_cast<QWidget*>(ls_list) : lb_value[i - 1],
                            layout::kLeftsAligned, 1);
        layout::place_right_of(txt_value[i], lb_value[i], layout::kTopsAligned, 1);
        layout::place_right_of(lb_unit[i], txt_value[i], layout::kTopsAligned, 1);
    }
    layout::place_below(btn_exit, lb_unit[kNegativeRow], layout::kRightsAligned, 1);
    layout::place_left_of(btn_next, btn_exit, layout::kTopsAligned, 1);
    layout::fit_form(this, btn_exit, btn_acua_cal[0]);
}

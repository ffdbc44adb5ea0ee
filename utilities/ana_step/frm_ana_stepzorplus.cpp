/*
 * Builds the stepper's window from what the instrument reports, then serves clicks one at a time.
 * Loading has a fixed order: the modes and points go into outputs_, the level captions are made
 * from the modes, and the layout measures the finished texts. From the first tick on, the buttons
 * and the close box only set request_ or exit_flag_ and wake run_loop, which drives the outputs,
 * opens the keypad or ends the program. in_pass_ keeps a second pass from starting inside a
 * running one, and after finished_ no pass starts at all.
 */
#include "utilities/ana_step/frm_ana_stepzorplus.h"

#include "common/layout.h"
#include "common/names.h"
#include "common/vrk_mode.h"
#include "dialogs/frm_key.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "platform/twips.h"
#include "words/analog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace analog = words::analog;

namespace {

// Every exchange at the link's floor: the typed readers take milliseconds,
// the set command seconds.
constexpr double kFloorMs = -200;
constexpr double kSetTimeout = -0.2;

// Sizes in twips.
constexpr double kOptionHeight = 240;
constexpr double kOptionLeft = 120;
// Room for the option's round box beside its caption.
constexpr double kOptionBox = 360;
constexpr double kButtonHeight = 375;
constexpr double kMinimumButtonWidth = 1215;

const QString kCalFont = QStringLiteral("Courier New");
constexpr Single kCalFontSize = 8.25f;

// The widest command lb_info shows, twice.
const QString kWidestInfo =
    QStringLiteral("AOA65535.0") + names::kCrLf + QStringLiteral("AOB65535.0");

} // namespace

frm_ana_stepzorplus::frm_ana_stepzorplus(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("frm_ana_stepzorplus"));
    setWindowTitle(QStringLiteral("Analog Output Stepper"));
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 8.25f, 0);

    fr_volts = new QGroupBox(this);
    fr_volts->setObjectName(QStringLiteral("fr_volts"));
    fr_volts->setTitle(QStringLiteral("Volts"));
    lb_cal = new QLabel(this);
    lb_cal->setObjectName(QStringLiteral("lb_cal"));
    lb_cal->setTextFormat(Qt::PlainText);
    lb_cal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout::set_font(lb_cal, kCalFont, kCalFontSize, 0);
    btn_key = new QPushButton(QStringLiteral("Keypad"), this);
    btn_key->setObjectName(QStringLiteral("btn_key"));
    btn_exit = new QPushButton(QStringLiteral("E&xit"), this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    for (QPushButton* b : {btn_key, btn_exit})
        b->setAutoDefault(false);
    lb_info = new QLabel(QStringLiteral("Label1"), this);
    lb_info->setObjectName(QStringLiteral("lb_info"));
    lb_info->setTextFormat(Qt::PlainText);
    lb_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Copied from lb_cal, so it has to come after lb_cal got its own font.
    layout::copy_font(lb_info, lb_cal);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // form_load starts the timer as its last step and first_tick stops it, so it fires once per
    // load.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &frm_ana_stepzorplus::first_tick);
    connect(btn_key, &QPushButton::clicked, this, [this] { ask(kKeypadRequest); });
    connect(btn_exit, &QPushButton::clicked, this, [this] {
        exit_flag_ = true;
        wake_loop();
    });
    program_end_ = [] { QCoreApplication::quit(); };
}

frm_ana_stepzorplus::~frm_ana_stepzorplus() = default;

// ---- Loading ----------------------------------------------------------------------------

void frm_ana_stepzorplus::form_load() {
    // 1.
    Timer1->stop();
    // The controls stay disabled until first_tick, so no level can be clicked while the window is
    // still loading.
    enable_controls(false);
    modelzorp::connect_instrument();
    exit_flag_ = false;
    // 2. to 4.
    read_outputs();
    make_levels();
    lay_out();
    platform::twips::set_fixed_border(this);
    show();
    // 5.
    Timer1->start();
}

void frm_ana_stepzorplus::read_outputs() {
    QString table;
    for (int n = 1; n <= analog::kOutputCount; ++n) {
        // outputs_ has 2 places and points has 6; analog::kOutputCount and
        // analog::kPointsPerOutput must not exceed them.
        ana_step::OutputCalibration& o = outputs_[static_cast<size_t>(n - 1)];
        o.mode = rs232::query_long(analog::mode_code(n), kFloorMs);
        for (int j = 0; j < analog::kPointsPerOutput; ++j) {
            // Read as a Single, held as a Double.
            o.points[static_cast<size_t>(j)] =
                rs232::query_single(analog::point_code(n, j), kFloorMs);
            table +=
                ana_step::calibration_line(n, j, o.points[static_cast<size_t>(j)]) + names::kCrLf;
        }
    }
    lb_cal->setText(table);
}

// Needs the modes from read_outputs for the captions. Each call appends to rb_val while the
// placing below starts again at index 0, so form_load is meant to run once per window.
void frm_ana_stepzorplus::make_levels() {
    const int mode1 = outputs_[0].mode;
    const int mode2 = outputs_[1].mode;
    double widest = 0;
    for (int b = 0; b < ana_step::kLevelCount; ++b) {
        auto* rb = new QRadioButton(fr_volts);
        rb->setObjectName(QStringLiteral("rb_val_%1").arg(b));
        rb->setText(ana_step::level_caption(b, mode1, mode2));
        widest = std::max(widest, layout::text_width_of(this, rb->text()));
        // clicked, unlike toggled, also comes when the checked button is clicked again, so the
        // same level can be sent a second time.
        connect(rb, &QRadioButton::clicked, this, [this, b] { ask(kLevelRequest + b); });
        rb_val.push_back(rb);
    }
    // Stacked one row apart from one row below the frame's top edge.
    for (int b = 0; b < ana_step::kLevelCount; ++b) {
        QRadioButton* rb = rb_val[static_cast<size_t>(b)];
        layout::set_width(rb, widest + kOptionBox);
        layout::set_height(rb, kOptionHeight);
        layout::set_left(rb, kOptionLeft);
        // Level 0 sits at 240 twips, level 15 at 3840 and level 30 at 7440, so the last row ends
        // at 7680. The frame's 32.5 rows make 7800, which leaves 120 below it.
        layout::set_top(rb, (b + 1) * kOptionHeight);
    }
    layout::set_width(fr_volts, widest + kOptionBox + 2 * kOptionLeft);
    layout::set_height(fr_volts, (ana_step::kLevelCount + 1.5) * kOptionHeight);
}

// Places each control against the one before: the table beside the frame, then Keypad, Exit and
// lb_info under it. Sizes must be set before a neighbour is placed against them.
void frm_ana_stepzorplus::lay_out() {
    const double gap = layout::layout_gap();
    layout::start_layout(fr_volts, 60, -1, -1);
    double h = 0, w = 0;
    layout::measure_text_in_font(this, lb_cal, lb_cal->text(), h, w);
    layout::set_width(lb_cal, w + gap);
    layout::set_height(lb_cal, h);
    layout::place_right_of(lb_cal, fr_volts, layout::kTopsAligned, 1);
    // A column of equal widths under the table.
    layout::set_width(btn_key, std::max(kMinimumButtonWidth, layout::width(lb_cal)));
    layout::set_height(btn_key, kButtonHeight);
    layout::copy_size(btn_exit, btn_key);
    layout::place_below(btn_key, lb_cal, layout::kLeftsAligned, 1);
    layout::place_below(btn_exit, btn_key, layout::kLeftsAligned, 1);
    // Measured on the widest commands, not on the text now in the label, so that the two lines set
    // later fit in height. Only h is used; the width follows the buttons.
    layout::measure_text_in_font(this, lb_info, kWidestInfo, h, w);
    layout::set_width(lb_info, layout::width(btn_key));
    layout::set_height(lb_info, h + gap);
    layout::place_below(lb_info, btn_exit, layout::kLeftsAligned, 1);
    layout::fit_form(this, fr_volts, lb_info);
}

// ---- The loop ---------------------------------------------------------------------------
//
// Buttons only record a request; the loop carries it out. It runs whenever
// there is something to do and otherwise waits in the event loop.

void frm_ana_stepzorplus::first_tick() {
    Timer1->stop();
    vrk_mode::reload_tech_mode();
    // Must come before setFocus, since a disabled widget does not take the focus.
    enable_controls(true);
    // The focus alone neither selects the level nor sends it.
    rb_val[static_cast<size_t>(ana_step::kMiddleLevel)]->setFocus();
    // Only the request is cleared. exit_flag_ is kept, so a close made between show and this tick
    // ends the program in the pass below.
    request_ = kNoRequest;
    loop_started_ = true;
    run_loop();
}

// There is one place for a request: a later one replaces an earlier one that has not been carried
// out.
void frm_ana_stepzorplus::ask(Integer request) {
    request_ = request;
    wake_loop();
}

void frm_ana_stepzorplus::wake_loop() {
    // The zero timer starts the pass after the click or close handler has returned. During a pass
    // none is needed, as the running loop looks at the flags again before it stops.
    if (loop_started_ && !in_pass_ && !finished_)
        QTimer::singleShot(0, this, &frm_ana_stepzorplus::run_loop);
}

void frm_ana_stepzorplus::run_loop() {
    // Events can be handled while a pass waits, for instance in the keypad's own event loop. A
    // pass already queued may then arrive here and must return.
    if (!loop_started_ || in_pass_ || finished_) return;
    in_pass_ = true;
    for (;;) {
        // Looked at before the request, so leaving wins over a level asked for at the same time.
        if (exit_flag_) {
            end_program();
            break;
        }
        if (request_ == kNoRequest) break;
        if (request_ == kKeypadRequest) {
            open_keypad();
        } else if (request_ >= kLevelRequest && request_ < kLevelRequest + ana_step::kLevelCount) {
            enable_controls(false);
            // Request 2015 becomes level 15, the middle one. The valid range is 2000 to 2030;
            // other values do nothing and are cleared.
            drive_outputs(request_ - kLevelRequest);
            enable_controls(true);
        }
        // Cleared after the work, so a request recorded meanwhile is dropped. Exit has its own
        // flag and survives; the next turn finds it.
        request_ = kNoRequest;
    }
    in_pass_ = false;
}

// Each output converts the level by its own mode and points: level 15 gives the counts for 0 V on
// a volts output and for 12 mA on a milliamperes output. The label changes only after both
// commands were sent.
void frm_ana_stepzorplus::drive_outputs(int b) {
    QString info;
    for (int n = 1; n <= analog::kOutputCount; ++n) {
        const QString command = ana_step::drive_command(
            n, ana_step::level_counts(b, outputs_[static_cast<size_t>(n - 1)]));
        modelzorp::send_command(command, kSetTimeout);
        info += command + names::kCrLf;
    }
    lb_info->setText(info);
}

void frm_ana_stepzorplus::open_keypad() {
    enable_controls(false);
    {
        frm_key keypad(this);
        keypad.exec();
    }
    enable_controls(true);
}

void frm_ana_stepzorplus::enable_controls(bool on) {
    // The window's own controls, not the window: the keypad is its child
    // and must stay usable.
    fr_volts->setEnabled(on);
    btn_exit->setEnabled(on);
    btn_key->setEnabled(on);
}

void frm_ana_stepzorplus::end_program() {
    modelzorp::send_command(QString::fromLatin1(analog::kEndDirectDrive), kSetTimeout);
    // Set before the callback, so that a close event arriving while the program ends is accepted
    // at once.
    finished_ = true;
    hide();
    if (program_end_) program_end_();
}

void frm_ana_stepzorplus::closeEvent(QCloseEvent* e) {
    if (finished_) {
        e->accept();
        return;
    }
    // Closing counts as Exit: the loop sends "AO-1" and ends the program.
    exit_flag_ = true;
    wake_loop();
    if (close_refused_) {
        e->accept();
        return;
    }
    close_refused_ = true;
    e->ignore();
}

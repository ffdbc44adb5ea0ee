/*
 * Shows a modal window with a moving bar while one command runs. show_modal sizes and fills the
 * window and starts two timers before entering the event loop. The first timer runs the command
 * and hands the reply to the wait module, or just waits if the command is empty, and then closes
 * the window. The second redraws the bar whenever events are handled. Until unload_now sets the
 * unloading flag, attempts to close the window are refused.
 */
#include "link/frm_wait.h"

#include "common/layout.h"
#include "common/tolz_time.h"
#include "link/modelzorp.h"
#include "link/wait.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kTickMs = 100;
constexpr Integer kCommandTries = 1;
constexpr Long kEmptyWaitMs = 2000;
constexpr Long kEmptyWaitSlices = 50;
constexpr Long kGreen = platform::twips::rgb(0, 255, 0);
constexpr Long kBlack = platform::twips::rgb(0, 0, 0);

} // namespace

frm_wait::frm_wait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_wait"));
    platform::twips::set_fixed_border(this);
    platform::twips::set_no_control_box(this);
    setModal(true);
    layout::set_font(this, platform::fonts::kFormFont);

    lb_prompt = new QLabel(this);
    lb_prompt->setObjectName(QStringLiteral("lb_prompt"));
    picy = new QWidget(this);
    picy->setObjectName(QStringLiteral("picy"));
    picy->hide();

    tmr_timer = new QTimer(this);
    tmr_timer->setObjectName(QStringLiteral("tmr_timer"));
    tmr_timer->setInterval(kTickMs);
    connect(tmr_timer, &QTimer::timeout, this, &frm_wait::tmr_timer_Timer);
    tmr_timer2 = new QTimer(this);
    tmr_timer2->setObjectName(QStringLiteral("tmr_timer2"));
    tmr_timer2->setInterval(kTickMs);
    connect(tmr_timer2, &QTimer::timeout, this, &frm_wait::tmr_timer2_Timer);
}

frm_wait::~frm_wait() = default;

void frm_wait::show_modal() {
    form_load();
    exec();
}

void frm_wait::form_load() {
    const QString prompt = wait::wait_prompt();
    double h = 0, w = 0;
    layout::measure_text_in_font(this, lb_prompt, prompt, h, w);
    layout::set_height(lb_prompt, h);
    layout::set_width(lb_prompt, w);
    layout::start_layout(lb_prompt, -1, -1, -1);
    lb_prompt->setText(prompt);

    // The bar takes the prompt's size, so the prompt must be measured and sized first.
    layout::copy_size(picy, lb_prompt);
    layout::set_drawing_scale(picy, 0, 1, 10, 0);

    // The inner size; the window system adds its border and caption.
    const Integer gap = layout::layout_gap();
    // Frame plus content: one gap on each side of the prompt, and in height one gap above, between
    // and below the prompt and the bar. A prompt 3000 wide with a gap of 100 gives an inner width
    // of 3200.
    layout::set_width(this, layout::width(this) - layout::scale_width(this) +
                                layout::width(lb_prompt) + 2 * gap);
    layout::set_height(this, layout::height(this) - layout::scale_height(this) +
                                 layout::height(lb_prompt) + layout::height(picy) + 3 * gap);
    layout::place_below(picy, lb_prompt, layout::kLeftsAligned, 1);
    picy->show();

    // Centred on the screen.
    layout::centre_on_screen(this);

    setWindowTitle(wait::wait_title());
    bar_position_ = 20;
    tmr_timer->start();
    tmr_timer2->start();
}

void frm_wait::tmr_timer_Timer() {
    // Stopped first so that the work starts once, even if timer events are handled while the
    // command is running.
    tmr_timer->stop();
    const QString command = wait::wait_command();
    if (!command.isEmpty())
        wait::set_last_reply(
            modelzorp::query_with_tries(command, wait::wait_timeout_s(), kCommandTries));
    else
        tolz::wait_ms(kEmptyWaitMs, kEmptyWaitSlices);
    tmr_timer2->stop();
    unload_now();
}

void frm_wait::tmr_timer2_Timer() {
    // Positions 1 to 10 grow a green box from the left, and 11 to 20 grow a black one over it.
    // Loading starts at 20, so the first tick paints the full width black and leaves 21, and the
    // second wraps to 1 and begins the green.
    if (bar_position_ > 20) bar_position_ = 1;
    if (bar_position_ <= 10)
        layout::fill_box(picy, 0, 1, bar_position_, 0, kGreen);
    else
        layout::fill_box(picy, 0, 1, bar_position_ - 10, 0, kBlack);
    ++bar_position_;
}

void frm_wait::unload_now() {
    tmr_timer->stop();
    tmr_timer2->stop();
    // Set before done(), so that closeEvent and reject let the closing through from here on.
    unloading_ = true;
    done(0);
}

// The user cannot close the window: only its own timer does.
void frm_wait::closeEvent(QCloseEvent* e) {
    if (unloading_)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void frm_wait::keyPressEvent(QKeyEvent* e) {
    // QDialog would turn Esc into reject(), so the key is consumed here.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frm_wait::reject() {
    if (unloading_) QDialog::reject();
}

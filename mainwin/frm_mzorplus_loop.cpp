// The task queue, the graphing gate, the main loop and the dispatcher with
// the tasks it runs itself.
#include "common/end_program.h"
#include "common/frm_pp.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/startup_rules.h"
#include "mainwin/window_messages.h"
#include "platform/env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

namespace task = mainwin::task;
using mainwin::kCommandTimeoutS;
using mainwin::show_message;

namespace {

// The loop lets the window system have its turn once every 11 passes.
constexpr int kPassesPerSlice = 11;
// A slice in which nobody waited on the instrument comes back after this
// long, so an idle loop sleeps instead of spinning.
constexpr int kIdleSliceDelayMs = 10;

// Clears a flag however the block it guards is left.
struct FlagGuard {
    bool& flag;
    // The flag is set without remembering its earlier value, so two guards on the same flag must
    // not nest: the inner one would clear it while the outer block still runs.
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

} // namespace

// ---- Queue and gate -------------------------------------------------------------------------

void frm_mzorplus::post_task(Long code) {
    // Only queues the code. run_slice takes at most one task per pass, after that pass's poll, so
    // a task posted while the gate is closed waits until the gate opens.
    queue_.post(code);
}

Long frm_mzorplus::next_task() {
    return queue_.next();
}

Long frm_mzorplus::peek_task() const {
    return queue_.peek();
}

void frm_mzorplus::set_graphing_gate(Long op) {
    // The operation is applied first because the test below asks about the gate as it stands
    // afterwards. Before first_tick has set loop_started_, opening the gate schedules nothing;
    // first_tick runs the first slice itself.
    gate_.apply(op);
    // Opening the gate lets the loop run again; passes that are running go
    // on by themselves, so none is started inside them.
    if (gate_.is_open() && loop_started_ && !slice_running_ && !quit_) schedule_slice(0);
}

// ---- The main loop --------------------------------------------------------------------------

void frm_mzorplus::first_tick() {
    tmr_graphing->stop();
    if (loop_started_) return;
    first_tick_checks();
    // Set only after the checks: until then run_slice returns at once and set_graphing_gate
    // schedules nothing, so no pass can mix its polling with the queries above.
    loop_started_ = true;
    run_slice();
}

void frm_mzorplus::first_tick_checks() {
    const QString upgrade = mainwin::startup::first_tick_upgrade_text(
        modelzorp::query_text(QStringLiteral("VR"), kCommandTimeoutS));
    if (!upgrade.isEmpty()) {
        show_message(upgrade, QStringLiteral("OK"), gib::kSchemeRedYellow);
        refuse_start();
    }
    const QString line = modelzorp::query_text(QStringLiteral("L1"), kCommandTimeoutS);
    if (mainwin::startup::shows_bad_calibration(line)) {
        show_message(mainwin::startup::kCalibrateText, QStringLiteral("OK"), gib::kSchemeYellow);
        modelzorp::send_command(QStringLiteral("KYF"), kCommandTimeoutS);
    }
}

void frm_mzorplus::run_slice() {
    // Keeps slices from nesting, for instance when the event loop of a dialog opened by a task
    // leads back here.
    if (slice_running_ || !loop_started_) return;
    FlagGuard running(slice_running_);
    ++slices_;
    const uint64_t frames = rs232::frames_sent();
    // The conditions are tested again before each pass, so a task that quits or closes the gate
    // ends the slice early, but the pass it belongs to is finished first.
    for (int pass = 0; pass < kPassesPerSlice && !quit_ && gate_.is_open(); ++pass) {
        {
            // The inner block clears poll_running_ before the task is dispatched, so a task never
            // runs with the flag still set by this poll.
            FlagGuard polling(poll_running_);
            poll_cycle();
        }
        ++passes_;
        const Long code = next_task();
        if (code != task::kNone) dispatch_task(code);
    }
    slice_running_ = false;
    // A closed gate schedules nothing: opening it brings the next slice.
    if (quit_ || !gate_.is_open()) return;
    // A frame count that changed since the start of the slice means there was traffic with the
    // instrument, and the next slice follows without delay; otherwise it comes after 10 ms.
    schedule_slice(rs232::frames_sent() != frames ? 0 : kIdleSliceDelayMs);
}

void frm_mzorplus::schedule_slice(int ms) {
    // The earlier of two requests wins. With 7 ms left, a request for 10 ms changes nothing, while
    // one for 0 ms restarts the timer. The isActive test is needed because an idle timer reports
    // -1 as remaining time, which would pass for an earlier slice.
    if (slice_timer_->isActive() && slice_timer_->remainingTime() <= ms) return;
    slice_timer_->start(ms);
}

int frm_mzorplus::next_slice_delay() const {
    // Gives the delay the pending slice was scheduled with, not the time left, and -1 when none is
    // pending.
    return slice_timer_->isActive() ? slice_timer_->interval() : -1;
}

// ---- The dispatcher ---------------------------------------------------------------------------

void frm_mzorplus::dispatch_task(Long code) {
    if (code >= task::kEditFirst && code <= task::kEditLast) {
        run_edit_task(code);
        return;
    }
    if (code >= task::kFileFirst && code <= task::kFileLast) {
        run_file_task(code);
        return;
    }
    if (code >= task::kForcedOutputFirst && code <= task::kForcedOutputLast) {
        toggle_forced_output(code);
        return;
    }
    if (code >= task::kKeyTare && code <= task::kKeyReset) {
        // Key codes 1 to 3 become letter indices 3 to 5; the shunt codes 4 to 6 below become 0 to
        // 2.
        modelzorp::send_command(QStringLiteral("KY") + tolz::index_letter(Integer(code + 2)),
                                kCommandTimeoutS);
    } else if (code >= task::kShuntOff && code <= task::kShuntNegative) {
        modelzorp::send_command(QStringLiteral("AS") + tolz::index_letter(Integer(code - 4)),
                                kCommandTimeoutS);
    } else if (code == task::kTestMode) {
        set_test_mode(!layout::check_is_on(cb_test));
    } else if (code == task::kToggleSaving) {
        toggle_saving();
    } else if (code == task::kPauseSaving) {
        pause_saving();
    } else if (code == task::kDisplayedType) {
        const int index = cmb_displayed_type->currentIndex();
        // The index is -1 while the list has no entry chosen, as after create_main_controls; the
        // kind in use and the stored setting then stay as they are.
        if (index >= 0) {
            view_.displayed_type = Integer(index);
            tolz::save_int_setting(szor::port_settings_app(), QStringLiteral("Graphing Settings"),
                                   QStringLiteral("Data Type"), view_.displayed_type);
        }
    } else if (code == task::kGraphStyle) {
        apply_graph_style();
    } else if (code >= task::kViewFirst && code <= task::kViewLast) {
        run_view_task(code);
    } else if (code >= task::kMiscFirst && code <= task::kMiscLast) {
        // The service functions are for technicians, however the task came.
        if (misc_menu_allowed()) run_misc_task(code);
    } else if (code == task::kShutdown) {
        shut_down();
    } else if (code >= task::kGraphLimitFirst && code <= task::kGraphLimitLast) {
        // The offset is the box's index in txt_graph_limits: 0 to 2 are the upper limits of CH1 to
        // CH3, 3 to 5 the lower ones. Offset 4 is thus the lower limit of CH2.
        enter_graph_limit(Integer(code - task::kGraphLimitFirst));
    } else if (code == task::kRelayout) {
        // The gate is closed around the layout and the screen restart. Within a slice the loop
        // tests the gate only after the restore, so a relayout by itself does not end the slice.
        set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
        layout_main_window();
        restart_screen(false, false);
        set_graphing_gate(mainwin::GraphingGate::kRestore);
    }
    // Any other code does nothing.
}

void frm_mzorplus::run_view_task(Long code) {
    if (code >= task::kViewTime && code < task::kViewXChannel1 + 3) {
        view_.x_axis_channel = Integer(code - task::kViewXChannel1);
    } else if (code >= task::kViewPlot1 && code < task::kViewPlot1 + 3) {
        mainwin::ChannelView& c = view_.channels[size_t(code - task::kViewPlot1)];
        c.plot = !c.plot;
        // The channel's X-axis item is usable only while it is plotted.
        if (QAction* a = member(menu_view, code - 104)) a->setEnabled(c.plot);
        // This pass recomputes the channel's span, which is 0 when it is not plotted, before the
        // common steps at the end renew the axis labels and the screen.
        layout_main_window();
    } else if (code >= task::kViewDisplay1 && code < task::kViewDisplay1 + 3) {
        mainwin::ChannelView& c = view_.channels[size_t(code - task::kViewDisplay1)];
        c.display = !c.display;
        layout_main_window();
    } else if (code == task::kViewGrid) {
        view_.show_grid = !view_.show_grid;
        if (QAction* a = member(menu_view, code - task::kViewFirst)) a->setChecked(view_.show_grid);
    } else if (code == task::kViewFullScale) {
        set_graph_limits(0, 2);
    } else if (code == task::kViewCentreZero) {
        set_graph_limits(1.0, 2);
    } else if (code == task::kViewCentreData) {
        set_graph_limits(1.0, 1);
    } else if (code == task::kViewZoomIn) {
        set_graph_limits(0.25, 0);
    } else if (code == task::kViewZoomOut) {
        set_graph_limits(4.0, 0);
    } else if (code == task::kViewDataFiles) {
        // The data file is closed before the viewer opens and prepared again only after the inner
        // block has destroyed the viewer.
        close_data_file();
        {
            frm_pp viewer(this);
            viewer.exec();
        }
        prepare_data_file(false);
    } else if (code == task::kViewTechnicalInfo) {
        show_message(technical_info_text(), QStringLiteral("OK"), 0);
    } else if (code == task::kViewAbout) {
        show_about();
    }
    // Codes up to this bound, whichever branch they took, store the view settings and renew
    // labels, screen and layout; higher codes end here and leave all of that untouched.
    if (code <= task::kViewTailLast) {
        store_view_settings();
        set_axis_labels();
        restart_screen(true, false);
        layout_main_window();
    }
}

void frm_mzorplus::show_about() {
    show_message(mainwin::startup::about_text(platform::app::program_base_name(),
                                              tolz::version_text(), modelzorp::version_reply()),
                 QStringLiteral("OK"), 0);
}

// Leaving the program: the close request, the shutdown task, and the
// configuration transfer that the shutdown (and the File tasks) run.
#include "common/end_program.h"
#include "common/i18n.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "link/frm_filezorplus.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/startup_rules.h"
#include "mainwin/window_messages.h"

#include <QFileInfo>

namespace task = mainwin::task;

namespace {

// The stored form of the window's state.
Integer window_state_value(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized) return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

} // namespace

bool frm_mzorplus::query_unload() {
    if (shut_down_started_) {
        // The shutdown under way ends the program by itself.
        tolz::debug_trace(QStringLiteral("CLOSE DURING SHUTDOWN, kept"), false);
        return true;
    }
    if (peek_task() == task::kShutdown) {
        // Asked again while the shutdown waits: the window goes now, the
        // waiting task ends the program.
        i18n::restore_number_format();
        return false;
    }
    post_task(task::kShutdown);
    return true;
}

void frm_mzorplus::shut_down() {
    if (shut_down_started_) {
        tolz::debug_trace(QStringLiteral("SHUTDOWN AGAIN, ignored"), false);
        return;
    }
    shut_down_started_ = true;
    quit_ = true;
    modelzorp::save_nonvolatile();
    set_graphing_gate(mainwin::GraphingGate::kSaveAndClose);
    if (!config_file_.isEmpty() && config_modified_ &&
        mainwin::show_message(mainwin::startup::kSaveQuestion, mainwin::startup::kSaveButtons, 0) ==
            0)
        transfer_with_window(false, QString());
    tolz::pause_ms(-1);
    close_data_file();
    modelzorp::close_instrument_port();
    close_graph_file();
    tolz::save_int_setting(szor::port_settings_app(), QStringLiteral("Settings"),
                           QStringLiteral("WindowState"), window_state_value(windowState()));
    i18n::restore_number_format();
    end_program();
}

void frm_mzorplus::close_graph_file() {
    if (graph_file_number_ != 0) {
        try {
            tolz::close_file(graph_file_number_);
        } catch (const tolz::FileError&) {
            // The sweep it held is of no use any more.
        }
        graph_file_number_ = 0;
    }
    if (!graph_file_path_.isEmpty() && QFileInfo::exists(graph_file_path_)) {
        try {
            tolz::delete_file(graph_file_path_);
        } catch (const tolz::FileError&) {
            // Not reported: the program ends in any case.
        }
    }
    points_plotted_ = 0;
}

void frm_mzorplus::refuse_start() {
    close_data_file();
    close_graph_file();
    tolz::end_program_now(mainwin::kRefusedStatus);
}

void frm_mzorplus::end_program() {
    if (program_end_) program_end_();
}

void frm_mzorplus::transfer_with_window(bool upload, const QString& fn) {
    set_graphing_gate(mainwin::GraphingGate::kClose);
    set_test_mode(false);
    frm_filezorplus transfer(this);
    transfer.set_data(fn, upload);
    // A window already closed (a second close request during the shutdown)
    // stays closed.
    const bool was_visible = isVisible();
    setVisible(view_.visible_windows && was_visible);
    transfer.setVisible(false);
    transfer.show_modal();
    setVisible(was_visible);
    load_graph_settings();
    refresh_channels();
    layout_main_window();
    set_graphing_gate(mainwin::GraphingGate::kOpen);
    restart_screen(true, true);
}

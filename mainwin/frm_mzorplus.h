#pragma once
// The main program's window. It does all of its work on the one user-
// interface thread: nearly every user action becomes a task code in the
// task queue, and one main loop runs, while the graphing gate is open, one
// poll cycle and at most one task per pass. The loop is a trampoline: a
// single-shot timer runs up to 11 passes and returns to the event loop,
// which is the window system's turn every 11th pass; a closed gate
// schedules nothing, and opening it starts the timer again unless passes
// are running, so no pass ever runs inside another.
//
// The window's operations are grouped by the file that holds them:
//   frm_mzorplus.cpp              caption, window events, the operations dialogs call
//   frm_mzorplus_design.cpp       the controls as the window is designed
//   frm_mzorplus_loop.cpp         task queue, graphing gate, main loop, dispatcher
//   frm_mzorplus_startup.cpp      the Load handler and the command line
//   frm_mzorplus_shutdown.cpp     close request, shutdown task, configuration transfer
//   frm_mzorplus_poll.cpp         poll cycle and live display
//   frm_mzorplus_graph.cpp        real-time graph and graph file
//   frm_mzorplus_saving.cpp       data saving
//   frm_mzorplus_view.cpp         view settings
//   frm_mzorplus_layout.cpp       the controls made at start and the window layout
//   frm_mzorplus_menus.cpp        menus, keys, test mode, logic I/O clicks
//   frm_mzorplus_diagnostics.cpp  service diagnostics of the Misc menu
#include "common/types.h"
#include "link/config_events.h"
#include "mainwin/diagnostics.h"
#include "mainwin/graph_picture.h"
#include "mainwin/graph_rules.h"
#include "mainwin/live_display.h"
#include "mainwin/main_services.h"
#include "mainwin/saving_rules.h"
#include "mainwin/task_queue.h"
#include "mainwin/view_state.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

namespace mainwin {
class Lamp;
}

class frm_mzorplus : public QWidget, public mainwin::MainServices {
    Q_OBJECT
public:
    explicit frm_mzorplus(QWidget* parent = nullptr);
    ~frm_mzorplus() override;

    // ---- Controls ---------------------------------------------------------------------------
    // Control arrays hold their design member 0 from the start; the others
    // are made by create_main_controls.
    QWidget* client;               // the drawing area; the controls live on it
    QTimer* tmr_graphing;          // 10 ms; its first tick starts the main loop
    QCheckBox* cb_test;            // test mode
    QComboBox* cmb_displayed_type; // the kind of data the value labels show
    // Front-panel keys "Tare", "Hold", "Reset", "No Cal", "+CAL", "-CAL".
    std::vector<QPushButton*> btn_key;
    QPushButton* btn_save;     // start or stop saving
    QCheckBox* cb_halt_saving; // pause saving
    // Per channel: "CH<n>", its value and its unit.
    std::vector<QLabel*> lb_data_title, lb_data, lb_data_unit;
    // Three status lamps per channel: members 3(n-1) to 3(n-1)+2 are channel n's.
    std::vector<mainwin::Lamp*> sh_stat;
    // "Outputs:", "Matrix:", "Inputs:".
    std::vector<QLabel*> lb_io;
    // Logic I/O indicators: 0-5 logic outputs, 6-11 internal matrix bits,
    // 12-15 logic inputs.
    std::vector<mainwin::Lamp*> pic_io;
    QLabel* lb_points_plotted;  // points plotted and the poll rate
    mainwin::GraphPicture* pic; // the graph
    // Graphing limits: member n-1 the upper limit of channel n, n+2 its lower one.
    std::vector<QLineEdit*> txt_graph_limits;
    QLabel* lb_y_axis;      // the plotted channels' units
    QLabel* lb_show_limits; // the instrument's high and low limits
    QLabel* lb_mouse_data;  // the mouse readout on the graph
    QLabel* lb_graph_time_beg;
    QLabel* lb_graph_time_end;
    QLabel* lb_x_axis;    // seconds since power-up, or the X channel's unit
    QLineEdit* txt_label; // the comment that heads the data files
    QLabel* lb_time;      // "seconds per screen"
    QLineEdit* txt_time;
    QCheckBox* cb_stop_graphing;
    QCheckBox* cb_single_screen;
    QCheckBox* cb_style; // "Dots"
    QPushButton* btn_clrscrn;
    QCheckBox* cb_no_erase; // "Don't erase", for technicians
    // The menus' items by member index; an index without an item is skipped.
    std::vector<QAction*> menu_view, mn_file, mn_edit, mn_misc;
    // Member `index` of a menu; nullptr where the menu has none.
    static QAction* member(const std::vector<QAction*>& menu, qsizetype index) {
        return index >= 0 && index < qsizetype(menu.size()) ? menu[size_t(index)] : nullptr;
    }
    // The menu bar above the client area and its titles.
    QMenuBar* menu_bar = nullptr;
    QMenu* mn_file_main = nullptr;
    QMenu* mn_edit_main = nullptr;
    QMenu* menu_view_main = nullptr;
    QMenu* mn_misc_main = nullptr;

    // ---- Start-up and shutdown --------------------------------------------------------------
    // The Load handler: prepares the process, connects, opens the graph
    // file, applies the firmware gates and the command line, and opens the
    // gate and enables tmr_graphing as its last acts.
    void form_load();
    // The close request: true cancels the close (the shutdown task is
    // queued); false lets the window close at once, when the shutdown task
    // is already the next one waiting.
    bool query_unload();
    // Task 900. Runs once; a second one does nothing.
    void shut_down();
    // One configuration transfer through the transfer window; fn "" lets
    // the window ask for the file.
    void transfer_with_window(bool upload, const QString& fn);
    // Sets the caption, only when it differs from the present one.
    void update_caption();
    // The file becomes the current configuration file, unmodified.
    void config_file_saved(const QString& fn);

    // What the dialogs call (mainwin/main_services.h).
    void set_tunnel_flag() override;
    void config_changed() override;
    QString technical_info_text() override;

    // ---- Task queue and main loop -----------------------------------------------------------
    void post_task(Long code);
    Long next_task();
    Long peek_task() const;
    // 0 opens, 1 closes, 3 saves and closes, 2 restores (mainwin::GraphingGate).
    void set_graphing_gate(Long op);
    // The first tick of tmr_graphing: the firmware checks, then the loop.
    void first_tick();
    // One slice of the main loop: up to 11 passes, then back to the event loop.
    void run_slice();
    // Runs one task code.
    void dispatch_task(Long code);

    // How the program ends after its shutdown; the default leaves the
    // application's event loop with status 0.
    void set_program_end(std::function<void()> end);

    // ---- State, for the window's other parts and for tests ----------------------------------
    const mainwin::TaskQueue& tasks() const { return queue_; }
    const mainwin::GraphingGate& gate() const { return gate_; }
    bool quit_flag() const { return quit_; }
    bool poll_running() const { return poll_running_; }
    bool loop_started() const { return loop_started_; }
    // Passes run since the loop started, and slices that ran them.
    uint64_t pass_count() const { return passes_; }
    uint64_t slice_count() const { return slices_; }
    // The delay (ms) with which the next slice is due; -1 when none is.
    int next_slice_delay() const;
    bool fill_flag() const { return fill_flag_; }
    bool tunnel_flag() const { return tunnel_flag_; }
    void clear_tunnel_flag() { tunnel_flag_ = false; }
    const QString& current_config_file() const { return config_file_; }
    bool config_modified() const { return config_modified_; }
    mainwin::ViewState& view() { return view_; }
    // The test mode the instrument reported last.
    bool test_mode() const { return test_mode_; }
    bool saving_active() const { return saving_active_; }

    // The graph file: its path, its file number (0 when it is not open) and
    // the points plotted into it since the last new sweep.
    const QString& graph_file_path() const { return graph_file_path_; }
    Integer graph_file_number() const { return graph_file_number_; }
    Long points_plotted() const { return points_plotted_; }

    // The data file of the saver: its name ("" when none), its file number
    // (0 when closed) and the sample rows written to it.
    struct DataFile {
        QString name;
        Integer number = 0;
        Long rows = 0;
    };
    DataFile& data_file() { return data_file_; }

    // The word of forced logic outputs, sent with "IO".
    Integer forced_output() const { return forced_output_; }

    // ---- Poll cycle and live display --------------------------------------------------------
    void poll_cycle();
    // Task 1000 + i: the text of limit box i becomes a graphing limit.
    void enter_graph_limit(Integer i);
    // The instrument's tick counter of the last good "EC0", extended past
    // its wraps, and the same in seconds ("0.0000").
    int64_t tick_counter() const { return tick_counter_; }
    const QString& seconds_text() const { return seconds_text_; }
    // Set while "EC0" gets no reply.
    bool no_reply() const { return no_reply_; }
    // ms_clock time of the pass in which the status group last completed.
    double last_status_time() const { return last_status_ms_; }
    Long points_since_status() const { return points_since_status_; }
    // The window's back colour now (BGR).
    Long window_back_color() const;

    // ---- Real-time graph --------------------------------------------------------------------
    // The plotting step of a poll cycle: the four fields of "EC0" and
    // whether the saver wrote a row for the sample.
    void plot_sample(const mainwin::live::EcReply& sample, bool saved);
    void restart_screen(bool honour_clear, bool new_start);
    void replay_graph_file();
    void draw_graph_frame();
    void set_graph_limits(double factor, Integer mode);
    // Closes and deletes the graph file and opens the one at path (the Save
    // Options task, when the data directory may have changed).
    void replace_graph_file(const QString& path);
    const mainwin::graph::SweepState& sweep() const { return sweep_; }
    // A replay from the graph file is waiting to run from the event loop.
    bool replay_pending() const { return replay_pending_; }

    // ---- Data saving ------------------------------------------------------------------------
    // Closes the data file; deletes it when no row was written to it.
    void close_data_file();
    bool prepare_data_file(bool ask);
    void toggle_saving();
    // Task 9: pauses or resumes real-time saving while it runs.
    void pause_saving();
    // Real-time saving runs (perhaps paused): the pause box is shown and enabled.
    bool realtime_saving_runs() const;
    // The Save button's back colour: red while real-time saving runs, white
    // in IM2 mode, else the window's colour.
    Long save_button_color(Long window_color) const;
    // Saving gated by internal matrix bit 2 of the logic I/O word.
    bool im2_mode() const { return im2_mode_; }
    void gate_saving_by_im2(Integer word);
    // The saving step of a poll cycle; true when a row was written.
    bool save_sample(const QString& seconds, const QString& v1, const QString& v2,
                     const QString& v3);
    const mainwin::saving::SaverState& saver() const { return saver_; }

    // ---- View settings ----------------------------------------------------------------------
    // Everything is kept per serial port; the channels per instrument ID too.
    void load_graph_settings();
    void save_channel_graph_settings();
    void store_view_settings();
    void set_axis_labels();
    // Reads each present channel's full scale and key configuration: its
    // display format and resolution step.
    void load_display_formats();
    void apply_graph_style();
    void apply_graph_colors();

    // ---- Layout -----------------------------------------------------------------------------
    void create_main_controls();
    void layout_main_window();
    // Height := inner height x height_fraction; Width := the smaller of the
    // inner width x width_fraction and 10 heights; the font size when > 0.
    void size_to_window(QWidget* control, Single width_fraction, Single height_fraction,
                        Integer font_size);
    bool layout_busy() const { return layout_busy_; }
    // The window's height at which the graph has room for all six limit boxes.
    double height_for_limit_boxes() const;

    // ---- Menus, keys, test mode -------------------------------------------------------------
    // Sends "T1" or "T0" unless the instrument is already in that mode.
    void set_test_mode(bool on);
    void refresh_channels();
    void run_file_task(Long code);
    void run_edit_task(Long code);
    void toggle_forced_output(Long code);
    void update_menu_enabling();
    // True, after the "Unable to Edit" box, while a test or a saving run is
    // going on.
    bool edit_blocked();
    // Shows the technician-only items (and so their shortcuts) only in the
    // technician modes that allow them.
    void show_technician_menus();
    // The Misc menu's service functions are for the technician modes only.
    bool misc_menu_allowed() const;
    // The configuration sheet printer that the File task "Print" starts:
    // the one beside this program unless set ("" restores that).
    QString printer_program() const;
    void set_printer_program(const QString& path);

    // ---- Service diagnostics ----------------------------------------------------------------
    // Tasks 600 to 605 of the Misc menu.
    void run_misc_task(Long code);
    // Tasks 600 (raw counts) and 601 (engineering units).
    void noise_test(bool engineering);
    // Task 605.
    void gain_test();
    mainwin::diagnostics::Timing& diagnostics_timing() { return diagnostics_timing_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The controls as designed: member 0 of every array, named and sized.
    void make_design_controls();
    // Handlers of the controls that act at once.
    void seconds_per_screen_changed();
    // The graph's controls and gestures, connected once the controls are made.
    void connect_graph_controls();
    void single_screen_changed();
    void graph_mouse_down(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPointF at);
    void value_label_mouse_down(Integer n, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    // The points of one sample: x_prev and x the previous and present
    // positions; first_point when no line joins the previous one.
    void draw_channels(const std::array<QString, 3>& fields, double x_prev, double x,
                       bool first_point);
    // Column 0 is wiped as the time axis starts over.
    void wipe_first_column(double x_prev);
    // Asks for a replay from the event loop (after a new size, say).
    void request_replay();
    Long graph_back_color() const;
    // prepare_data_file with the save options as they were last read.
    bool open_next_data_file(bool ask);
    // The data file's header, and the Save button for the prepared file.
    void write_data_header();
    void show_save_button_prepared();
    void comment_changed();
    // The no-reply path of a poll cycle.
    void poll_no_reply();
    // Value label, lamps and shunt keys of channel n (1 to 3) in a status group.
    void show_channel(Integer n, const QString& value, uint32_t status);
    void show_logic_io(Integer word);
    void set_window_back_color(Long bgr);
    // Start-up steps.
    void check_directories();
    void record_program_path();
    void open_graph_file();
    void check_firmware();
    void load_command_line_file();
    // The steps of the loop.
    void first_tick_checks();
    void run_view_task(Long code);
    // Tasks 603 and 604, which the dispatcher runs itself.
    void switch_personality();
    void zero_calibrations();
    void show_about();
    // The menu bar with its four menus and their posting handlers.
    void make_menus();
    void place_menu_bar();
    // MouseDown and KeyPress of cb_test; true when the event is used up.
    bool test_box_event(QEvent* e);
    // The steps of the File and Edit tasks.
    void print_configuration();
    void talk_to_next_id();
    void renew_graph_file();
    void run_channel_walk(int member);
    // Enables each Edit item of the system whose dialog is there; the
    // channels' items follow their slots in refresh_channels, the File
    // menu's the lock in update_menu_enabling.
    void apply_dialog_availability();
    // Arms the slice timer to fire within ms, unless it is due sooner.
    void schedule_slice(int ms);
    // Shutdown steps.
    void close_graph_file();
    void end_program();
    // A refused start ends the program at once, leaving neither the graph
    // file nor a prepared data file without rows behind.
    [[noreturn]] void refuse_start();

    mainwin::TaskQueue queue_;
    mainwin::GraphingGate gate_;
    QTimer* slice_timer_ = nullptr;
    bool quit_ = false;
    bool poll_running_ = false;
    bool slice_running_ = false;
    bool loop_started_ = false;
    bool shut_down_started_ = false;
    uint64_t passes_ = 0;
    uint64_t slices_ = 0;
    std::function<void()> program_end_;

    // The configuration record and the flags dialogs and fills set.
    QString config_file_;
    bool config_modified_ = false;
    bool tunnel_flag_ = false;
    bool fill_flag_ = false;

    mainwin::ViewState view_;
    bool layout_busy_ = false;
    bool test_mode_ = false;
    bool saving_active_ = false;
    bool im2_mode_ = false;

    // Poll state.
    mainwin::live::TickCounter ticks_;
    int64_t tick_counter_ = 0;
    QString seconds_text_;
    bool no_reply_ = false;
    double last_status_ms_ = 0;
    Long points_since_status_ = 0;
    DataFile data_file_;
    QString graph_file_path_;
    Integer graph_file_number_ = 0;
    Long points_plotted_ = 0;
    mainwin::graph::SweepState sweep_;
    // The time of day at which the present sweep started; none before the first.
    QDateTime sweep_started_at_;
    mainwin::GraphTicks* graph_ticks_ = nullptr;
    bool replay_pending_ = false;
    mainwin::saving::SaverState saver_;
    Integer forced_output_ = 0;
    QString printer_program_;
    // Nesting counters of the test box's MouseDown and KeyPress handlers.
    int test_mouse_nesting_ = 0;
    int test_key_nesting_ = 0;
    mainwin::diagnostics::Timing diagnostics_timing_;

    mainwin::MainServices* previous_services_ = nullptr;
    config_events::ConfigFileSaved previous_saved_;
};

#pragma once
// The bus monitor's window: several instruments on one RS-485 line, a row a
// instrument with its three channel values, status lamps, logic I/O boxes
// and efficiency ratio, ten command buttons, and a sweep graph below.
//
// One endless poll loop, started by the first tick of tmr_data, alternates a
// poll cycle over all instruments with at most one pending command. Buttons,
// menus, label clicks, drops and the close box only post a command code; the
// loop runs it between two cycles with polling stopped, so no handler ever
// starts an exchange and no command's traffic mixes with a cycle's.
#include "busmon/record_table.h"
#include "common/types.h"

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class BusLabel;
class BusmonServices;
class QAction;
class QEventLoop;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class SweepGraph;

class frm_demobuszor : public QWidget {
    Q_OBJECT
public:
    explicit frm_demobuszor(QWidget* parent = nullptr);
    ~frm_demobuszor() override;

    // ---- Command codes ------------------------------------------------------------
    static constexpr Long kNoCode = 0;
    static constexpr Long kExitCode = 1;
    static constexpr Long kButtonBase = 1000;     // + button index
    static constexpr Long kSettingsCode = 1005;   // "&Settings"
    static constexpr Long kSaveDataCode = 1006;   // "Sa&ve Data"
    static constexpr Long kAddIdCode = 2000;      // "&Add ID"
    static constexpr Long kDeleteIdCode = 2001;   // "&Delete ID"
    static constexpr Long kPointsCode = 2003;     // "Points"
    static constexpr Long kShowEffCode = 2005;    // "Show Effiency Calculation(s)"
    static constexpr Long kEditRecordBase = 3000; // + record index, 0 to 999
    // A name label dropped on another: + 1000 x source + target (0 to 999 each).
    static constexpr Long kDropBase = 100000;

    static constexpr int kButtons = 10;
    // Time-out and tries of every exchange with one instrument.
    static constexpr double kQueryTimeoutS = 0.25;
    static constexpr Integer kQueryTries = 3;

    // ---- Controls, named as the window was designed ------------------------------------
    QMenuBar* menu_bar;
    QMenu* mn_file_main;
    std::vector<QAction*> mn_file; // 0 "&Add ID" ... 7 "E&xit"; 2, 4 and 6 separators
    QAction* mn_main_data;         // "Data"
    QWidget* client;               // the drawing area below the menu bar
    std::vector<QPushButton*> btn_function;
    std::vector<BusLabel*> lb_name; // one an instrument; dragged to reorder
    std::vector<BusLabel*> lb_data; // one a channel record
    std::vector<QLabel*> lb_unit;
    std::vector<QFrame*> sh_status; // three a channel record
    std::vector<QFrame*> pic_io;    // sixteen an instrument
    std::vector<BusLabel*> lb_eff;  // one an efficiency record
    std::vector<QLabel*> lb_eff_units;
    std::vector<QLabel*> lb_title; // "CH1" "CH2" "CH3" "LO" "IM" "LI" "EFF(%)"
    std::vector<QFrame*> ln_div;   // one under each title
    SweepGraph* pic;
    QLabel* lb_hz;
    QTimer* tmr_data;

    // ---- Window state -----------------------------------------------------------------
    Long pending_code = kNoCode;
    bool lv_graphing_data_flag = false; // a poll cycle is running
    bool polling_enabled = false;
    bool points_mode = false;
    bool show_eff = true;
    Single ms_per_screen = 10000;
    Integer selected_record = 0; // the record the single-record limits dialog edits

    // Parts of the program that stand beside the window (ID dialog, limits
    // dialogs, data files); nullptr leaves their menu items and buttons
    // disabled. Install before form_load.
    void set_services(BusmonServices* services);
    BusmonServices* services() const { return services_; }

    // ---- Public members for the dialogs -------------------------------------------------
    const QString& id_string() const { return id_string_; }
    // The ID string the next rebuild_records uses.
    void set_id_string(const QString& ids) { id_string_ = ids; }
    bool delete_id() const { return delete_id_; }
    demobuszor_bas::RecordTable& record_table() { return records_; }
    // Enables or stops the poll timer and the loop. Called between two
    // cycles (from a command); the loop then stops after the command.
    void able_timer(bool flag);

    // ---- Operations -------------------------------------------------------------------------
    // Start-up: splash, data folder, buttons, connection, the instruments
    // that answer, the records and the layout; then the poll timer runs.
    void form_load();
    void rebuild_records();
    // Places the controls for the instrument count and the window's size.
    void arrange_controls();
    int eff_count() const;
    // The reply of the instrument with that ID letter; "" when none came.
    QString send_to_id(const QString& command, const QString& id);
    void send_to_all(const QString& command);
    // One poll cycle; its values, lamps and traces are shown by show_cycle.
    void poll_round();
    // One pass of the poll loop: a cycle, one yield, and the pending command;
    // false when the loop is to end.
    bool loop_pass();
    // Posts a command code for the loop. An exit already posted stays.
    void post_code(Long code);
    // Puts what the last cycle read on screen.
    void show_cycle();

    // ---- Event handlers ---------------------------------------------------------------------
    void tmr_data_Timer();
    void btn_function_Click(int index);
    void mn_file_Click(int index);
    void mn_main_data_Click();
    void lb_data_Click(int index);
    void lb_eff_Click(int index);
    void lb_name_DragDrop(int target, int source);

    // The loop ran to its end (the window is closed).
    bool loop_finished() const { return loop_finished_; }

signals:
    // The poll loop has ended and the window closed; the program ends with the code.
    void program_ended(int code);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void make_controls();
    void fit_client();
    void run_command(Long code);
    void edit_record(int index);
    void enable_buttons_after_command();
    bool button_available(int index) const;
    void ensure_position_controls(int position, int eff_records);
    void hide_unused_controls(int instruments);
    void set_label_back(QLabel* label, const demobuszor_bas::ChannelRecord& record);
    void poll_instrument(int position, bool refresh, QString& row, bool& cal_blocked);
    void poll_efficiencies(bool refresh, QString& row);
    // What a cycle shows goes on screen once the cycle is over (see
    // loop_pass), so that the window paints once a cycle rather than between
    // its exchanges.
    void show_text(QLabel* label, const QString& text);
    void plot(const demobuszor_bas::ChannelRecord& record, double value);
    void restart_sweep();
    void set_io_box(int index, Long colour);
    void set_lamp(int index, Long colour);
    void wait_for_code(int ms);

    BusmonServices* services_ = nullptr;
    demobuszor_bas::RecordTable records_;
    demobuszor_bas::PollClock clock_;
    QString id_string_;
    bool delete_id_ = false;
    bool loop_running_ = false;
    bool loop_finished_ = false;
    bool rebuilding_ = false;
    bool relayout_pending_ = false;
    QEventLoop* code_wait_ = nullptr;
    // Sweep state of the graph, x in fractions of its width.
    double sweep_x_ = 0;
    double prev_x_ = 0;
    double prev_ms_ = 0;
    double screen_start_ms_ = 0;
    double cursor_lead_ = 0;
    // The colours the lamps and boxes show now, so that only changes are written.
    std::vector<Long> lamp_colours_;
    std::vector<Long> io_colours_;
    std::vector<std::pair<QLabel*, QString>> shown_texts_;
    std::vector<std::pair<QFrame*, Long>> shown_fills_;
    // Per channel record: whether this cycle's "DC0" gave it a number.
    std::vector<bool> read_this_cycle_;
};

#pragma once
// The one window of vrk-ana_stepzorplus: it forces both analog outputs to one
// of 31 fixed levels, so that a meter on the outputs can be compared with
// known values, and opens the front-panel emulation as a keypad. The counts
// come from the calibration points the instrument stores for each output,
// read once at start and shown in a table beside the levels.
//
// Clicks only record what is asked (a level, the keypad, leaving); the
// program's loop carries it out with the window's controls disabled, so two
// levels are never sent at once and the keypad never opens during a level
// change. Leaving sends "AO-1", which ends the direct driving of the outputs,
// and then ends the program. The first close through the close box counts
// as Exit and keeps the window; a later one lets the window go while the
// loop finishes.
#include "utilities/ana_step/ana_step.h"

#include "common/types.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

class frm_ana_stepzorplus : public QWidget {
    Q_OBJECT
public:
    explicit frm_ana_stepzorplus(QWidget* parent = nullptr);
    ~frm_ana_stepzorplus() override;

    QGroupBox* fr_volts;
    std::vector<QRadioButton*> rb_val;
    QLabel* lb_cal;
    QPushButton* btn_key;
    QPushButton* btn_exit;
    QLabel* lb_info;
    QTimer* Timer1;

    // The load event: connects, reads both outputs' modes and points, builds
    // and shows the window and arms Timer1, whose first tick starts the loop.
    void form_load();

    // What the buttons ask for: 0 nothing, 1000 the keypad, 2000 + b level b.
    static constexpr Integer kNoRequest = 0;
    static constexpr Integer kKeypadRequest = 1000;
    static constexpr Integer kLevelRequest = 2000;
    Integer request() const { return request_; }
    bool exit_flag() const { return exit_flag_; }
    const std::array<ana_step::OutputCalibration, 2>& outputs() const { return outputs_; }
    // True once "AO-1" went out and the program was told to end.
    bool finished() const { return finished_; }
    // How the program ends; by default the application's event loop quits.
    void set_program_end(std::function<void()> end) { program_end_ = std::move(end); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void read_outputs();
    void make_levels();
    void lay_out();
    void first_tick();
    void ask(Integer request);
    void wake_loop();
    void run_loop();
    void drive_outputs(int b);
    void open_keypad();
    void enable_controls(bool on);
    void end_program();

    std::array<ana_step::OutputCalibration, 2> outputs_{};
    Integer request_ = kNoRequest;
    bool exit_flag_ = false;
    bool loop_started_ = false;
    bool in_pass_ = false;
    bool close_refused_ = false;
    bool finished_ = false;
    std::function<void()> program_end_;
};

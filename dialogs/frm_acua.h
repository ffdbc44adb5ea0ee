#pragma once
// The amplifier calibration dialog (AC and DC strain gage and DC voltage
// amplifiers): the calibration type in the flag word "CF", the full scale and
// the positive and negative calibration values, and the instrument's
// calibration steps "CL<n>A".."D" run one button at a time through the wait
// window, each followed by the instrument's results. Every button first asks
// the user to put the load on (full scale times the button's constant); Cancel
// runs no step.
//
// What it writes: "CF" when it opens and whenever the type is chosen (the
// word as stored until the user picks a type; then the type with bits 0-23
// as read); the full scale and the values just before a calibration step.
// Leaving with steps still owed asks whether to put back what was read at
// opening (CF, "@B", FS, CCA..CCF). A zero value other than 0 found at
// opening is set to 0. Under the edit lock it writes nothing and runs no
// step: it only shows the channel and lets the user walk on.
#include "dialogs/dialog_kit.h"

#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frm_acua : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_acua(QWidget* parent = nullptr);

    QLabel* lb_title;
    QListWidget* ls_list;
    std::vector<QPushButton*> btn_acua_cal; // 0 zero or whole sequence, 1 positive, 2 negative
    std::vector<QLabel*> lb_value;
    std::vector<QLineEdit*> txt_value;
    std::vector<QLabel*> lb_unit;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    // The value rows.
    enum Row { kFullScaleRow, kZeroRow, kPositiveRow, kNegativeRow, kRowCount };
    // The calibration steps still owed.
    enum Step { kZeroStep = 1, kPositiveStep = 2, kNegativeStep = 4, kAllSteps = 7 };
    int pending_steps() const { return pending_steps_; }
    bool skip_leave_check() const { return skip_leave_check_; }

protected:
    bool close_routine() override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void form_load();
    void form_resize();
    void reset_non_zero_zero_value();
    void read_snapshot();
    // The selected type code 0 to 7: the list position, or the stored type
    // while the list shows none (a type the module does not offer).
    int selected_type() const;
    bool type_offered() const;
    void show_type_rows(int type);
    void apply_calibration_type();
    void apply_after_resize();
    void ls_list_click();
    void txt_value_change(int row);
    QString check_values() const;
    void write_values();
    bool leave_check();
    void restore_snapshot();
    void btn_acua_cal_click(int k);
    bool confirm_load(int k);
    // Runs the button's steps; the last reply and the name of its step.
    QString run_steps(int k, QString& step_name, int& settled);
    void report_success(int k, const QString& elapsed, int settled);
    double display_factor() const;
    std::optional<double> field_value(int row) const;

    // What was read at opening.
    Long cf_read_ = 0;
    QString at_b_read_;
    std::optional<double> fs_read_;
    std::optional<double> cc_read_[6];

    QString unit_;
    int pending_steps_ = 0;
    bool skip_leave_check_ = false;
    bool type_chosen_ = false;
    bool laid_out_ = false;
    bool in_resize_ = false;
    bool apply_queued_ = false;
};

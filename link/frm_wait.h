#pragma once
// The wait window: a caption, a one-line prompt and a bar that moves every
// 100 ms while the command of the current wait::run_with_wait call runs from
// the window's own timer. It has no close button; it closes itself when the
// reply has come (or, without a command, after about 2 s).
#include "common/types.h"

#include <QDialog>

class QLabel;
class QTimer;
class QWidget;

class frm_wait : public QDialog {
    Q_OBJECT
public:
    explicit frm_wait(QWidget* parent = nullptr);
    ~frm_wait() override;

    QLabel* lb_prompt;
    QWidget* picy;      // the bar: 0 (left) to 10 (right), 1 (top) to 0 (bottom)
    QTimer* tmr_timer;  // starts the work once
    QTimer* tmr_timer2; // moves the bar

    // Loads the window from the module's title and prompt, shows it modally
    // and returns when it has closed.
    void show_modal();
    // Closes the window at once.
    void unload_now();

    // 1 to 20; 20 when the window loads, up to 21 just before it wraps.
    Integer bar_position() const { return bar_position_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void form_load();
    void tmr_timer_Timer();
    void tmr_timer2_Timer();

    Integer bar_position_ = 20;
    bool unloading_ = false;
};

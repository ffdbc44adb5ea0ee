#pragma once
// The DC current amplifier dialog: the full scale and the input currents at
// zero and at positive full scale of a DC current channel. Every edit that
// reads as a number goes to the instrument at once (all three rows that
// read as numbers, in the order FS, CCA, CCC); a row that does not turns red
// and is not sent. Leaving after a change, or with the instrument's values
// no longer those read at opening, checks the currents (the window stays
// open while they are out of range) and lets the instrument adjust the
// channel ("CL<n>A") behind the wait window; an adjustment the instrument
// does not answer "OK" is reported and the window stays. Under the edit lock
// the dialog only shows: nothing is sent and no adjustment runs.
#include "dialogs/dialog_kit.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_dcia : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_dcia(QWidget* parent = nullptr);

    std::vector<QLabel*> lb_title;
    std::vector<QLineEdit*> txt_val;
    std::vector<QLabel*> lb_unit;
    QPushButton* btn_cal;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    enum Row { kFullScale, kZero, kSpan, kRowCount };

    bool dcia_changed() const { return dcia_changed_; }
    // The row's text reads as a number the instrument takes.
    static bool reads_as_number(const QString& text);

protected:
    bool close_routine() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void txt_val_change(int row);

    // What was read at opening.
    Single snapshot_[kRowCount] = {};
    bool dcia_changed_ = false;
    bool laid_out_ = false;
};

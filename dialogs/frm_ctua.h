#pragma once
// The frequency input dialog: the full scale of a "CTU" channel and its
// calibration, a transducer value in the channel's unit that equals a
// frequency in hertz, with the module's input type, polarity, input filter
// and lowest frequency in its calibration flag word "CF". Every change goes
// to the instrument at once, followed by "CL<n>A"; there is nothing to
// cancel. An input type the list does not name is written back as stored
// while the list is left alone; under the edit lock nothing is written.
#include "dialogs/dialog_kit.h"
#include "words/cf.h"

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frm_ctua : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_ctua(QWidget* parent = nullptr);

    std::vector<QLabel*> lb_value;
    std::vector<QLineEdit*> txt_value;
    std::vector<QLabel*> lb_unit;
    QLabel* lb_eq;
    std::vector<QCheckBox*> cb_flag;
    QGroupBox* fr_zero_return;
    std::vector<QRadioButton*> rb_zero_return;
    QLabel* lb_threshold;
    QListWidget* ls_threshold;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    // The value boxes, and the two flag boxes.
    enum Value { kFullScale, kXdcrValue, kXdcrFrequency };
    enum Flag { kInverted, kFiltered };

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void send_frequency_flags();

    words::ctu::FrequencyFlags read_;
    bool laid_out_ = false;
};

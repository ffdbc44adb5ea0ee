#pragma once
// The channel settings dialog: full scale (shown), unit name, limits and
// hysteresis, the limit options byte "LC", the key and display options byte
// "CK" with the display resolution, and the filter "FL" of the current
// channel. Everything reaches the instrument only when the dialog closes: the
// two option bytes and the unit name always, the filter when another item
// was chosen, a limit when it moved by more than ten parts per million. A
// stored value the dialog cannot show is written back as it was, a field
// that fails its check is left out, and under the edit lock nothing is
// written at all.
#include "dialogs/dialog_kit.h"
#include "words/chn.h"

#include <QString>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frm_chn : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_chn(QWidget* parent = nullptr);

    std::vector<QLabel*> lb_title;
    std::vector<QLineEdit*> txt_input;
    std::vector<QCheckBox*> cb_stuff;
    QGroupBox* fr_limit_data;
    std::vector<QRadioButton*> rb_limit_data;
    QLabel* lb_filter;
    QListWidget* ls_filter;
    QLabel* lb_display;
    QListWidget* ls_display;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    // The indexes of the fields and of the option check boxes.
    enum Field { kFullScale, kUnitName, kHighLimit, kLowLimit, kHighHysteresis, kLowHysteresis };
    enum Option {
        kLatchHigh,
        kLatchLow,
        kAbsolute,
        kNoTare,
        kResetKeepsTare,
        kNoFlash,
        kMaxMinRaw,
        kResetCounter
    };

protected:
    bool close_routine() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void fill_filter_list();
    void fill_resolution_list(double full_scale);
    void read_option_bytes();
    void read_filter();
    void send_channel_options();
    void send_changed_limits();

    std::vector<dialogs::EntryField*> fields_;
    words::chn::LimitOptions lc_read_;
    words::chn::KeyOptions ck_read_;
    bool laid_out_ = false;
};

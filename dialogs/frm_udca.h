#pragma once
// The up/down counter dialog: the full scale of a "UDC" channel and its
// calibration, a transducer value in the channel's unit that equals a number
// of pulses, with the counting mode, direction or counted edge, the reset
// signals and position and the software reset in its calibration flag word
// "CF". Every change goes to the instrument at once, followed by "CL<n>A";
// there is nothing to cancel and no close box. A field value its list does
// not name is written back as stored while that list is left alone; under
// the edit lock nothing is written.
#include "dialogs/dialog_kit.h"
#include "words/cf.h"

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frm_udca : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_udca(QWidget* parent = nullptr);

    std::vector<QLabel*> lb_value;
    std::vector<QLineEdit*> txt_value;
    std::vector<QLabel*> lb_unit;
    std::vector<QLabel*> lb_udca;
    std::vector<QListWidget*> ls_udca;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    // The value boxes, and the lists by their index in the control arrays.
    enum Value { kFullScale, kXdcrValue, kXdcrPulses };
    enum List {
        kCountMode,
        kDirection,
        kResetArm,
        kResetSignal,
        kResetPosition,
        kCountEdge,
        kSoftwareReset,
        kListCount
    };
    // The field of the flag word each list shows.
    static words::udc::Field field_of(int list);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void list_clicked();
    void send_counter_flags();
    void show_mode_lists();
    void enable_reset_position();

    words::udc::CounterFlags read_;
    bool laid_out_ = false;
};

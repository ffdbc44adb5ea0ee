#pragma once
// The system options dialog: the instrument's system settings word "SS"
// (power-up data, view and channel, test mode at power-up, logo, plus sign,
// limits and max/mins under logic I/O control, backlight, state machine, LF
// line end) and the display contrast "CT". Every change goes out at once:
// a check box or a power-up list sends "SS" and then "CT", the contrast list
// "CT" alone; nothing is sent when the dialog closes.
//
// What the dialog cannot show goes back as the instrument holds it while the
// user leaves its control alone: the hidden "No Power Up Logo" bit, a
// power-up data or channel code without a list item, a contrast outside 1 to
// 100 (shown as 50). Only bit 15, which means nothing, is written as 0.
// Under the edit lock every control is disabled and nothing is sent.
#include "dialogs/dialog_kit.h"
#include "words/ss.h"

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class frm_ss : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    explicit frm_ss(QWidget* parent = nullptr);

    std::vector<QCheckBox*> cb_pu;   // 0 test mode at power-up, 1 no logo
    std::vector<QCheckBox*> cb_ss;   // 0 plus sign .. 5 LF line end
    std::vector<QLabel*> lb_pu;      // captions of the power-up lists
    std::vector<QListWidget*> ls_pu; // 0 data, 1 view, 2 channel
    QLabel* lb_contrast;
    QListWidget* ls_contrast;
    QPushButton* btn_exit;

    enum PowerUpList { kData, kView, kChannel };
    enum PowerUpBox { kTestMode, kNoLogo };
    enum SystemBox {
        kPlusSign,
        kMaxMinUnderIo,
        kLimitsUnderIo,
        kBacklight,
        kStateMachine,
        kLineEndLf
    };

private:
    void form_load();
    void read_system_settings();
    void send_system_settings();
    void contrast_clicked();
    void lay_out();
    // The contrast as it goes out with "SS": the stored value until the user
    // picks one.
    Long contrast_to_send() const;

    words::ss::SystemSettings ss_read_;
    Long ct_read_ = words::ss::kContrastDefault;
    bool contrast_chosen_ = false;
    int contrast_nesting_ = 0;
};

#pragma once
// The analog output assignment dialog: which channel drives each of the two
// analog outputs ("A1", "A2"), and each output's scaling ("AU"), the output
// at zero and at full scale in the unit its jumpers select ("AM", volts or
// milliamperes). A driving channel goes out at the click and marks the
// configuration changed; the four scaling values go out at "E&xit", which
// does nothing while a field holds no number, and mark it changed when one
// of them differs from what was loaded.
//
// Under the edit lock the options are disabled, the scaling fields read-only,
// and nothing is sent. An output mode other than volts or milliamperes has
// no scaling value: its fields stay empty and disabled and are not sent.
#include "dialogs/dialog_kit.h"

#include <QString>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frm_anachn : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    explicit frm_anachn(QWidget* parent = nullptr);

    std::vector<QGroupBox*> fr_ana;     // 0 output 1, 1 output 2
    std::vector<QRadioButton*> rb_chn1; // k: output k / 3 + 1 from channel k % 3 + 1
    std::vector<QLabel*> lb_title;      // k: output k / 2 + 1, even at zero, odd at FS
    std::vector<QLineEdit*> txt_input;
    QLabel* lb_desc;
    QPushButton* btn_exit;

    // Whether field k holds a number the instrument reads.
    bool field_is_number(int k) const;

protected:
    bool close_routine() override;

private:
    void form_load();
    void field_changed(int k);
    void option_clicked(int k);
    void lay_out();

    struct Scaling {
        int mode = 0;
        QString letter;              // "" when the mode names none
        std::optional<double> value; // as loaded (the shown text's value)
    };
    std::vector<Scaling> scaling_;
};

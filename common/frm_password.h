#pragma once
// The password dialog of common/password.h: one row (enter mode) or three
// rows (change mode) of a label and a masked text box, "O&k" and "&Cancel".
#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_password : public QDialog {
    Q_OBJECT
public:
    explicit frm_password(QWidget* parent = nullptr);

    std::vector<QLabel*> lb_title;        // member 0 made with the window
    std::vector<QLineEdit*> txt_password; // member 0 made with the window
    QPushButton* btn_ok;
    QPushButton* btn_cancel;

private:
    void form_load();
    void btn_ok_click();
    void btn_cancel_click();
    int last_row_ = 0;
};

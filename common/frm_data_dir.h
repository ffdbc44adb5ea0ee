#pragma once
// The "Save Options" dialog of common/data_dir.h: the data directory and
// base name, the save rate and the three save options. "O&K" checks and
// stores everything at once; "Cancel" and closing store nothing.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_data_dir : public QDialog {
    Q_OBJECT
public:
    explicit frm_data_dir(QWidget* parent = nullptr);

    QLabel* lb_desc;
    QPushButton* btn_fn;
    QLabel* lb_save_rate;
    QLineEdit* txt_save_rate;
    QCheckBox* cb_specify;
    QCheckBox* cb_event_save;
    QCheckBox* cb_logic_io;
    QPushButton* btn_cancel;
    QPushButton* btn_exit;

    // The directory, "/" and the base name, without extension.
    const QString& data_path() const { return data_path_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void btn_fn_click();
    void cb_event_save_click();
    void cb_logic_io_click();
    void btn_exit_click();
    void btn_cancel_click();
    // "" when the options and the directory of path are acceptable, else
    // the first failure.
    QString check_save_options(const QString& path) const;
    void show_save_description();

    QString data_path_;
    bool loaded_ = false;
};

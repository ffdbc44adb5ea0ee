#pragma once
// The configuration transfer window: runs one transfer between the
// instrument and a configuration file, asking for the file with the open or
// save dialog when no name is given, shows the direction and the file while
// it runs, moves the settings lines between the file and the settings store,
// and tells the main window that the file is now its configuration file.
#include <QDialog>
#include <QString>

class QEventLoop;
class QLabel;
class QTimer;

class frm_filezorplus : public QDialog {
    Q_OBJECT
public:
    explicit frm_filezorplus(QWidget* owner = nullptr);
    ~frm_filezorplus() override;

    QTimer* tm_timer; // starts the transfer once, 50 ms after the window loads
    QLabel* lb_main;  // the direction and the file

    // fn "" asks with a file dialog; upload_to_zor_flag: file to instrument.
    void set_data(const QString& fn, bool upload_to_zor_flag);
    // Loads the window and runs its event loop modally until the transfer is
    // over and the window has unloaded itself. The window hides and shows
    // itself on the way, which does not end the modal run.
    void show_modal();

    // The file of the transfer after it ran ("" when the dialog was cancelled).
    QString file_name() const { return fn_; }
    bool upload_to_zor() const { return upload_to_zor_flag_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void form_load();
    void tm_timer_Timer();
    void transfer_configuration();
    void unload();

    QString fn_;
    bool upload_to_zor_flag_ = false;
    QEventLoop* modal_loop_ = nullptr;
    bool unloading_ = false;
};

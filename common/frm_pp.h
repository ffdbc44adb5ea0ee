#pragma once
// "Display Data": lets the user pick one of the sample files and shows it as
// plain text. It only reads; it never changes a file.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class frm_pp : public QDialog {
    Q_OBJECT
public:
    explicit frm_pp(QWidget* parent = nullptr);

    QPlainTextEdit* rt_out;
    QPushButton* btn_exit;
    QTimer* tmr_exit; // asks for the file once the window is up

    // The text read from the chosen file, every line ended with CR LF.
    const QString& file_text() const { return text_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void tmr_exit_timer();
    void form_resize();
    void btn_exit_click();

    QString text_;
    bool started_ = false;
};

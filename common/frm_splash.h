/*
 * Declares a frameless dialog that fills, sizes and times itself in its constructor and closes
 * itself with accept.
 */
#pragma once
// The start-up splash window of common/splash.h.
#include <QDialog>

class QLabel;
class QTimer;

class frm_splash : public QDialog {
    Q_OBJECT
public:
    explicit frm_splash(QWidget* parent = nullptr);

    QLabel* lb_program_name;
    QLabel* lb_version;
    QLabel* lb_description;
    QLabel* lb_copyright;
    QLabel* pic_device;
    QLabel* pic_logo;
    QTimer* Timer1;

    // The notice under the description.
    static QString copyright_text();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void form_load();
    // Returns true with the box shown, sized and filled, or false with the box untouched.
    bool find_picture(QLabel* box, const QString& base_name);
    void set_splash_label(QLabel* label, const QString& text, const QWidget* below,
                          const QWidget* right_of);
};

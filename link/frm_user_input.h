#pragma once
// The view of the generic input dialog (link/user_input.h): one row per field
// with a right-aligned label, a text box and a comment, and the accept and
// cancel buttons below. It builds its rows from the module's data whenever
// it is laid out and copies the typed texts back on accept.
#include "link/user_input.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_user_input : public QDialog {
    Q_OBJECT
public:
    explicit frm_user_input(QWidget* parent = nullptr);
    ~frm_user_input() override;

    // Control arrays: member 0 is made with the form, the layout adds the others.
    std::vector<QLabel*> lb_title;
    std::vector<QLineEdit*> txt_input;
    std::vector<QLabel*> lb_uicomment;
    QPushButton* btn_exit;   // accept
    QPushButton* btn_cancel; // cancel; the Esc key presses it

    // Shows the form modally; returns when either button has unloaded it.
    void show_modal();

    void btn_exit_Click();
    void btn_cancel_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    // The layout, in steps, from the module's data (user_input::input_form_plan).
    void form_resize();
    void load_rows(const user_input::InputFormPlan& plan);
    void size_columns(const user_input::InputFormPlan& plan);
    void place_rows(const user_input::InputFormPlan& plan);
    void place_buttons(const user_input::InputFormPlan& plan);
    void fit_window(const user_input::InputFormPlan& plan);
    void txt_input_GotFocus(int index);
    bool txt_input_KeyDown(int index, int key);
    int row_of(const QObject* o) const;

    bool laying_out_ = false;
    bool rows_filled_ = false;
    bool centred_ = false;
};

#pragma once
// The calculation channel dialog: the formula of a "CAL" channel, chosen
// from the built-in formulas of the fitted channels or typed as an RPN
// string, its full scale and its constants A, B and C. Every change goes to
// the instrument at once; there is nothing to cancel. An RPN string that
// fails its check turns the box red and is not sent; under the edit lock
// nothing is written.
#include "dialogs/dialog_kit.h"

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frm_calc : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_calc(QWidget* parent = nullptr);

    QLabel* lb_calc_type;
    QListWidget* ls_calc_type;
    std::vector<QLabel*> lb_title;
    std::vector<QLineEdit*> txt_input2;
    QLabel* lb_rpn;
    QLabel* lb_calc;
    QPushButton* btn_next;
    QPushButton* btn_exit;

    // The boxes of txt_input2.
    enum Box { kRpn, kFullScale, kConstantA, kConstantB, kConstantC, kBoxCount };

    // The formula code at a list position, -1 past the last item.
    int code_at(int position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void form_load();
    void form_resize();
    void size_controls();
    void fill_formula_list();
    int position_of(int code) const;
    QString read_rpn();
    void formula_clicked();
    void enable_rpn_box(int code);
    void rpn_changed();
    void rpn_left();
    void send_value(int box, const QString& value);

    std::array<int, 27> code_table_{};
    bool busy_ = false;
    bool select_pending_ = false;
    bool laid_out_ = false;
};

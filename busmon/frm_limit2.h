#pragma once
// The graphing limits of one record (the window's selected_record): its
// upper and lower limit and whether and in which colour it is graphed; for a
// channel the hand-off of its instrument to the main program, for an
// efficiency ratio its multiplier. OK stores the record's settings.
#include "busmon/record_table.h"
#include "common/types.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_limit2 : public QDialog {
    Q_OBJECT
public:
    frm_limit2(demobuszor_bas::RecordTable& table, int selected_record, QWidget* parent = nullptr);
    ~frm_limit2() override;

    std::vector<QLabel*> lb_input;     // "Full Scale", "Upper Limit", "Lower Limit"
    std::vector<QLineEdit*> txt_input; // full scale (disabled), upper, lower
    QCheckBox* cb_graphit;             // "Graph this channel"
    QPushButton* btn_mzorp;            // the hand-off, or the multiplier
    QPushButton* btn_cancel;
    QPushButton* btn_ok;

    // The colour index OK stores when the box is ticked.
    Integer working_index() const { return working_index_; }

    void cb_graphit_Click();
    void btn_mzorp_Click();
    void btn_ok_Click();

private:
    demobuszor_bas::ChannelRecord& record();
    void show_multiplier();

    demobuszor_bas::RecordTable& table_;
    int selected_;
    Integer working_index_ = 0;
    bool loading_ = true;
};

#pragma once
// The graphing limits of every record, a row each: name, full scale, upper
// and lower limit, whether and in which colour the record is graphed, and a
// button for the instrument's hand-off to the main program (or the
// efficiency's multiplier); beside them the sweep time in seconds per
// screen. OK checks every field and stores every row and the sweep time.
#include "busmon/record_table.h"
#include "common/types.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class frm_limit : public QDialog {
    Q_OBJECT
public:
    explicit frm_limit(demobuszor_bas::RecordTable& table, QWidget* parent = nullptr);
    ~frm_limit() override;

    // The dialog holds the first 31 records; any further ones keep their settings.
    static constexpr int kMaxRows = 31;

    std::vector<QLabel*> lb_title; // "Name" ... "Edit"
    std::vector<QLabel*> lb_name;
    std::vector<QLabel*> lb_full_scale;
    std::vector<QLineEdit*> txt_ulimit;
    std::vector<QLineEdit*> txt_llimit;
    std::vector<QCheckBox*> cb_graphit;
    std::vector<QPushButton*> btn_mzor;
    QPushButton* btn_cancel;
    QPushButton* btn_ok;
    QLabel* lb_sec_per_screen;
    QLineEdit* txt_sec_per_screen;
    QWidget* rows_panel; // the rows' controls stand on it
    QScrollArea* rows_area;

    int row_count() const { return static_cast<int>(working_.size()); }
    // The colour index OK stores for row r when its box is ticked.
    Integer working_index(int row) const { return working_[size_t(row)]; }

    void cb_graphit_Click(int row);
    void btn_mzor_Click(int row);
    void btn_ok_Click();
    // Each shown row in the colour of its working index (light grey for none).
    void paint_rows();

private:
    void make_row(int row, double top);
    void show_multiplier(int row);

    demobuszor_bas::RecordTable& table_;
    std::vector<Integer> working_;
    bool loading_ = true;
};

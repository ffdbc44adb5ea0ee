#pragma once
// The logic I/O sheet, the second page of vrk-printzorplus: the input
// actions and output events of each channel and the instrument's patterns
// as bit strings, read from the file the configuration sheet shows. Shown
// modally over the configuration sheet; while the print command shows it,
// it prints itself on its first timer tick and closes.
#include "printsheet/io_sheet.h"

#include <QDialog>
#include <vector>

class QLabel;
class QTimer;

class frm_printzorplus_io : public QDialog {
    Q_OBJECT
public:
    explicit frm_printzorplus_io(QWidget* owner = nullptr);
    ~frm_printzorplus_io() override;

    std::vector<QLabel*> lb_title; // 8 column headings
    QLabel* lb_filename;
    std::vector<QWidget*> ln_line; // 0 the divider, 1-2 above channels 2 and 3
    QTimer* tmr_io;
    std::vector<QLabel*> lb_ia_title, lb_ia_value;
    std::vector<QLabel*> lb_oe_title, lb_oe_value;
    std::vector<QLabel*> lb_sp_title, lb_sp_value;
    std::vector<QLabel*> lb_spo_title, lb_spo_value;

    // Builds the rows for the state's number of patterns, reads the state's
    // file and fills them, and starts the one-shot timer.
    void form_load();
    void tmr_io_Timer();

    const printsheet::IoSheet& sheet() const { return sheet_; }
    // The pattern rows' y in twips (their output rows follow one blank row on).
    static int row_top(int row);

private:
    void build_rows(int pattern_count);
    void render_sheet();
    void print_self();

    printsheet::IoSheet sheet_;
};

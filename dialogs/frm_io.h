#pragma once
// The input actions and output events of the current channel: for each input
// action (Tare, Hold, ...) the I/O bits that trigger it, for each output
// event (High Limit, At Max, ...) the outputs it drives, as a grid of toggle
// buttons. A click goes to the instrument at once as its row's whole word,
// rebuilt from the row's buttons (so bits the grid does not show are dropped
// from that row); rows nobody clicks are never written, and Exit only closes.
// A row whose read the user skipped is shown disabled and never written.
// Under the edit lock the grid is shown disabled.
#include "dialogs/dialog_kit.h"
#include "dialogs/state_grid.h"

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

class frm_io : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the current channel of the command layer.
    explicit frm_io(QWidget* parent = nullptr);
    ~frm_io() override;

    QGroupBox* fr_input_actions;
    QGroupBox* fr_output_events;
    QPushButton* btn_next;
    QPushButton* btn_exit;
    // The grids' control arrays: btn_ia (16 a row), lb_ia, lb_ia_top,
    // lb_ia_line_number; btn_oe (12 a row), lb_oe, lb_oe_top, lb_oe_line_number.
    std::unique_ptr<dialogs::StateGrid> ia;
    std::unique_ptr<dialogs::StateGrid> oe;

    // The input-action rows this channel has (8, 10 or 11).
    int input_action_rows() const { return ia_rows_; }

private:
    void form_load();
    void form_layout();
    void read_io_matrices();
    void read_row(dialogs::StateGrid& grid, const char* code, Long bits, int row);
    void send_row(const dialogs::StateGrid& grid, const char* code, Long bits, int row);

    int ia_rows_ = 0;
};

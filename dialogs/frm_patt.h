#pragma once
// The instrument's eight system patterns: for each pattern what it requires
// of the 16 bits of the logic I/O word (1, 0 or don't care), and the outputs
// of its OUT and Not OUT rows. While the state-machine bit of "SS" is set the
// output rows are titled as states; the words are the same. The dialog edits
// its screen copy only; Exit, the one way out, writes the words that the
// user changed, each only when it was read (a word whose read was skipped is
// left alone on the instrument, and its row cannot be edited). Under the
// edit lock the grids are shown disabled and Exit writes nothing.
#include "dialogs/dialog_kit.h"
#include "dialogs/state_grid.h"
#include "words/sp.h"

#include <array>
#include <memory>

class QGroupBox;
class QPushButton;

class frm_patt : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    // Loads from the instrument.
    explicit frm_patt(QWidget* parent = nullptr);
    ~frm_patt() override;

    QGroupBox* fr_pd;
    QGroupBox* fr_po;
    QPushButton* btn_exit;
    // The grids' control arrays: btn_pd (16 a row), lb_pd, lb_patdef,
    // lb_input_io_line_number; btn_po (12 a row), lb_po, lb_patout,
    // lb_output_io_line_number.
    std::unique_ptr<dialogs::StateGrid> pd;
    std::unique_ptr<dialogs::StateGrid> po;

    // The state-machine bit was set when the dialog loaded.
    bool states() const { return states_; }

protected:
    // write_patterns.
    bool close_routine() override;

private:
    void form_load();
    void form_layout();
    void unpack_patterns(const words::sp::Words& words);
    words::sp::Words pack_patterns() const;

    bool states_ = false;
    std::array<bool, words::sp::kWordCount> read_{};
    // The words as the buttons showed them when loaded.
    words::sp::Words shown_{};
};

#pragma once
// The parts of the bus monitor that stand beside its window, installed on it
// by the program: the ID dialog, the graphing limits dialogs (with the
// hand-off to the main program and the multiplier) and the data files, whose
// caption and tool tip the save button shows.
#include "busmon/busmon_services.h"
#include "busmon/data_files.h"

class BusParts : public BusmonServices {
public:
    BusParts();

    QString choose_id(frm_demobuszor& window, bool delete_mode) override;
    void edit_all_limits(frm_demobuszor& window) override;
    void edit_one_limit(frm_demobuszor& window) override;
    void save_button(frm_demobuszor& window) override;
    std::optional<double> row_start_ms() override;
    void write_row(const QString& row) override;
    void records_rebuilt(frm_demobuszor& window) override;

    demobuszor_bas::DataSaver saver;

private:
    void show_saving();
    frm_demobuszor* window_ = nullptr;
};

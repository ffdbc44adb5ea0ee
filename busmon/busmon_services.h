#pragma once
// What the bus monitor's window hands to the parts that stand beside it: the
// ID dialog, the graphing limits dialogs (with the hand-off to the main
// program) and the data files. The program installs them on the window;
// until it does, the window keeps their menu items and buttons disabled.
//
// Every call runs from the poll loop between two poll cycles, with polling
// stopped, except the row calls, which the cycle makes itself.
#include <QString>
#include <optional>

class frm_demobuszor;

class BusmonServices {
public:
    virtual ~BusmonServices() = default;

    // The ID dialog: the letter picked and confirmed by an instrument, ""
    // when cancelled. delete_mode lists the letters of the ID string,
    // otherwise the free ones.
    virtual QString choose_id(frm_demobuszor& window, bool delete_mode) = 0;
    // The limits dialog for all records; it stores what it changed.
    virtual void edit_all_limits(frm_demobuszor& window) = 0;
    // The limits dialog for the window's selected_record.
    virtual void edit_one_limit(frm_demobuszor& window) = 0;

    // "Sa&ve Data" pressed: start or stop saving, or ask for one event row.
    virtual void save_button(frm_demobuszor& window) = 0;
    // The clock reading (ms) that the row of the cycle now starting counts
    // its seconds from, when this cycle is to write a row; none otherwise.
    virtual std::optional<double> row_start_ms() = 0;
    // The row of this cycle, without its line end.
    virtual void write_row(const QString& row) = 0;
    // The record table was rebuilt (its columns may have changed).
    virtual void records_rebuilt(frm_demobuszor& window) { (void)window; }
};

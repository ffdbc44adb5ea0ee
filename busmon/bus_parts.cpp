/*
 * Connects the bus monitor's window to its dialogs and its data saver. Dialogs run modally on the
 * window's record table, and file work goes to the saver, after which the save button's caption
 * and tool tip are refreshed where the state may have changed.
 */
#include "busmon/bus_parts.h"

#include "busmon/frm_demobuszor.h"
#include "busmon/frm_id.h"
#include "busmon/frm_limit.h"
#include "busmon/frm_limit2.h"
#include "common/data_dir.h"

#include <QPushButton>

namespace {
constexpr size_t kSaveButton = 6;
}

BusParts::BusParts()
    : saver({[] { return data_dir::dtdr_data_dir(); }, [] { return data_dir::dtdr_basename(); }}) {}

QString BusParts::choose_id(frm_demobuszor& window, bool delete_mode) {
    frm_id dialog(window.id_string(), delete_mode, &window);
    dialog.exec();
    return dialog.new_id();
}

void BusParts::edit_all_limits(frm_demobuszor& window) {
    frm_limit dialog(window.record_table(), &window);
    dialog.exec();
}

void BusParts::edit_one_limit(frm_demobuszor& window) {
    frm_limit2 dialog(window.record_table(), window.selected_record, &window);
    dialog.exec();
}

void BusParts::save_button(frm_demobuszor& window) {
    window_ = &window;
    saver.button(window.record_table(), &window);
    show_saving();
}

// The state is read before the call because the call itself may open the file or end saving.
std::optional<double> BusParts::row_start_ms() {
    const bool opening = !saver.save_file && saver.saving();
    const auto start = saver.row_start_ms();
    // A file that follows a rebuild has just been opened, or saving ended.
    if (opening) show_saving();
    return start;
}

void BusParts::write_row(const QString& row) {
    saver.write_row(row);
}

void BusParts::records_rebuilt(frm_demobuszor& window) {
    // Remembered because row_start_ms gets no window but may have to refresh the button.
    window_ = &window;
    saver.records_rebuilt(window.record_table());
}

void BusParts::show_saving() {
    // Index 6 needs at least seven buttons; with fewer, nothing is shown.
    if (!window_ || window_->btn_function.size() <= kSaveButton) return;
    QPushButton* b = window_->btn_function[kSaveButton];
    b->setText(saver.caption());
    b->setToolTip(saver.tool_tip());
}

// Saving samples to data files.
#include "common/tolz_files.h"
#include "common/tolz_time.h"
#include "mainwin/frm_mzorplus.h"

#include <QFileInfo>

void frm_mzorplus::close_data_file() {
    DataFile& f = data_file_;
    if (f.number != 0) {
        try {
            tolz::close_file(f.number);
        } catch (const tolz::FileError& e) {
            tolz::debug_trace(QStringLiteral("DATA FILE CLOSE ") + f.name + QStringLiteral(": ") +
                                  e.description,
                              false);
        }
        f.number = 0;
    }
    if (!f.name.isEmpty() && f.rows == 0 && QFileInfo::exists(f.name)) {
        try {
            tolz::delete_file(f.name);
        } catch (const tolz::FileError&) {
            // A file without rows that stays behind loses nothing.
        }
    }
}

// No data file is prepared yet: saving comes with the saver.
bool frm_mzorplus::prepare_data_file(bool) {
    return true;
}

void frm_mzorplus::toggle_saving() {}

void frm_mzorplus::gate_saving_by_im2(Integer) {}

// Nothing is saved until saving is started.
bool frm_mzorplus::save_sample(const QString&, const QString&, const QString&, const QString&) {
    return false;
}

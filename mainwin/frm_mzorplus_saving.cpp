// Saving samples to data files. A data file is always prepared in advance,
// opened and given its header, so saving can begin on the very next poll;
// a file that ends up without a row is deleted when it is closed. Every row
// is on the disk when save_sample returns, so a program that is killed, a
// pulled cable or a crash loses no row that was written.
#include "common/data_dir.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "mainwin/control_colors.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/live_display.h"
#include "mainwin/recording_files.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace saving = mainwin::saving;
namespace paint = mainwin::paint;
namespace recording = mainwin::recording;

namespace {

const QString kDirectories = QStringLiteral("Directories");
const QString kDataDirectoryKey = QStringLiteral("Data Directory");
const QString kFilter = QStringLiteral("Zor+ Data") + QChar(0) + QStringLiteral("*.csv") + QChar(0);

// The options as the saver takes them: the port's own keys (their
// defaults written back), and the Save Options dialog's wherever it stored
// one.
saving::SaveOptions read_save_options() {
    const QString app = szor::port_settings_app();
    saving::SaveOptions port;
    port.event_save =
        tolz::sync_bool_setting(app, saving::kPortSection, saving::kEventSaveKey, false);
    port.logic_io_save =
        tolz::sync_bool_setting(app, saving::kPortSection, saving::kLogicIoSaveKey, false);
    port.save_rate_s =
        tolz::sync_double_setting(app, saving::kPortSection, saving::kSaveRateKey, 0, 1, 0);
    port.specify_file_name =
        tolz::sync_bool_setting(app, saving::kPortSection, saving::kSpecifyKey, false);
    port.base_name =
        tolz::get_setting(app, saving::kPortSection, saving::kBaseNameKey, names::kMZorPlus);

    saving::DialogOptions dialog;
    const QString regkey = data_dir::dtdr_regkey();
    if (!regkey.isEmpty()) {
        const auto stored = [&](const QString& key) {
            return platform::settings::get(regkey, saving::kDialogSection, key).has_value();
        };
        // Read as the dialog reads them, so a value it would correct is corrected here too.
        const auto flag = [&](const QString& key) -> std::optional<bool> {
            if (!stored(key)) return std::nullopt;
            return tolz::sync_bool_setting(regkey, saving::kDialogSection, key, false);
        };
        dialog.event_save = flag(saving::kEventSaveKey);
        dialog.logic_io_save = flag(saving::kLogicIoSaveKey);
        dialog.specify_file_name = flag(saving::kSpecifyKey);
        if (stored(saving::kSaveRateKey))
            dialog.save_rate_s = tolz::sync_double_setting(regkey, saving::kDialogSection,
                                                           saving::kSaveRateKey, 0, 1, 0);
        if (stored(saving::kDialogBaseNameKey))
            dialog.base_name = tolz::get_setting(regkey, saving::kDialogSection,
                                                 saving::kDialogBaseNameKey, regkey);
    }
    return saving::merge_options(port, dialog);
}

// The folder the Save Options dialog names; the temporary folder when it
// does not exist.
QString data_folder() {
    QString dir = tolz::get_setting(names::kMZorPlus, kDirectories, kDataDirectoryKey, QString());
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return tolz::temp_dir();
    return dir;
}

} // namespace

void frm_mzorplus::close_data_file() {
    DataFile& f = data_file_;
    if (f.number != 0) {
        recording::close_quietly(f.number, QStringLiteral("DATA FILE ") + f.name);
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

bool frm_mzorplus::prepare_data_file(bool ask) {
    // A preparation ends a recording that runs (or is paused): no further
    // row goes into the next file until Save starts it, as the prepared
    // Save button and the hidden, unticked pause box then say.
    saving_active_ = false;
    saver_.then_active = false;
    saver_.options = read_save_options();
    im2_mode_ = saver_.options.logic_io_save;
    saver_.pacing.period_ms = saver_.options.save_rate_s * 1000;
    return open_next_data_file(ask);
}

bool frm_mzorplus::open_next_data_file(bool ask) {
    close_data_file();

    DataFile& f = data_file_;
    const QString dir = data_folder();
    if (ask) {
        QString error;
        f.name = tolz::file_dialog(this, tolz::kOutput, kFilter, dir, QString(), error,
                                   QStringLiteral("Save file name"));
        if (f.name.isEmpty()) {
            f.rows = 0;
            return false;
        }
    } else {
        f.name = saving::automatic_name(dir, saver_.options.base_name,
                                        [](const QString& p) { return QFileInfo::exists(p); });
    }
    f.rows = 0;
    f.number = recording::open_retrying(f.name, tolz::kOutput);
    if (f.number != 0) write_data_header();
    show_save_button_prepared();
    return true;
}

void frm_mzorplus::write_data_header() {
    saving::HeaderFacts h;
    h.comment = txt_label->text();
    h.program = platform::app::program_base_name();
    h.event_save = saver_.options.event_save;
    h.logic_io_save = saver_.options.logic_io_save;
    h.identity_reply = modelzorp::version_reply();
    h.start_stamp = tolz::now_stamp();
    for (size_t i = 0; i < 3; ++i)
        h.units[i] = view_.channels[i].unit;
    for (const QString& line : saving::header_lines(h))
        recording::print_retrying(data_file_.number, line);
}

void frm_mzorplus::show_save_button_prepared() {
    const saving::SaveOptions& o = saver_.options;
    paint::set_back_color(btn_save, window_back_color());
    cb_halt_saving->setEnabled(false);
    cb_halt_saving->hide();
    layout::set_check_int(cb_halt_saving, 0);
    if (o.logic_io_save) {
        paint::set_back_color(btn_save, mainwin::live::kWhite);
        btn_save->setEnabled(true);
    } else if (o.event_save) {
        btn_save->setText(QStringLiteral("E&vent Sv"));
    } else {
        btn_save->setText(QStringLiteral("Sa&ve"));
    }
    layout::set_tool_tip(btn_save, saving::prepared_tool_tip(o, data_file_.name));
}

void frm_mzorplus::toggle_saving() {
    const saving::SaveOptions now = read_save_options();
    saver_.options.event_save = now.event_save;
    if (saver_.options.event_save) {
        saving_active_ = true;
        saver_.then_active = false;
        return;
    }
    if (im2_mode_) return; // IM2 decides
    if (realtime_saving_runs()) {
        // Stop: the file keeps its rows, and unless names are asked for an
        // empty one waits for the next start.
        saving_active_ = false;
        saver_.then_active = false;
        cb_halt_saving->setEnabled(false);
        cb_halt_saving->hide();
        layout::set_check_int(cb_halt_saving, 0);
        if (!now.specify_file_name) prepare_data_file(false);
        paint::set_back_color(btn_save, window_back_color());
        layout::set_tool_tip(btn_save, saving::start_tool_tip(data_file_.name));
        return;
    }
    if (!prepare_data_file(now.specify_file_name)) return;
    saving_active_ = true;
    saver_.then_active = true;
    cb_halt_saving->setEnabled(true);
    cb_halt_saving->show();
    paint::set_back_color(btn_save, mainwin::live::kRed);
    layout::set_tool_tip(btn_save, saving::stop_tool_tip(data_file_.name));
}

bool frm_mzorplus::realtime_saving_runs() const {
    // The box's own visibility, whether or not the window is on the screen.
    return !cb_halt_saving->isHidden() && cb_halt_saving->isEnabled();
}

void frm_mzorplus::pause_saving() {
    // A click that reaches the loop after the recording has ended (Save
    // clicked again, a preparation) has nothing to pause.
    if (!realtime_saving_runs()) return;
    saving_active_ = !saving_active_;
    // Ticked exactly while paused, whatever the clicks did to the box meanwhile.
    layout::set_check_int(cb_halt_saving, saving_active_ ? 0 : 1);
}

Long frm_mzorplus::save_button_color(Long window_color) const {
    if (realtime_saving_runs()) return mainwin::live::kRed;
    if (im2_mode_) return mainwin::live::kWhite;
    return window_color;
}

void frm_mzorplus::gate_saving_by_im2(Integer word) {
    const saving::Im2Gate::Step s = saver_.im2.step(word, saver_.options.event_save);
    saving_active_ = s.active;
    // While IM2 is 0 the waiting file is replaced on every pass, so each
    // file starts with the last pass before IM2 rose. The mode and options
    // stay those of the last preparation, and the poll stays fast.
    if (s.new_file) open_next_data_file(false);
    saver_.then_active = s.then;
}

bool frm_mzorplus::save_sample(const QString& seconds, const QString& v1, const QString& v2,
                               const QString& v3) {
    if (!saver_.pacing.take(tolz::ms_clock(), saving_active_, saver_.options.event_save))
        return false;
    // No file (the file dialog was cancelled): nothing is written, nothing counts.
    if (data_file_.number == 0) return false;
    recording::print_retrying(data_file_.number, saving::row_text(seconds, v1, v2, v3));
    ++data_file_.rows;
    saving_active_ = saver_.then_active;
    return true;
}

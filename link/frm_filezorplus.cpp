/*
 * Runs one configuration transfer between a file and the instrument, behind a small status window.
 * set_data comes first, then show_modal, which starts a timer and blocks in a local event loop.
 * The first tick runs the transfer and then quits that loop, so show_modal returns once the
 * transfer is over, whether it succeeded, failed or was cancelled.
 */
#include "link/frm_filezorplus.h"

#include "common/gib.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/config_events.h"
#include "link/zorp_config.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kStartDelayMs = 50;

} // namespace

frm_filezorplus::frm_filezorplus(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frm_filezorplus"));
    platform::twips::set_fixed_border(this);
    platform::twips::set_no_control_box(this);
    layout::set_font(this, platform::fonts::kFormFont);
    layout::set_width(this, 5355);
    layout::set_height(this, 540);

    lb_main = new QLabel(this);
    lb_main->setObjectName(QStringLiteral("lb_main"));
    layout::set_bounds(lb_main, 0, 60, 435, 5175);

    tm_timer = new QTimer(this);
    tm_timer->setObjectName(QStringLiteral("tm_timer"));
    tm_timer->setSingleShot(false);
    connect(tm_timer, &QTimer::timeout, this, &frm_filezorplus::tm_timer_Timer);
}

frm_filezorplus::~frm_filezorplus() = default;

// Must be called before show_modal. An empty fn makes the transfer ask for a file; the chosen name
// then replaces fn_, so another run without a new call here would reuse it.
void frm_filezorplus::set_data(const QString& fn, bool upload_to_zor_flag) {
    fn_ = fn;
    upload_to_zor_flag_ = upload_to_zor_flag;
}

void frm_filezorplus::show_modal() {
    // The window's own loop: hiding the window during the transfer must not
    // end the modal run, as it would end QDialog::exec.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modal_loop_ = &loop;
    // An earlier run leaves this true, which would let closeEvent accept a close while the loop
    // still runs.
    unloading_ = false;
    form_load();
    // Shown at once; the timer's first tick hides it for the transfer.
    show();
    loop.exec();
    // The loop lives on this stack frame, so the pointer must not outlast it; unload tests it for
    // null.
    modal_loop_ = nullptr;
}

void frm_filezorplus::form_load() {
    // Centred on the screen.
    layout::centre_on_screen(this);
    tm_timer->setInterval(kStartDelayMs);
    // The tick is delivered by the event loop, so it cannot arrive before show_modal reaches exec.
    tm_timer->start();
}

void frm_filezorplus::tm_timer_Timer() {
    // The timer repeats: without this stop, an event loop nested in the transfer, such as a
    // dialog's, could deliver another tick and start a second transfer.
    tm_timer->stop();
    hide();
    transfer_configuration();
    unload();
}

void frm_filezorplus::transfer_configuration() {
    const QString dirs = modelzorp::kDirectoriesSection;
    const QString dir_key = modelzorp::kConfigurationDirectoryKey;
    if (fn_.isEmpty()) {
        // Name and pattern each end in a null character, giving one string of two parts.
        const QString filter =
            modelzorp::kConfigFilterName + QChar(0) + modelzorp::kConfigFilterPattern + QChar(0);
        const QString title =
            upload_to_zor_flag_
                ? QStringLiteral("Program the ") + names::kModelName
                : QStringLiteral("Save ") + names::kModelName + QStringLiteral(" configuration");
        QString error;
        fn_ = tolz::file_dialog(this, upload_to_zor_flag_ ? tolz::kInput : tolz::kOutput, filter,
                                tolz::get_setting(names::kMZorPlus, dirs, dir_key, QString()),
                                QString(), error, title);
    }
    show();
    if (fn_.isEmpty()) {
        hide();
        return;
    }
    const bool trims = vrk_mode::tech_bit2_set();
    // Stored before the transfer starts, so the next file dialog opens in this directory even if
    // the transfer fails.
    tolz::save_setting(names::kMZorPlus, dirs, dir_key, tolz::dir_part(fn_));

    bool current = true;
    if (upload_to_zor_flag_) {
        setWindowTitle(QStringLiteral("Uploading Configuration"));
        lb_main->setText(fn_ + QStringLiteral(" => Zor"));
        tolz::pause_ms(0);
        bool refused = false;
        const QString result = modelzorp::upload_configuration(fn_, trims, &refused);
        // A file refused unsent is no configuration of this instrument.
        if (refused) current = false;
        if (!result.isEmpty()) {
            gib::gmb_warn(result, QStringLiteral("OK"), QString());
        } else {
            // Reached only when the upload returned no error text; a failed import warns but
            // leaves the file current.
            const QString imported = modelzorp::import_registry_lines(fn_);
            if (!imported.isEmpty()) gib::gmb_warn(imported, QStringLiteral("OK"), QString());
        }
    } else {
        setWindowTitle(QStringLiteral("Downloading Configuration"));
        lb_main->setText(QStringLiteral("Zor => ") + fn_);
        tolz::pause_ms(0);
        const QString result = modelzorp::download_configuration(fn_, trims);
        if (!result.isEmpty()) {
            gib::gmb_warn(result, QStringLiteral("OK"), QString());
            // The file was not written: it must not become the current one.
            current = false;
        } else {
            modelzorp::export_registry_lines(fn_);
        }
    }
    // Also after a failed upload: the file is what the user chose to load.
    if (current) config_events::config_file_saved(fn_);
    hide();
}

void frm_filezorplus::unload() {
    unloading_ = true;
    hide();
    if (modal_loop_) modal_loop_->quit();
}

// Only the window's own timer ends it.
void frm_filezorplus::closeEvent(QCloseEvent* e) {
    if (unloading_)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

// QDialog calls this on Esc, and its own version would hide the window; the empty body keeps it up
// until the timer's run ends.
void frm_filezorplus::reject() {}

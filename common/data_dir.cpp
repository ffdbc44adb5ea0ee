/*
 * Keeps a program's data-saving options in the settings store and finds the folder its data goes
 * to. dtdr_init has to run first, because it names the application under which the values are
 * kept; the functions that read or write settings end the program when that name is empty. The
 * name, the dialog's visibility flags and the last tested folder live in one shared state, while
 * the options themselves are read from the store on each call. The dialog reads its values through
 * these functions and writes them back with dtdr_save_options.
 */
#include "common/data_dir.h"
#include "common/names.h"

#include "common/end_program.h"
#include "common/frm_data_dir.h"
#include "common/gib.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/prompter.h"

#include <QDialog>

namespace data_dir {
namespace {

const QString kDirSection = QStringLiteral("Directories");
const QString kDirKey = QStringLiteral("Data Directory");
const QString kOptions = QStringLiteral("DataDir Settings");
const QString kBasenameKey = QStringLiteral("Save Data Basename");
const QString kRateKey = QStringLiteral("Save Rate");
const QString kEventKey = QStringLiteral("Event Save");
const QString kLogicKey = QStringLiteral("Logic I/O Save");
const QString kSpecifyKey = QStringLiteral("Specify File Name");

struct State {
    // Empty until dtdr_init has run; dtdr_check_init relies on that.
    QString regkey;
    bool show_event_save = false;
    bool show_save_rate = false;
    bool show_specify = false;
    bool show_logic_io = false;
    QString last_tested;
    // When empty, dtdr_data_dir uses tolz::writable_dir.
    WritableDirFn writable_dir;
};
State& state() {
    static State s;
    return s;
}

void tell(const QString& text, const QString& buttons) {
    gib::gmb_show({text, buttons, 0, QString(), QString::fromLatin1(gib::kDefaultFont)});
}

// Shows the dialog; true when it was closed with "O&K".
bool run_dialog() {
    frm_data_dir dialog;
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// Loops until a writable folder is found or the program ends, so a normal return means that the
// last tested folder passed the check.
void dtdr_init(const QString& regkey) {
    State& s = state();
    // Must be set before dtdr_data_dir is called, whose check would otherwise end the program.
    s.regkey = regkey;
    for (;;) {
        QString d = dtdr_data_dir();
        s.last_tested = d;
        if (tolz::dir_is_writable(d)) return;
        tell(QStringLiteral("Data Save Directory") + names::kCrLf + QStringLiteral("   ") + d +
                 names::kCrLf + QStringLiteral("is not writeable driectory") + names::kCrLf +
                 names::kCrLf + QStringLiteral("Select a writeable directory."),
             QStringLiteral("OK"));
        // OK in the dialog has stored new options, so the folder is worked out and tested again
        // from the top.
        if (run_dialog()) continue;
        // The dialog was cancelled or closed: the user may also give up here,
        // rather than being asked the same question without end.
        d = dtdr_data_dir();
        // The folder is tested once more after a cancelled dialog, since it may have become
        // writable in the meantime.
        s.last_tested = d;
        if (tolz::dir_is_writable(d)) return;
        const Integer answer = gib::gmb_show(
            {QStringLiteral("No writeable data directory was selected.") + names::kCrLf +
                 names::kCrLf + QStringLiteral("Select a directory, or exit the program?"),
             QStringLiteral("Select Directory|Exit Program"), gib::kSchemeYellow, QString(),
             QString::fromLatin1(gib::kDefaultFont)});
        // Answer 0 goes round the loop again, which leads back to the dialog if the folder still
        // fails. Any other answer ends the program with exit code 1.
        if (answer != 0) tolz::end_program_now(1);
    }
}

// An empty application name passed to dtdr_init counts as not initialised as well.
void dtdr_check_init() {
    if (!state().regkey.isEmpty()) return;
    platform::prompter().message_box({QStringLiteral("Please call data_dir.dtdr_init(REGKEY)"),
                                      QString(), platform::MsgButtons::Ok,
                                      platform::MsgIcon::None});
    tolz::end_program_now(1);
}

QString dtdr_regkey() {
    return state().regkey;
}

QString dtdr_data_dir() {
    dtdr_check_init();
    const State& s = state();
    const QString stored = tolz::get_setting(s.regkey, kDirSection, kDirKey, QString());
    // For the application "MZorPlus" the sub-folder is "VRK-MZorPlus-Data".
    const QString sub = QStringLiteral("VRK-") + s.regkey + QStringLiteral("-Data");
    // A replacement set for tests is used as it is, outside the try block, so its exceptions reach
    // the caller.
    if (s.writable_dir) return s.writable_dir(stored, sub);
    try {
        return tolz::writable_dir(stored, sub);
    } catch (const tolz::FileError&) {
        // A fallback folder whose sub-folder cannot be made: none qualifies.
        return QString();
    }
}

QString dtdr_basename() {
    dtdr_check_init();
    const QString& r = state().regkey;
    // The application name doubles as the default base name of the data files.
    return tolz::get_setting(r, kOptions, kBasenameKey, r);
}

Single dtdr_save_rate() {
    dtdr_check_init();
    return static_cast<Single>(
        tolz::sync_double_setting(state().regkey, kOptions, kRateKey, 0, 1, 0));
}

bool dtdr_event_save() {
    dtdr_check_init();
    return tolz::sync_bool_setting(state().regkey, kOptions, kEventKey, false);
}

bool dtdr_logic_io_save() {
    dtdr_check_init();
    return tolz::sync_bool_setting(state().regkey, kOptions, kLogicKey, false);
}

bool dtdr_specify_file_name() {
    dtdr_check_init();
    return tolz::sync_bool_setting(state().regkey, kOptions, kSpecifyKey, false);
}

// Stores the values as given. The checks for a numeric rate and a writable folder are up to the
// caller; frm_data_dir makes them before it calls this.
void dtdr_save_options(const QString& dir, const QString& save_rate, bool event_save,
                       bool specify_file_name, bool logic_io_save, QString& basename) {
    dtdr_check_init();
    const QString& r = state().regkey;
    if (basename.isEmpty()) basename = r;
    // The directory goes into its own section, apart from the other five values.
    tolz::save_setting(r, kDirSection, kDirKey, dir);
    tolz::save_setting(r, kOptions, kBasenameKey, basename);
    tolz::save_setting(r, kOptions, kRateKey, save_rate);
    tolz::save_bool_setting(r, kOptions, kEventKey, event_save);
    tolz::save_bool_setting(r, kOptions, kLogicKey, logic_io_save);
    tolz::save_bool_setting(r, kOptions, kSpecifyKey, specify_file_name);
}

// The flags have to be set before the dialog is created, because its constructor reads them. They
// stay set afterwards, so a dialog opened later by dtdr_init shows the same options; before the
// first call they are all false and that dialog offers just the directory.
void dtdr_options_dialog(bool show_event_save, bool show_save_rate, bool show_specify,
                         bool show_logic_io, bool) {
    State& s = state();
    s.show_event_save = show_event_save;
    s.show_save_rate = show_save_rate;
    s.show_specify = show_specify;
    s.show_logic_io = show_logic_io;
    // The result is not needed: the dialog stores the options itself when it is accepted.
    run_dialog();
}

bool dtdr_show_event_save() {
    return state().show_event_save;
}
bool dtdr_show_save_rate() {
    return state().show_save_rate;
}
bool dtdr_show_specify() {
    return state().show_specify;
}
bool dtdr_show_logic_io() {
    return state().show_logic_io;
}

QString dtdr_last_tested_dir() {
    return state().last_tested;
}

// Hands back the previous function so that a test can put it back when it is done.
WritableDirFn set_writable_dir_for_tests(WritableDirFn fn) {
    WritableDirFn previous = std::move(state().writable_dir);
    state().writable_dir = std::move(fn);
    return previous;
}

} // namespace data_dir

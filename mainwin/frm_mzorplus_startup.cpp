// The Load handler: the start-up of the main program, in its order.
#include "common/data_dir.h"
#include "common/end_program.h"
#include "common/i18n.h"
#include "common/names.h"
#include "common/passwordzorplus.h"
#include "common/splash.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "link/zorp_config.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/recording_files.h"
#include "mainwin/startup_rules.h"
#include "mainwin/window_messages.h"
#include "platform/env.h"

#include <QComboBox>
#include <QTimer>

namespace startup = mainwin::startup;
namespace recording = mainwin::recording;
using mainwin::show_message;

namespace {

// Passed both to the technician-mode start and to the splash window, so the two name the same
// program.
const QString kProgram = QStringLiteral("vrk-mzorplus");
const QString kDirectories = QStringLiteral("Directories");
// Shared by check_directories, which stores the folder under this key, and open_graph_file, which
// reads it back; both must use the same text.
const QString kDataDirectoryKey = QStringLiteral("Data Directory");
const QString kBusMonitorSection = QStringLiteral("buszor-Demo");
const QString kBaseExecutableKey = QStringLiteral("Base-Executable");
// A program whose folder contains this text is a developers' build and
// leaves "Base-Executable" alone; the setting names the build tree.
const QString kOtherSection = QStringLiteral("Other");
const QString kBuildFolderKey = QStringLiteral("Developer Build Folder");

// The default for the build folder setting, fixed when the program is compiled. Without
// VRK_BUILD_TREE it is empty, and only a stored setting can name a folder.
QString build_tree_folder() {
#ifdef VRK_BUILD_TREE
    return QStringLiteral(VRK_BUILD_TREE);
#else
    return QString();
#endif
}

} // namespace

// Runs the start-up steps in an order they depend on: folders before the graph file, the
// instrument before its version and firmware are used, the firmware check before any configuration
// is sent. Timer-driven graphing starts last.
void frm_mzorplus::form_load() {
    tolz::debug_trace(QString(37, u'*'), false);
    vrk_mode::tech_mode_startup(kProgram);
    // Timers and waits here already have millisecond resolution: nothing
    // to ask of the system.
    i18n::force_number_format();
    splash::show_splash(names::kMZorPlus, startup::splash_description(), kProgram,
                        QStringLiteral("logo-vrk"), 0);
    tolz::register_app_path();
    data_dir::dtdr_init(names::kMZorPlus);

    // Stays set until the last line of this method, so it marks the whole start-up, including the
    // filling of the controls.
    fill_flag_ = true;
    quit_ = false;
    set_graphing_gate(mainwin::GraphingGate::kClose);

    // Must come before open_graph_file, which takes its folder from the setting stored here.
    check_directories();
    record_program_path();
    passwordzorplus::enter_tech_mode(false);
    modelzorp::connect_instrument();
    open_graph_file();
    hexstr::set_hexstr_flag(true);
    // Needs the instrument connected, as the title is made from its version reply.
    setWindowTitle(modelzorp::version_reply() + QStringLiteral(" Setup"));
    load_graph_settings();
    // Stands before load_command_line_file so that an instrument refused here is not sent a
    // configuration.
    check_firmware();
    load_command_line_file();

    create_main_controls();
    // load_graph_settings read the type before create_main_controls ran, so the selection is made
    // only now. An index beyond the list's entries leaves the selection as it is.
    if (view_.displayed_type < cmb_displayed_type->count())
        cmb_displayed_type->setCurrentIndex(view_.displayed_type);
    // The window's drawing starts afresh.
    update();
    refresh_channels();
    layout_main_window();
    sweep_.x = view_.seconds_per_screen;
    restart_screen(true, true);
    prepare_data_file(false);
    // Time (100) or the stored X-axis channel (101 to 103).
    post_task(mainwin::task::kViewXChannel1 + view_.x_axis_channel);
    // The tick means locked, hence the negation. A shorter Edit menu simply has no lock item to
    // mark.
    if (QAction* lock = mn_edit.size() > 16 ? mn_edit[16] : nullptr)
        lock->setChecked(!passwordzorplus::menus_unlocked());
    forced_output_ = 0;

    // The gate opens before the timer starts, with the controls, scale and files already set up.
    set_graphing_gate(mainwin::GraphingGate::kOpen);
    tmr_graphing->start();
    fill_flag_ = false;
}

// Settles the data and configuration folders in turn. Each is read, replaced where needed and
// stored again, even if unchanged; the messages are gathered so that the user sees one prompt at
// most.
void frm_mzorplus::check_directories() {
    struct Dir {
        QString key, sub_folder, label;
    };
    const Dir dirs[] = {
        {kDataDirectoryKey, QStringLiteral("VRK-MZorplus-Data"), QStringLiteral("Data Directory")},
        {modelzorp::kConfigurationDirectoryKey, QStringLiteral("VRK-MZorplus-Configurations"),
         QStringLiteral("Configurations Directory")},
    };
    QString message;
    for (const Dir& d : dirs) {
        const QString stored = tolz::get_setting(names::kMZorPlus, kDirectories, d.key, QString());
        QString chosen = tolz::writable_dir(stored, d.sub_folder);
        // Never "": the graph file would go to the file system's root.
        if (chosen.isEmpty()) chosen = tolz::temp_dir();
        // The rule compares the stored folder with the chosen one and gives both the text to show
        // and the value to store; what is saved is c.store, not chosen itself.
        const startup::DirectoryCheck c = startup::check_directory(d.label, stored, chosen);
        message += c.message;
        tolz::save_setting(names::kMZorPlus, kDirectories, d.key, c.store);
    }
    if (!message.isEmpty())
        show_message(startup::shown_directory_message(message), QStringLiteral("OK"), 0);
}

void frm_mzorplus::record_program_path() {
    const QString fragment =
        tolz::get_setting(names::kMZorPlus, kOtherSection, kBuildFolderKey, build_tree_folder());
    // Returning here leaves an earlier "Base-Executable" entry untouched.
    if (!startup::records_program_path(platform::app::program_dir(), fragment)) return;
    tolz::save_setting(names::kMZorPlus, kBusMonitorSection, kBaseExecutableKey,
                       platform::app::program_path());
}

// Builds the path from the stored data folder and the port, and keeps it in graph_file_path_
// because close_graph_file deletes the file by that path after closing its number.
void frm_mzorplus::open_graph_file() {
    graph_file_path_ = startup::graph_file_path(
        tolz::get_setting(names::kMZorPlus, kDirectories, kDataDirectoryKey, QString()),
        szor::comm_port());
    graph_file_number_ =
        recording::open_retrying(graph_file_path_, tolz::kOutput, tolz::AtEnd::Delete);
    // The count belongs to the file just opened; close_graph_file sets it back in the same way.
    points_plotted_ = 0;
}

void frm_mzorplus::check_firmware() {
    const QString version = modelzorp::firmware_version();
    switch (startup::firmware_gate(version)) {
    case startup::FirmwareGate::Refuse:
        show_message(startup::firmware_refused_text(version), QStringLiteral("OK"),
                     gib::kSchemeRed);
        refuse_start();
    case startup::FirmwareGate::Ask:
        // Answer 0 is the first button, Abort; Continue lets the start go on.
        if (show_message(startup::firmware_ask_text(version), QStringLiteral("Abort|Continue"),
                         0) == 0)
            refuse_start();
        break;
    case startup::FirmwareGate::Pass:
        break;
    }
}

// Sends the file named on the command line to the instrument, then imports its registry lines.
// Without such a file nothing happens.
void frm_mzorplus::load_command_line_file() {
    const std::optional<QString> path = startup::command_line_file(platform::app::command_line());
    if (!path) return;
    // The analog-output calibration lines go only to a technician mode that
    // may change them.
    bool refused = false;
    QString error = modelzorp::upload_configuration(*path, vrk_mode::tech_bit2_set(), &refused);
    // Tried only after an upload without error, so at most one error text is shown.
    if (error.isEmpty()) error = modelzorp::import_registry_lines(*path);
    if (!error.isEmpty()) show_message(error, QStringLiteral("OK"), 0);
    // A file refused unsent is no configuration of this instrument.
    if (!refused) config_file_saved(*path);
}

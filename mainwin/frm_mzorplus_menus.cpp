// The menus, the front-panel keys, test mode, the logic I/O clicks and the
// refresh of the channel-dependent parts of the window. The menus' handlers
// only post task codes; the File and Edit tasks run later from the main
// loop, with the graphing gate closed while they talk to the instrument or
// show their dialogs.
#include "common/data_dir.h"
#include "common/gib.h"
#include "common/i18n.h"
#include "common/names.h"
#include "common/passwordzorplus.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/lamp.h"
#include "mainwin/main_menus.h"
#include "mainwin/startup_rules.h"
#include "mainwin/view_settings.h"
#include "mainwin/window_messages.h"
#include "platform/env.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <exception>
#include <functional>

namespace menus = mainwin::menus;
namespace task = mainwin::task;
using mainwin::Dialog;
using mainwin::kCommandTimeoutS;
using mainwin::show_message;

namespace {

const QString kPrinterName = QStringLiteral("vrk-printzorplus");
const QString kPrintFileName = QStringLiteral("current.zorp");
const QString kMenusLocked = QStringLiteral("Menus are Locked");

// One menu of the bar, its members named <prefix>_<i>; a click on member i
// calls `click` (i). A checkable member keeps its check mark until its task
// sets it: the task may be refused, or wait behind others.
QMenu* add_menu(QWidget* owner, QMenuBar* bar, const char* title, const char* name,
                const char* prefix, const std::vector<menus::Item>& items,
                std::vector<QAction*>& members, std::function<void(int)> click) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(title));
    menu->setObjectName(QString::fromLatin1(name));
    members.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const menus::Item& item = items[i];
        QAction* a = item.is_separator() ? menu->addSeparator()
                                         : menu->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QString::fromLatin1(prefix) + u'_' + QString::number(i));
        members.push_back(a);
        if (item.is_separator()) continue;
        if (*item.shortcut)
            a->setShortcut(
                QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText));
        a->setCheckable(item.checkable);
        QObject::connect(a, &QAction::triggered, owner, [a, click, i] {
            if (a->isCheckable()) {
                const QSignalBlocker quiet(a);
                a->setChecked(!a->isChecked());
            }
            click(static_cast<int>(i));
        });
    }
    return menu;
}

// Hides the main window while a File or Edit task shows its dialogs, unless
// "Visible Windows" is set. A window that was not shown stays hidden.
class HiddenDuringTask {
public:
    HiddenDuringTask(QWidget* w, bool visible_windows) : w_(w), was_visible_(w->isVisible()) {
        if (was_visible_ && !visible_windows) w_->setVisible(false);
    }
    ~HiddenDuringTask() { show_again(); }
    HiddenDuringTask(const HiddenDuringTask&) = delete;
    HiddenDuringTask& operator=(const HiddenDuringTask&) = delete;
    void show_again() {
        if (was_visible_ && !w_->isVisible()) w_->setVisible(true);
    }
    // The window has closed for good: it stays as it is.
    void closed() { was_visible_ = false; }

private:
    QWidget* w_;
    bool was_visible_;
};

// A step of a File task whose run-time failure is not the end of the task.
void step(const char* what, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        tolz::debug_trace(QStringLiteral("FILE TASK ") + QString::fromLatin1(what) +
                              QStringLiteral(" failed: ") + QString::fromLocal8Bit(e.what()),
                          false);
    }
}

bool send(const QString& command) {
    return modelzorp::send_command(command, kCommandTimeoutS);
}

} // namespace

// ---- The menus ------------------------------------------------------------------------------

void frm_mzorplus::make_menus() {
    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("menu_bar"));
    // While editing is blocked the File menu's items say why and post nothing.
    mn_file_main = add_menu(this, menu_bar, menus::kFileTitle, "mn_file_main", "mn_file",
                            menus::file_items(), mn_file, [this](int i) {
                                if (!edit_blocked()) post_task(task::kFileFirst + i);
                            });
    mn_edit_main =
        add_menu(this, menu_bar, menus::kEditTitle, "mn_edit_main", "mn_edit", menus::edit_items(),
                 mn_edit, [this](int i) { post_task(task::kEditFirst + i); });
    menu_view_main = add_menu(this, menu_bar, menus::kViewTitle, "menu_view_main", "menu_view",
                              menus::view_items(), menu_view,
                              [this](int i) { post_task(task::kViewFirst + i); });
    mn_misc_main =
        add_menu(this, menu_bar, menus::kMiscTitle, "mn_misc_main", "mn_misc", menus::misc_items(),
                 mn_misc, [this](int i) { post_task(task::kMiscFirst + i); });
    // Opening the Edit menu while editing is blocked only tells why: the
    // box comes once the menu has gone.
    connect(mn_edit_main, &QMenu::aboutToShow, this, [this] {
        if (menus::edit_blocked_reasons(test_mode_, saving_active_).isEmpty()) return;
        QTimer::singleShot(0, this, [this] {
            mn_edit_main->hide();
            edit_blocked();
        });
    });
    setContentsMargins(0, menu_bar->sizeHint().height(), 0, 0);
    place_menu_bar();

    cb_test->installEventFilter(this);
    // Until the channels are read, no channel's items are shown.
    for (int n = 0; n < 3; ++n)
        for (int m : {menus::edit::kSettings1, menus::edit::kCalibrate1, menus::edit::kLogicIo1})
            if (QAction* a = member(mn_edit, m + n)) a->setVisible(false);
    apply_dialog_availability();
    update_menu_enabling();
    show_technician_menus();
}

void frm_mzorplus::place_menu_bar() {
    if (menu_bar) menu_bar->setGeometry(0, 0, width(), contentsMargins().top());
}

void frm_mzorplus::apply_dialog_availability() {
    const std::pair<int, Dialog> edit_items[] = {
        {menus::edit::kPatterns, Dialog::Patt},
        {menus::edit::kAdjustAnalog, Dialog::AdjustAnalog},
        {menus::edit::kAnalogOutputs, Dialog::Anachn},
        {menus::edit::kSystemOptions, Dialog::Ss},
    };
    for (const auto& [m, d] : edit_items)
        if (QAction* a = member(mn_edit, m)) a->setEnabled(mainwin::has_dialog(d));
}

void frm_mzorplus::show_technician_menus() {
    if (QAction* adjust = member(mn_edit, menus::edit::kAdjustAnalog))
        adjust->setVisible(vrk_mode::tech_bit2_set());
    // Each item is hidden itself, not only its title, so that no shortcut
    // of a hidden item works.
    const bool misc = misc_menu_allowed();
    if (mn_misc_main) mn_misc_main->menuAction()->setVisible(misc);
    for (QAction* a : mn_misc)
        if (!a->isSeparator()) a->setVisible(misc);
}

bool frm_mzorplus::misc_menu_allowed() const {
    return vrk_mode::tech_bit2_set() || vrk_mode::tech_bit3_set();
}

void frm_mzorplus::update_menu_enabling() {
    const bool allowed = !(test_mode_ || saving_active_);
    if (mn_edit_main) mn_edit_main->menuAction()->setEnabled(allowed);
    const bool unlocked = passwordzorplus::menus_unlocked();
    for (int m : menus::file::kLockedMembers)
        if (QAction* a = member(mn_file, m))
            a->setEnabled(unlocked &&
                          (m != menus::file::kKeyboard || mainwin::has_dialog(Dialog::Key)));
}

bool frm_mzorplus::edit_blocked() {
    const QString reasons = menus::edit_blocked_reasons(test_mode_, saving_active_);
    if (reasons.isEmpty()) return false;
    gib::gmb_show(menus::kUnableToEdit, QStringLiteral("OK"), 0, reasons, gib::kDefaultFont, 0, 8,
                  36);
    return true;
}

// ---- Test mode --------------------------------------------------------------------------

void frm_mzorplus::set_test_mode(bool on) {
    // The box is not touched: the next status read shows the new mode.
    if (on == test_mode_) return;
    send(on ? QStringLiteral("T1") : QStringLiteral("T0"));
}

bool frm_mzorplus::test_box_event(QEvent* e) {
    // The box shows the instrument's mode and nothing else: a press asks
    // for the other mode, and neither mouse nor keyboard ticks the box itself,
    // however late the task runs.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (test_mouse_nesting_ == 0) {
            ++test_mouse_nesting_;
            post_task(task::kTestMode);
            --test_mouse_nesting_;
        }
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* k = static_cast<const QKeyEvent*>(e);
        // Keys that type nothing (Tab, arrows, shortcuts) keep their meaning.
        if (k->text().isEmpty() || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (e->type() == QEvent::KeyPress && !k->isAutoRepeat() && test_key_nesting_ == 0) {
            ++test_key_nesting_;
            post_task(task::kTestMode);
            --test_key_nesting_;
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- Channels -------------------------------------------------------------------------------

void frm_mzorplus::refresh_channels() {
    lb_show_limits->setText(QString());
    lb_show_limits->setVisible(view_.show_limits);
    load_graph_settings();
    QString limits;
    for (Integer n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        const QString digit = QString::number(n);
        mainwin::ChannelView& c = view_.channels[i];
        const QString type = modelzorp::query_text(QStringLiteral("TY") + digit, kCommandTimeoutS);
        // A type reply that is not four characters long counts as an empty slot.
        c.present = type != QLatin1String("NONE") && type.size() == 4;
        if (c.present) {
            c.unit = modelzorp::query_text(QStringLiteral("UN") + digit, kCommandTimeoutS);
            const QString high =
                modelzorp::query_text(QStringLiteral("HL") + digit, kCommandTimeoutS);
            const QString low =
                modelzorp::query_text(QStringLiteral("LL") + digit, kCommandTimeoutS);
            limits += digit + QStringLiteral("H:") + high + names::kCrLf + digit +
                      QStringLiteral("L:") + low + names::kCrLf;
        } else {
            c.plot = false;
            c.display = false;
        }
        // The channel's Settings, Calibrate and Logic I/O items: shown for a
        // fitted slot, usable when the dialog they open is there. A type
        // without a calibration dialog still gets its item, which says so.
        const std::optional<Dialog> calibration = menus::calibration_dialog(type.left(3));
        const std::pair<int, bool> items[] = {
            {menus::edit::kSettings1, mainwin::has_dialog(Dialog::Chn)},
            {menus::edit::kCalibrate1, !calibration || mainwin::has_dialog(*calibration)},
            {menus::edit::kLogicIo1, mainwin::has_dialog(Dialog::Io)},
        };
        for (const auto& [first, usable] : items) {
            if (QAction* a = member(mn_edit, first + n - 1)) {
                a->setVisible(c.present);
                a->setEnabled(c.present && usable);
            }
        }
        const bool shown = c.display && c.present;
        for (QWidget* w :
             {static_cast<QWidget*>(lb_data[i]), static_cast<QWidget*>(lb_data_title[i]),
              static_cast<QWidget*>(lb_data_unit[i])})
            w->setVisible(shown);
        for (size_t k = 0; k < 3; ++k)
            sh_stat[3 * i + k]->setVisible(shown);
        txt_graph_limits[i]->setVisible(c.plot && c.present);
        txt_graph_limits[i + 3]->setVisible(c.plot && c.present);
    }
    lb_show_limits->setText(limits);
    apply_dialog_availability();
    update_menu_enabling();
    set_axis_labels();
    update_caption();
    apply_graph_colors();
    apply_graph_style();
}

// ---- File tasks -----------------------------------------------------------------------------

void frm_mzorplus::run_file_task(Long code) {
    set_graphing_gate(mainwin::GraphingGate::kClose);
    HiddenDuringTask hidden(this, view_.visible_windows);
    const int m = static_cast<int>(code - task::kFileFirst);
    // A task queued before the menus were locked finds them locked now.
    bool refused = false;
    for (int locked : menus::file::kLockedMembers)
        refused = refused || (m == locked && !passwordzorplus::menus_unlocked());
    if (refused) {
        show_message(kMenusLocked, QStringLiteral("OK"), 0);
    } else {
        switch (m) {
        case menus::file::kOpen:
            step("open", [this] { transfer_with_window(true, QString()); });
            break;
        case menus::file::kSave:
            step("save", [this] { transfer_with_window(false, config_file_); });
            break;
        case menus::file::kSaveAs:
            step("save as", [this] { transfer_with_window(false, QString()); });
            break;
        case menus::file::kPrint:
            print_configuration();
            break;
        case menus::file::kKeyboard:
            step("keyboard", [this] { mainwin::open_dialog(Dialog::Key, this); });
            break;
        case menus::file::kHideWindows:
            view_.visible_windows = !view_.visible_windows;
            step("hide windows", [this] {
                tolz::save_bool_setting(names::kMZorPlus, mainwin::view::kOtherSection,
                                        mainwin::view::kVisibleWindowsKey, view_.visible_windows);
            });
            if (QAction* a = member(mn_file, m)) a->setChecked(!view_.visible_windows);
            break;
        case menus::file::kNextId:
            talk_to_next_id();
            break;
        case menus::file::kSaveOptions:
            step("save options",
                 [] { data_dir::dtdr_options_dialog(true, true, true, true, true); });
            step("graph file", [this] { renew_graph_file(); });
            break;
        case menus::file::kSaveNonvolatile:
            step("save", [] { modelzorp::save_nonvolatile(); });
            break;
        case menus::file::kExit:
            i18n::restore_number_format();
            // The close request queues the shutdown; while one waits
            // already, the window goes at once.
            if (close()) hidden.closed();
            break;
        default:
            break;
        }
    }
    step("data file", [this] { prepare_data_file(false); });
    hidden.show_again();
    set_graphing_gate(mainwin::GraphingGate::kOpen);
}

QString frm_mzorplus::printer_program() const {
    return printer_program_.isEmpty() ? platform::app::program_dir() + u'/' + kPrinterName
                                      : printer_program_;
}

void frm_mzorplus::set_printer_program(const QString& path) {
    printer_program_ = path;
}

void frm_mzorplus::print_configuration() {
    QString path;
    step("print file", [&path] {
        path = tolz::get_setting(names::kMZorPlus, QStringLiteral("Directories"),
                                 QStringLiteral("Data Directory"),
                                 tolz::writable_dir(QString(), QString())) +
               u'/' + kPrintFileName;
    });
    // The file becomes the current configuration file.
    step("print transfer", [this, &path] { transfer_with_window(false, path); });
    // One argument, however many blanks the path holds; the window goes on
    // painting while the printer shows the sheet.
    step("printer", [this, &path] {
        tolz::shell_and_wait(printer_program(), {path}, 1, platform::process::Wait::Painting);
    });
}

void frm_mzorplus::talk_to_next_id() {
    const QString id = menus::next_instrument_id(szor::comm_id());
    step("next ID", [&id] {
        modelzorp::close_instrument_port();
        szor::set_comm_id(id);
        modelzorp::connect_instrument();
    });
    fill_flag_ = true;
    step("channels", [this] {
        refresh_channels();
        // After the refresh: the new instrument's empty slots have no full
        // scale to read.
        load_display_formats();
        layout_main_window();
    });
    fill_flag_ = false;
    step("restart", [this] { restart_screen(true, true); });
}

void frm_mzorplus::renew_graph_file() {
    // The data folder may have changed with the save options.
    replace_graph_file(
        mainwin::startup::graph_file_path(data_dir::dtdr_data_dir(), szor::comm_port()));
}

// ---- Edit tasks -----------------------------------------------------------------------------

void frm_mzorplus::run_edit_task(Long code) {
    if (edit_blocked()) return;
    set_graphing_gate(mainwin::GraphingGate::kClose);
    tolz::pause_ms(-1);
    // Leave test mode, whatever the state.
    send(QStringLiteral("T0"));
    HiddenDuringTask hidden(this, view_.visible_windows);

    const int m = static_cast<int>(code - task::kEditFirst);
    switch (m) {
    case menus::edit::kPatterns:
        if (mainwin::open_dialog(Dialog::Patt, this)) config_changed();
        break;
    case menus::edit::kShowLimits:
        view_.show_limits = !view_.show_limits;
        if (QAction* a = member(mn_edit, m)) a->setChecked(view_.show_limits);
        lb_show_limits->setVisible(view_.show_limits);
        tolz::save_bool_setting(szor::port_settings_app(), mainwin::view::kSection,
                                mainwin::view::kShowLimitsKey, view_.show_limits);
        break;
    case menus::edit::kLock:
        passwordzorplus::toggle_menu_lock();
        if (QAction* a = member(mn_edit, m)) a->setChecked(!passwordzorplus::menus_unlocked());
        update_menu_enabling();
        break;
    case menus::edit::kChangePassword:
        passwordzorplus::change_menu_password();
        break;
    case menus::edit::kAdjustAnalog:
        // For technicians only, however the task came.
        if (vrk_mode::tech_bit2_set()) mainwin::open_dialog(Dialog::AdjustAnalog, this);
        break;
    case menus::edit::kAnalogOutputs:
        // The dialog marks the configuration changed itself.
        mainwin::open_dialog(Dialog::Anachn, this);
        break;
    case menus::edit::kSystemOptions:
        if (mainwin::open_dialog(Dialog::Ss, this)) config_changed();
        break;
    default:
        run_channel_walk(m);
        hidden.show_again();
        config_changed();
        load_display_formats();
        break;
    }

    hidden.show_again();
    refresh_channels();
    restart_screen(true, false);
    modelzorp::save_nonvolatile();
    set_graphing_gate(mainwin::GraphingGate::kOpen);
}

void frm_mzorplus::run_channel_walk(int i) {
    int empty_in_row = 0;
    for (;;) {
        tunnel_flag_ = false;
        if (i % 4 == 3) break; // these members would name a fourth channel
        modelzorp::select_channel(menus::walk_channel(i));
        if (modelzorp::current_channel_type() == QLatin1String("NONE")) {
            // The empty slot is skipped, as if Next Channel had been pressed.
            tunnel_flag_ = true;
            if (++empty_in_row >= menus::kEmptySlotsEndWalk) break;
        } else {
            empty_in_row = 0;
            const menus::WalkStep s = menus::walk_step(i, modelzorp::current_type_prefix());
            if (s.kind == menus::WalkStep::Show)
                mainwin::open_dialog(s.dialog, this);
            else if (s.kind == menus::WalkStep::Unknown)
                show_message(menus::kUnknownTypeText + modelzorp::current_channel_type(),
                             QStringLiteral("OK"), gib::kSchemeRed);
        }
        // A dialog closed with its Exit button, or none shown, ends the walk.
        if (!tunnel_flag_) break;
        i = menus::next_walk_member(i);
    }
    tunnel_flag_ = false;
}

// ---- Forced outputs -------------------------------------------------------------------------

void frm_mzorplus::toggle_forced_output(Long code) {
    const int k = static_cast<int>(code - task::kForcedOutputFirst);
    if (k < 0 || k > 15) return;
    // The lamps cannot force outputs while the edit menus are locked.
    if (!passwordzorplus::menus_unlocked()) return;
    forced_output_ = menus::toggled_output_word(forced_output_, k);
    set_graphing_gate(mainwin::GraphingGate::kClose);
    setEnabled(false);
    send(QStringLiteral("IO") + hexstr::long_to_hex(static_cast<uint16_t>(forced_output_), 4));
    setEnabled(true);
    set_graphing_gate(mainwin::GraphingGate::kOpen);
}

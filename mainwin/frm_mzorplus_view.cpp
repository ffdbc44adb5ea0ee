// The view settings of the serial port, the View menu's marks, the axis
// and unit labels, the display formats and the window's colours.
#include "common/layout.h"
#include "common/names.h"
#include "common/passwordzorplus.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "link/rs232.h"
#include "link/szor.h"
#include "link/zorp_words.h"
#include "mainwin/control_colors.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/view_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace view = mainwin::view;

namespace {

// Binds the port's own settings and the view section, leaving the key, the default and then the
// lowest and highest value to the caller.
Integer sync_int(const QString& key, Integer dflt, Integer lo, Integer hi) {
    return tolz::sync_int_setting(szor::port_settings_app(), view::kSection, key, dflt, lo, hi);
}

// Works on a copy of the label's font. The early return spares the label a font change, and the
// new layout that comes with it, when the weight is already right.
void set_bold(QLabel* l, bool bold) {
    QFont f = l->font();
    if (f.bold() == bold) return;
    f.setBold(bold);
    l->setFont(f);
}

} // namespace

// Reads the view settings into view_ and the controls, then writes several back. It runs at
// start-up and again after each transfer_with_window, so it must stay repeatable, and the controls
// it fills must exist beforehand.
void frm_mzorplus::load_graph_settings() {
    const QString app = szor::port_settings_app();
    view_.graph_colour = sync_int(view::kBackcolorKey, 15, 0, 15);
    // Channels count from 1 in the settings keys and from 0 in view_.channels, so channel 3 fills
    // element 2. The key also carries the port's id.
    for (Integer n = 1; n <= 3; ++n) {
        const QString text =
            tolz::get_setting(app, view::kSection, view::channel_key(szor::comm_id(), n),
                              view::default_channel_text(n));
        view::apply_settings(view_.channels[static_cast<size_t>(n - 1)],
                             view::parse_channel_settings(text, n));
    }
    view_.dots = sync_int(view::kStyleKey, 1, 0, 1) != 0 ? 1 : 0;
    layout::set_check_int(cb_style, view_.dots);
    view_.displayed_type = sync_int(view::kDataTypeKey, 0, 0, view::kDisplayedTypes - 1);
    // 10 seconds unless stored otherwise. The lower bound of 0.1 keeps the sweep's width above
    // zero.
    view_.seconds_per_screen =
        tolz::sync_double_setting(app, view::kSection, view::kSecondsKey, 10, 0.1, 1e6);
    layout::set_check_int(cb_single_screen, sync_int(view::kSingleScreenKey, 0, 0, 1));
    // Stored for the whole program, not per port. transfer_with_window reads it to decide whether
    // the main window stays visible during a transfer.
    view_.visible_windows = tolz::sync_bool_setting(names::kMZorPlus, view::kOtherSection,
                                                    view::kVisibleWindowsKey, false);
    // The menu item says the opposite of the setting: its tick means hidden windows.
    if (QAction* hide = member(mn_file, 6)) hide->setChecked(!view_.visible_windows);
    passwordzorplus::enter_tech_mode(false);
    txt_label->setText(
        tolz::get_setting(app, view::kSection, view::kLabelKey, view::kDefaultLabel));
    view_.show_grid = tolz::sync_bool_setting(app, view::kSection, view::kShowGridKey, false);
    if (QAction* grid = member(menu_view, 13)) grid->setChecked(view_.show_grid);
    view_.show_limits = tolz::sync_bool_setting(app, view::kSection, view::kShowLimitsKey, false);
    if (QAction* limits = member(mn_edit, 14)) limits->setChecked(view_.show_limits);
    // Stored as 0 for time and 1 to 3 for a channel, held as -1 and 0 to 2. A stored 2 becomes 1,
    // the second channel, and store_view_settings adds the 1 again.
    view_.x_axis_channel = static_cast<Integer>(sync_int(view::kXyPlotKey, 0, 0, 3) - 1);
    // Writes the default label into the settings when none was stored.
    tolz::save_setting(app, view::kSection, view::kLabelKey, txt_label->text());
    // Has to come last: it saves the axis, grid and channel fields filled above, and saving
    // earlier would overwrite the stored values with old ones.
    store_view_settings();
}

// The reverse of the channel loop in load_graph_settings, with the same keys, so that what is
// written here is read back there.
void frm_mzorplus::save_channel_graph_settings() {
    for (Integer n = 1; n <= 3; ++n)
        tolz::save_setting(szor::port_settings_app(), view::kSection,
                           view::channel_key(szor::comm_id(), n),
                           view::format_channel_settings(
                               view::settings_of(view_.channels[static_cast<size_t>(n - 1)])));
}

// Saves the axis, the grid and the channel settings, then brings the dependent controls and the
// View menu into line with view_. Call it after a change to those fields.
void frm_mzorplus::store_view_settings() {
    const QString app = szor::port_settings_app();
    tolz::save_int_setting(app, view::kSection, view::kXyPlotKey,
                           static_cast<Integer>(view_.time_axis() ? 0 : view_.x_axis_channel + 1));
    tolz::save_bool_setting(app, view::kSection, view::kShowGridKey, view_.show_grid);
    cb_single_screen->setEnabled(view_.time_axis());
    txt_time->setEnabled(view_.time_axis());
    save_channel_graph_settings();
    const view::ViewMenuState m = view::view_menu_state(view_);
    // Stops at the shorter of the menu and the rule's list. An entry without a value leaves that
    // property of its item alone.
    for (size_t i = 0; i < menu_view.size() && i < m.checked.size(); ++i) {
        QAction* a = menu_view[i];
        if (!a) continue;
        if (m.checked[i]) {
            // Comes before setChecked because Qt shows no tick on an action that is not checkable.
            a->setCheckable(true);
            a->setChecked(*m.checked[i]);
        }
        if (m.enabled[i]) a->setEnabled(*m.enabled[i]);
    }
}

// Captions the axes and units from view_. The X caption from the rule is used only when a channel
// is on that axis; its weight applies in both cases.
void frm_mzorplus::set_axis_labels() {
    const view::AxisCaptions a = view::axis_captions(view_);
    set_bold(lb_x_axis, a.x_bold);
    set_bold(lb_y_axis, true);
    // On the time axis the poll cycle shows the instrument's seconds there.
    if (!view_.time_axis())
        mainwin::paint::set_caption(lb_x_axis, a.x);
    else
        mainwin::paint::set_caption(lb_x_axis, QString());
    mainwin::paint::set_caption(lb_y_axis, a.y);
    for (size_t i = 0; i < 3 && i < lb_data_unit.size(); ++i)
        mainwin::paint::set_caption(lb_data_unit[i], view_.channels[i].unit);
}

// Asks the instrument for two values per present channel, so each call costs up to six requests.
// The full scale gives the number pattern and, with part of the CK byte, the resolution step.
void frm_mzorplus::load_display_formats() {
    for (Integer n = 1; n <= 3; ++n) {
        mainwin::ChannelView& c = view_.channels[static_cast<size_t>(n - 1)];
        // An empty slot has no full scale to read: asking would bring up
        // the readers' failure prompt at every layout pass.
        if (!c.present) continue;
        const Single fs = static_cast<Single>(
            rs232::query_double(QStringLiteral("FS") + QString::number(n), rs232::kFloorRequestMs));
        c.display_format = tolz::sig_digits_pattern(fs, 6, false);
        const Integer k = rs232::query_hex_byte(QStringLiteral("CK") + QString::number(n),
                                                rs232::kFloorRequestMs);
        // k / 16 keeps the upper hex digit of the byte: a reply of 25 hex is 37, and 37 / 16 gives
        // 2.
        c.resolution_step = static_cast<Single>(modelzorp::resolution_step(fs, k / 16, 5));
    }
}

// Takes the style from the check box, stores it, and sets the pen step before asking for the
// replay that draws with it.
void frm_mzorplus::apply_graph_style() {
    view_.dots = layout::check_is_on(cb_style) ? 1 : 0;
    tolz::save_int_setting(szor::port_settings_app(), view::kSection, view::kStyleKey, view_.dots);
    sweep_.x_step = sweep_.pixel_width; // a pen one pixel wide
    // Points and lines are drawn afresh from the graph file.
    request_replay();
}

// Saves the colours, gives them to the picture, the channel boxes and the window's controls, and
// redraws the graph.
void frm_mzorplus::apply_graph_colors() {
    save_channel_graph_settings();
    tolz::save_int_setting(szor::port_settings_app(), view::kSection, view::kBackcolorKey,
                           view_.graph_colour);
    mainwin::paint::set_back_color(pic, view::palette_colour(view_.graph_colour));
    // Each channel colours two limit boxes, three places apart, and its data label: for i = 1
    // these are boxes 1 and 4 and label 1. The array therefore needs six boxes.
    for (size_t i = 0; i < 3; ++i) {
        mainwin::ChannelView& c = view_.channels[i];
        c.trace_colour = view::palette_colour(c.channel_colour);
        const Long text = view::palette_colour(c.text_colour);
        for (QWidget* w :
             {static_cast<QWidget*>(txt_graph_limits[i]),
              static_cast<QWidget*>(txt_graph_limits[i + 3]), static_cast<QWidget*>(lb_data[i])}) {
            mainwin::paint::set_back_color(w, c.trace_colour);
            mainwin::paint::set_fore_color(w, text);
        }
    }
    cb_no_erase->setVisible(vrk_mode::tech_bit2_set());
    show_technician_menus();

    Long colour = mainwin::live::kWhite;
    // Set to white again on false, so that nothing the call may have left in colour is used.
    if (!vrk_mode::tech_mode_color(colour)) colour = mainwin::live::kWhite;
    view_.normal_back_colour = colour;
    set_window_back_color(colour);
    // The controls that simply follow the window's colour. btn_save and cb_no_erase are left out
    // because they get colours of their own below; a new plain control has to be added here to
    // follow a colour change.
    std::vector<QWidget*> plain(btn_key.begin(), btn_key.end());
    for (QWidget* w :
         {static_cast<QWidget*>(cb_test), static_cast<QWidget*>(cb_stop_graphing),
          static_cast<QWidget*>(cb_single_screen), static_cast<QWidget*>(cb_style),
          static_cast<QWidget*>(btn_clrscrn), static_cast<QWidget*>(cb_halt_saving),
          static_cast<QWidget*>(lb_graph_time_beg), static_cast<QWidget*>(lb_graph_time_end),
          static_cast<QWidget*>(lb_x_axis), static_cast<QWidget*>(lb_mouse_data),
          static_cast<QWidget*>(lb_y_axis), static_cast<QWidget*>(lb_points_plotted)})
        plain.push_back(w);
    for (QWidget* w : plain)
        mainwin::paint::set_back_color(w, colour);
    // Red stays on while real-time saving runs, white in IM2 mode.
    mainwin::paint::set_back_color(btn_save, save_button_color(colour));
    mainwin::paint::set_back_color(cb_no_erase, vrk_mode::tech_highlight_color());
    // Points already in the picture keep their old colours, so the graph is drawn again from its
    // file, after the new trace colours are in place.
    replay_graph_file();
}

#pragma once
// What the configuration and calibration dialogs need of the main window,
// and how the main window opens them, without either including the other.
//
// The main program installs its window as the MainServices; the dialogs'
// library fills the table of dialog openers. Both sides include only this
// header, which needs no library of its own. A dialog shown outside the main
// program (in a test, or hosted by another program) finds no services
// installed: the calls below then do nothing and give "".
#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace mainwin {

// The main window's public operations that a dialog may call.
class MainServices {
public:
    virtual ~MainServices() = default;
    // Sets the Next-Channel flag; a channel dialog calls it just before it
    // closes itself from its "&Next Channel" button.
    virtual void set_tunnel_flag() = 0;
    // Marks the current configuration as changed since it was loaded or saved.
    virtual void config_changed() = 0;
    // The "Technical Information" report, built anew from the instrument.
    virtual QString technical_info_text() = 0;
};

namespace detail {
inline MainServices*& services_slot() {
    static MainServices* s = nullptr;
    return s;
}
} // namespace detail

// Installs the services (nullptr removes them) and returns the previous ones.
inline MainServices* install_main_services(MainServices* s) {
    MainServices* old = detail::services_slot();
    detail::services_slot() = s;
    return old;
}
inline MainServices* main_services() {
    return detail::services_slot();
}

inline void set_tunnel_flag() {
    if (MainServices* s = main_services()) s->set_tunnel_flag();
}
inline void config_changed() {
    if (MainServices* s = main_services()) s->config_changed();
}
inline QString technical_info_text() {
    MainServices* s = main_services();
    return s ? s->technical_info_text() : QString();
}

// The dialogs that the Edit and File tasks open.
enum class Dialog {
    Chn,          // frm_chn: settings of the current channel
    Acua,         // frm_acua: amplifier calibration ("ACU", "DCV", "DCS")
    Dcia,         // frm_dcia: DC current amplifier calibration ("DCI")
    Ctua,         // frm_ctua: frequency input ("CTU")
    Udca,         // frm_udca: up/down counter ("UDC")
    Calc,         // frm_calc: calculation channel ("CAL")
    Io,           // frm_io: input actions and output events of the current channel
    Patt,         // frm_patt: the system patterns
    Ss,           // frm_ss: the system options
    Anachn,       // frm_anachn: the analog outputs' driving channels and scaling
    AdjustAnalog, // adjust_analog_outputs: the technician DAC calibration
    Key,          // frm_key: the front-panel emulation
    Count
};

// Shows the dialog modally with `owner` as its owner and returns when it has
// closed.
using DialogOpener = std::function<void(QWidget* owner)>;

namespace detail {
inline std::array<DialogOpener, static_cast<int>(Dialog::Count)>& openers() {
    static std::array<DialogOpener, static_cast<int>(Dialog::Count)> table;
    return table;
}
} // namespace detail

// The dialogs' library registers each dialog it has (an empty opener removes it).
inline void set_dialog_opener(Dialog d, DialogOpener opener) {
    detail::openers()[static_cast<int>(d)] = std::move(opener);
}
// False for a dialog that no library has registered: its menu entries stay
// disabled.
inline bool has_dialog(Dialog d) {
    return static_cast<bool>(detail::openers()[static_cast<int>(d)]);
}
// Opens the dialog; false (and nothing shown) when it is not registered.
inline bool open_dialog(Dialog d, QWidget* owner) {
    const DialogOpener& o = detail::openers()[static_cast<int>(d)];
    if (!o) return false;
    o(owner);
    return true;
}

} // namespace mainwin

/*
 * Simulates the keys and the display as a small state machine whose result is written into the
 * stored display lines. The key and shunt handlers share one panel position, and after a change
 * both lines are redrawn from it and the stored shunt signal. A calibration warning has no flag of
 * its own: it stands as long as the first line starts with its text.
 */
#include "sim/front_panel.h"

#include "sim/instrument.h"

#include <memory>

namespace sim {

namespace {

// The literals below are split before "C" because a hex escape takes in all hex digits that follow
// it.
constexpr int kViews = 3;
// The two lines of each view.
const char* const kViewLines[kViews][2] = {
    {"CH1    21.5 \x01"
     "C",
     "Max    23.0 \x01"
     "C"},
    {"CH2   412.0 mm\x06", "Min   398.5 mm\x06"},
    {"CH3   0.750 m\x07", "Gain    x10\x03"},
};
const char* const kMenuItems[] = {"Filter", "Units", "Limits", "Display"};
// Has to match the list above, since the wrapped menu position is used as an index into it.
constexpr int kMenuItemCount = 4;
constexpr char kMenuLine[] = "MENU";

// Where the panel is: a view, or an item of the menu.
struct Panel {
    int view = 0;
    int menu_item = -1; // -1 outside the menu
};

QByteArray menu_line(int item) {
    return QByteArray("\x04 ") + kMenuItems[item] + " \x05";
}

// The menu hides the shunt text, which comes back when the menu is left.
void show(Instrument& in, const Panel& p) {
    if (p.menu_item >= 0) {
        in.set_value("L1", kMenuLine);
        in.set_value("L2", menu_line(p.menu_item));
        return;
    }
    in.set_value("L1", kViewLines[p.view][0]);
    const QByteArray shunt = in.value("AS");
    if (shunt == "B")
        in.set_value("L2", "Shunt +CAL");
    else if (shunt == "C")
        in.set_value("L2", "Shunt -CAL");
    else
        in.set_value("L2", kViewLines[p.view][1]);
}

void press(Panel& p, char key) {
    const bool in_menu = p.menu_item >= 0;
    switch (key) {
    case 'A': // Menu
        p.menu_item = 0;
        break;
    case 'B': // View
        if (!in_menu) p.view = (p.view + 1) % kViews;
        break;
    case 'H': // Up
        // Adding the count less one steps back without going negative: from item 0, (0 + 4 - 1) %
        // 4 is 3.
        if (in_menu) p.menu_item = (p.menu_item + kMenuItemCount - 1) % kMenuItemCount;
        break;
    case 'J': // Down
        if (in_menu) p.menu_item = (p.menu_item + 1) % kMenuItemCount;
        break;
    case 'F': // Esc Reset
    case 'G': // Enter
        p.menu_item = -1;
        break;
    default:
        break;
    }
}

} // namespace

QByteArray resting_display_line(int line) {
    return kViewLines[0][line == 2 ? 1 : 0];
}

void install_front_panel_handlers(Instrument& instrument) {
    auto panel = std::make_shared<Panel>();
    instrument.on("KY", [panel](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        const bool warning = in.value("L1").startsWith(kBadCalibration);
        // The key is still acknowledged, but the panel does not move. Reset goes on to the redraw,
        // which overwrites the warning.
        if (warning && c.address.row != 'F') return Reply::ok();
        press(*panel, c.address.row);
        show(in, *panel);
        return Reply::ok();
    });
    instrument.on("AS", [panel](Instrument& in, const Command& c) {
        // The value has to be stored before the redraw, which reads it back. A query or a refused
        // value leaves the display alone.
        Reply r = in.execute_stored(c);
        if (!c.is_query() && r.text == "OK" && !in.value("L1").startsWith(kBadCalibration))
            show(in, *panel);
        return r;
    });
}

void show_bad_calibration(Instrument& instrument, int channel) {
    instrument.set_value("L1", QByteArray(kBadCalibration) + ' ' + QByteArray::number(channel));
}

} // namespace sim

#pragma once
// The main window's view state: what the View menu changes and the settings
// of the serial port keep. The per-channel record grows with the graph's
// limits, colours, units and display formats when they are loaded.
#include "common/types.h"

#include <array>

namespace mainwin {

struct ChannelView {
    bool present = false; // the slot holds a module
    bool plot = true;     // its trace is drawn
    bool display = true;  // its value, title, unit and lamps are shown
};

struct ViewState {
    // Indexes 0 to 2 are channels 1 to 3; index 3 is never used.
    std::array<ChannelView, 4> channels;
    // -1: the X axis is time; 0 to 2: that channel.
    Integer x_axis_channel = -1;
    // Index into the table of displayed data kinds (0 "Current").
    Integer displayed_type = 0;
    double seconds_per_screen = 10;
    // The check mark of "Grid Lines on X-Y Plot".
    bool show_grid = false;
    // When false the main window hides while a transfer window or a File
    // dialog is shown.
    bool visible_windows = false;
};

} // namespace mainwin

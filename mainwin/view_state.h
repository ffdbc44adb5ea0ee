#pragma once
// The main window's view state: for each channel its graphing limits,
// colours, unit, display format and whether it is plotted and displayed;
// for the window the X axis, the seconds per screen, the kind of data the
// value labels show, the graphing style and the graph's colour. The
// settings of the serial port keep it (mainwin/view_settings.h).
#include "common/types.h"

#include <QString>
#include <array>

namespace mainwin {

struct ChannelView {
    Single last_plotted_y = 0;   // vertical position of the last plotted point
    Single upper = 10000;        // value at the graph's top edge
    Single lower = -10000;       // value at its bottom edge
    Single span = 20000;         // upper - lower while plotted, else 0
    QString unit;                // the reply to "UN<n>"
    Single current_value = 0;    // the value of the last sample
    Single resolution_step = 0;  // display step of the value label; 0 shows it unrounded
    Single last_displayed = 0;   // the value the label showed last
    Long trace_colour = 0;       // palette colour of the channel colour index
    QString display_format;      // number pattern of the value label
    Integer text_colour = 0;     // palette index of the value label's text
    Integer channel_colour = 11; // palette index of its back colour, the limit boxes and the trace
    bool plot = true;            // its trace is drawn
    bool display = true;         // its value, title, unit and lamps are shown
    bool present = false;        // the slot holds a module
};

struct ViewState {
    // Indexes 0 to 2 are channels 1 to 3; index 3 is never used.
    std::array<ChannelView, 4> channels;
    // -1: the X axis is time; 0 to 2: that channel.
    Integer x_axis_channel = -1;
    // Row of the displayed data table (0 "Current").
    Integer displayed_type = 0;
    double seconds_per_screen = 10;
    // 1 while "Dots" is ticked: points are drawn as dashes, not joined.
    Integer dots = 1;
    // Palette index of the graph's back colour.
    Integer graph_colour = 15;
    // The instrument's high and low limits are shown beside the graph.
    bool show_limits = false;
    // The check mark of "Grid Lines on X-Y Plot".
    bool show_grid = false;
    // When false the main window hides while a transfer window or a File
    // dialog is shown.
    bool visible_windows = false;
    // The window's back colour as the technician mode sets it (BGR).
    Long normal_back_colour = 0xFFFFFF;

    bool time_axis() const { return x_axis_channel < 0 || x_axis_channel > 2; }
};

} // namespace mainwin

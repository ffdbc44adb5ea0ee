#pragma once
// The pure rules of the main window's real-time graph: where a value is
// drawn, when a sweep starts again, which samples the graph file keeps, the
// graphing limits of the View menu, the colour gestures, the mouse readout
// and the graph file's lines. No widgets: the window draws what these give.
//
// Tick quantities are 64-bit or double: the instrument counts 7812.5 ticks
// a second, so single precision would misplace points after about half an
// hour of uptime and, after a day and a half, see the counter "go back" on
// every sample.
#include "common/types.h"
#include "mainwin/view_state.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace mainwin::graph {

// ---- The sweep ---------------------------------------------------------------------------

// The graph's own state beside the view state.
struct SweepState {
    int64_t start_ticks = 0; // tick counter at the start of the sweep
    // A sweep has started on a counter read from the instrument (a flag,
    // not start ticks 0: an instrument just powered up does count from 0).
    bool started = false;
    bool counter_read = false;  // a sample has given the tick counter
    double end_ticks = 0;       // start ticks + seconds per screen x the tick rate
    double x = 0;               // horizontal position of the last point; 0 at a new sweep
    double pixel_width = 0;     // one pixel of the graph in its horizontal units
    double pixel_height = 0;    // and in its vertical units
    double x_step = 0;          // the time axis advances by at least this (pen width x pixel width)
    bool clear_request = false; // Clear Screen was clicked; the next sample takes it
    bool erase_remembered = false; // "Don't erase" was ticked at the last step of the time axis
    int replay_counter = 0;        // 0 when no replay runs
};

// What the plotting step does before it draws, first match only.
enum class Restart {
    None,
    ClearRequest,   // Clear Screen: a new sweep, the frame redrawn
    CounterBack,    // the instrument's counter went back: a new sweep, the frame redrawn
    FirstStart,     // no sweep yet: a new sweep on the frame as it is
    SweepFull,      // past the sweep's end: a new sweep
    SingleScreenEnd // past the end with Single Screen ticked: nothing is plotted
};
Restart restart_decision(const SweepState& s, bool time_axis, int64_t ticks, bool single_screen);
// The restart's first argument for a decision that restarts; with a full
// sweep the frame is redrawn (when asked) only while "Don't erase" is ticked.
bool honours_clear(Restart r, bool no_erase);

// The end of a sweep that starts at start_ticks.
double end_ticks_of(int64_t start_ticks, double seconds_per_screen, double tick_rate);
// Seconds since the start of the sweep.
double sweep_seconds(int64_t ticks, int64_t start_ticks, double tick_rate);
// The time axis moves on to e only when it is at least one step on from x.
bool advances(double e, double x, double x_step);

// ---- Vertical position ---------------------------------------------------------------------

// The upper limit at 0, the lower one at 1; 0 for a span of 0; held to -10
// .. 11, so a point far outside the limits stays drawable just off the edge.
Single value_y(Single upper, Single value, Single span);

// ---- The graph file ---------------------------------------------------------------------------

// At 100 seconds per screen or more only every m-th point goes into the
// graph file, m = seconds per screen / 100 rounded (halves to even); 1 for
// fewer seconds or a text that is no number.
Long graph_row_every(const QString& seconds_per_screen_text);
bool keeps_graph_row(const QString& seconds_per_screen_text, Long points_plotted);

// One line of the graph file (without its line end): the tick counter in
// decimal, then the three channel fields as the instrument sent them, so
// a replay reads back exactly what the plotting step saw.
struct GraphRow {
    int64_t ticks = 0;
    std::array<QString, 3> values;
};
QString graph_row_text(const GraphRow& row);
// Nothing for a line that is not four fields with a decimal counter first.
std::optional<GraphRow> parse_graph_row(const QString& line);

// ---- Graphing limits ---------------------------------------------------------------------------

// A positive limit held to 1e-12 .. 1e12, a negative one to -1e12 .. -1e-12; 0 stays 0.
double clamp_limit(double v);
struct Limits {
    Single upper = 0;
    Single lower = 0;
};
// The View menu's limit commands for one channel. mode 2 centres on 0, mode
// 1 on the value shown (when it is a number), any other on the middle of
// the limits; factor > 0 scales the present width, else the half range is
// the channel's full scale. Both limits keep 6 significant digits.
Limits graph_limits(Single upper, Single lower, double factor, Integer mode,
                    std::optional<double> shown_value, double full_scale);

// ---- Gestures
// ------------------------------------------------------------------------------------

enum class Button { Left, Right, Other };
// A palette index moved by +1 (left), -1 (right) or 0 (another button), modulo 16.
Integer step_colour(Integer index, Button b);

// The mouse readout at graph position (x, y): "X:" and the seconds
// ("0.00", then "s") on the time axis, or the X channel's value, then a
// line for every other plotted channel with its value at y; each line
// ended by CR LF.
QString mouse_readout(const ViewState& v, double x, double y);

} // namespace mainwin::graph

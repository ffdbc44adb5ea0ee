#pragma once
// The technician's trim of the two analog outputs' DACs. Each output has six
// calibration points ("AT1A".."AT2F", words/analog.h); the technician picks
// one, the output is driven directly with its count so that a meter can
// read it, and steps of 1 down to 0.0001 volt or milliampere move the count
// until the meter shows the nominal value. Every step is stored in the
// instrument at once; OK keeps the work, Cancel writes the start values
// back. The only window is the suite's message box, shown again after every
// click with a grid of buttons.
//
// A point whose count cannot be read is never driven nor written: the trim
// says so and ends. Under the edit lock the grid only shows the counts:
// nothing is driven and the step buttons are disabled.
#include <QString>
#include <array>
#include <optional>

namespace ana_tech {

// The twelve points, output 1's six and then output 2's.
inline constexpr int kPointCount = 12;

// Indices of the grid's buttons.
inline constexpr int kFirstStep = 12;     // 12 to 16: +1000 .. +0.1 of the step unit
inline constexpr int kFirstDownStep = 17; // 17 to 21: -1000 .. -0.1
inline constexpr int kOk = 22;
inline constexpr int kCancel = 23;

struct DacMenu {
    QString command;        // the selected point's command, "AT1A" .. "AT2F"
    QString buttons;        // the message box's button list
    double counts_per_unit; // DAC counts of one volt or one milliampere
    QString unit;           // " V" or " mA"
};

// What the grid shows of the instrument: each output's mode ("AM1", "AM2")
// and, for each point, whether it holds exactly its nominal count.
struct GridState {
    std::array<int, 2> modes{};
    std::array<bool, kPointCount> at_nominal{};
};

// The grid for the selected point p (0 to 11) from what was read; with
// steps false the step buttons are disabled. A mode other than volts counts
// as milliamperes.
DacMenu dac_menu_for(int p, const GridState& state, bool steps);
// The grid for p as the instrument holds it now (reads "AM1", "AM2" and the
// twelve points); steps while the edit menus are unlocked.
DacMenu build_dac_menu(int p);

// The change of the count that step button r (12 to 21) makes.
double step_counts(int r, double counts_per_unit);

// The line that shows what output the count gives by the nominal table;
// empty outside the technician mode with bit 2.
QString nominal_text(int p, double value);

// The start values: read once at the start of a trim. A point whose count
// could not be read has none and is never written back.
void save_dac_points();
// The saved text of point p: "AT1A11673.5"; nothing when it was not read.
std::optional<QString> saved_dac_point(int p);
// Writes the saved texts back, in point order.
void restore_dac_points();
// True when a point now holds another count than at the start (or cannot be
// read, or was stepped without a start value).
bool dac_work_changed();

// The whole trim, run as a task of the main window.
void adjust_analog_outputs();

} // namespace ana_tech

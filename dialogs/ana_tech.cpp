/*
 * Trims the stored DAC counts of two analog outputs through one message box that comes back after
 * each click. adjust_analog_outputs saves the start counts, then loops: it drives the chosen
 * point's output, reads the count back, shows it, and takes the clicked index as a step, another
 * point, OK or Cancel. dac_menu_for, step_counts and the loop share the button indices, so the
 * order of the buttons and the constants must change together. The start counts and the stepped
 * marks live at file scope and must be filled before the first drive.
 */
#include "dialogs/ana_tech.h"

#include "common/names.h"
#include "common/numz.h"
#include "common/passwordzorplus.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "dialogs/dialog_kit.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "words/analog.h"
#include "words/text.h"

#include <cmath>

namespace ana_tech {

namespace analog = words::analog;

namespace {

// The typed readers and the sets at the link's floor.
constexpr double kFloorMs = -200;
constexpr double kQueryTimeout = dialogs::kQueryTimeout;

const char kUndoQuestion[] = "Are you sure you want to undo all your work?";
const char kUndoButtons[] = "No, go back|Yes";
// Buttons count from 0 in list order, so "Yes" is 1; with another result the trim goes on.
constexpr int kUndoYes = 1;

// The start values of the trim that runs: the saved text and its count.
struct Saved {
    QString text;
    double count = 0;
};
// Empty where no start count could be read. save_dac_points refills it for each trim, so nothing
// of an earlier trim is written back.
std::array<std::optional<Saved>, kPointCount> saved;
// Points written by a step that had no start value to compare with.
std::array<bool, kPointCount> stepped_unsaved{};

int mode_of(int output) {
    return rs232::query_long(analog::mode_code(output), kFloorMs);
}

// The point's count as the instrument replies it; nothing when no number came.
std::optional<double> read_count(int p) {
    return tolz::to_double_dot(modelzorp::query_text(analog::point_code(p), kQueryTimeout));
}

QString output_name(int p) {
    return QStringLiteral("ANA") + QString::number(analog::output_of(p));
}

QString caption_of(int p) {
    return QString::fromLatin1(analog::kDacPoints[analog::point_of(p)].caption);
}

bool sent(const QString& command) {
    return rs232::send_until_ok(command, kFloorMs, 3);
}

void end_direct_drive() {
    modelzorp::query_text(QString::fromLatin1(analog::kEndDirectDrive), kQueryTimeout);
}

void tell_unreadable(int p) {
    dialogs::show_message(QStringLiteral("Unable to read the DAC count of ") + output_name(p) +
                              u' ' + caption_of(p) + QStringLiteral(" (") + analog::point_code(p) +
                              QStringLiteral(")."),
                          QStringLiteral("OK"), 16);
}

// Drives the point's output with the count (and the other output no more),
// and stores the count in the point when it is new.
void drive(int p, double count, bool store) {
    const int output = analog::output_of(p);
    const int other = output == 1 ? 2 : 1;
    // The other output gets -1 in place of a count first, because the point chosen before may have
    // belonged to it.
    sent(analog::direct_drive_code(other) + QStringLiteral("-1"));
    sent(analog::direct_drive_code(output) + words::number_text(count));
    if (store) sent(analog::point_code(p) + words::number_text(count));
}

} // namespace

// ---- The grid ----------------------------------------------------------------------------

DacMenu dac_menu_for(int p, const GridState& state, bool steps) {
    DacMenu m;
    m.command = analog::point_code(p);
    QString b;
    for (int o = 1; o <= analog::kOutputCount; ++o) {
        const int mode = state.modes[static_cast<size_t>(o - 1)];
        for (int j = 0; j < analog::kPointsPerOutput; ++j) {
            // Output 1's points take 0 to 5 and output 2's 6 to 11: o = 2 and j = 3 give 9. This
            // is also the button's index, since each point adds one "|" in this order.
            const int q = (o - 1) * analog::kPointsPerOutput + j;
            QString text = QStringLiteral("ANA") + QString::number(o) + u':' +
                           QString::fromLatin1(analog::kDacPoints[j].caption);
            if (j == 0 || j == 3) b += QStringLiteral("?.");
            // The selected point keeps its own mark even when it does not fit the output's mode;
            // the mode is only looked at for the others.
            if (q == p) {
                b += QStringLiteral("?!?/");
                text = QStringLiteral("***") + text + QStringLiteral("***");
            } else if (!analog::point_fits_mode(j, mode)) {
                b += QStringLiteral("?_");
            }
            if (state.at_nominal[static_cast<size_t>(q)]) b += QStringLiteral("?r");
            b += text + u'|';
        }
        b += QStringLiteral("? ");
    }
    b += QStringLiteral("? ");

    // The labels count in millivolts or microamperes, but counts_per_unit belongs to a whole volt
    // or milliampere. step_counts works in the larger unit.
    const bool volts = state.modes[static_cast<size_t>(analog::output_of(p) - 1)] == analog::kVolts;
    const QString step_unit =
        u' ' + (volts ? tolz::milli_prefix() + u'V' : tolz::micro_prefix() + u'A');
    m.counts_per_unit = volts ? analog::kCountsPerVolt : analog::kCountsPerMilliamp;
    m.unit = volts ? QStringLiteral(" V") : QStringLiteral(" mA");
    for (const QChar sign : {u'+', u'-'}) {
        b += QStringLiteral("?.");
        // The labels run 1000, 100, 10, 1, 0.1, so five buttons for each sign fill the indices 12
        // to 16 and 17 to 21.
        for (int n = 3; n >= -1; --n) {
            if (!steps) b += QStringLiteral("?_");
            b += sign + tolz::double_text(std::pow(10.0, n)) + step_unit + u'|';
        }
    }
    // These two land on 22 and 23 only while twelve points and ten steps stand before them.
    b += QStringLiteral("? ?>OK|Cancel");
    m.buttons = b;
    return m;
}

DacMenu build_dac_menu(int p) {
    // Takes fourteen queries, two modes and twelve counts. A point that gives no number just
    // counts as not nominal and does not stop the grid.
    GridState state;
    for (int o = 1; o <= analog::kOutputCount; ++o) {
        state.modes[static_cast<size_t>(o - 1)] = mode_of(o);
        for (int j = 0; j < analog::kPointsPerOutput; ++j) {
            const int q = (o - 1) * analog::kPointsPerOutput + j;
            // Still at its nominal count, as far as a Single tells.
            const std::optional<double> count = read_count(q);
            state.at_nominal[static_cast<size_t>(q)] =
                count &&
                static_cast<Single>(*count) == static_cast<Single>(analog::kDacPoints[j].nominal);
        }
    }
    return dac_menu_for(p, state, passwordzorplus::menus_unlocked());
}

// With volts, button 14 gives 10^(12-14) = 0.01 V, which its label shows as +10 mV, and button 17
// gives minus one volt. Indices outside 12 to 21 change nothing.
double step_counts(int r, double counts_per_unit) {
    if (r >= kFirstStep && r < kFirstDownStep)
        return std::pow(10.0, kFirstStep - r) * counts_per_unit;
    if (r >= kFirstDownStep && r < kOk)
        return -std::pow(10.0, kFirstDownStep - r) * counts_per_unit;
    return 0;
}

QString nominal_text(int p, double value) {
    if (!vrk_mode::tech_bit2_set()) return QString();
    const int j = analog::point_of(p);
    // The unit follows the point's own kind and not the output's present mode, so the nominal
    // figure keeps its meaning when the two differ.
    const bool volts = analog::kDacPoints[j].kind == analog::Kind::Volts;
    Integer decimals = 4;
    return names::kCrLf + QString(15, u' ') + u'(' +
           tolz::format_fixed(analog::nominal_output(j, value), 8, decimals, false,
                              QStringLiteral(" ")) +
           u' ' + (volts ? QStringLiteral("V") : QStringLiteral("mA")) +
           QStringLiteral(" nominal)");
}

// ---- Start values --------------------------------------------------------------------------

void save_dac_points() {
    stepped_unsaved.fill(false);
    for (int p = 0; p < kPointCount; ++p) {
        saved[static_cast<size_t>(p)].reset();
        const std::optional<double> count = read_count(p);
        if (!count) continue;
        // Text and number come from the same rounded count. dac_work_changed rounds its reading to
        // the same 0.001, which is what lets it compare with plain inequality.
        const double rounded = numz::round_to_step(*count, 0.001);
        saved[static_cast<size_t>(p)] =
            Saved{analog::point_code(p) + words::number_text(rounded), rounded};
    }
}

std::optional<QString> saved_dac_point(int p) {
    const auto& s = saved[static_cast<size_t>(p)];
    return s ? std::optional<QString>(s->text) : std::nullopt;
}

void restore_dac_points() {
    for (const auto& s : saved)
        if (s) sent(s->text);
}

bool dac_work_changed() {
    for (int p = 0; p < kPointCount; ++p) {
        // A mark settles the answer without a query. A point with neither a mark nor a start value
        // is passed over.
        if (stepped_unsaved[static_cast<size_t>(p)]) return true;
        const auto& s = saved[static_cast<size_t>(p)];
        if (!s) continue;
        // By value: the instrument may write a count in another form than
        // the saved text.
        const std::optional<double> now = read_count(p);
        // A point that no longer answers counts as changed, so Cancel asks the question instead of
        // leaving silently.
        if (!now || numz::round_to_step(*now, 0.001) != s->count) return true;
    }
    return false;
}

// ---- The trim ------------------------------------------------------------------------------

void adjust_analog_outputs() {
    const bool may_drive = passwordzorplus::menus_unlocked();
    // Has to run before the loop, because a step overwrites the point's count at once.
    save_dac_points();
    int p = mode_of(1) == analog::kVolts ? analog::kMinus10V : analog::k4mA;
    DacMenu menu = build_dac_menu(p);
    std::optional<double> start = read_count(p);
    if (!start) {
        tell_unreadable(p);
        return;
    }
    double value = numz::round_to_step(*start, 0.001);
    bool store = false;
    bool driven = false;
    // Each exit from the loop runs this. Under the edit lock driven stays false, so no end command
    // goes out.
    auto leave = [&] {
        if (driven) end_direct_drive();
    };
    for (;;) {
        if (may_drive) {
            drive(p, value, store);
            driven = true;
            // A point that gave no count to save_dac_points may answer later and be stepped.
            // Without this mark dac_work_changed would skip it.
            if (store && !saved[static_cast<size_t>(p)])
                stepped_unsaved[static_cast<size_t>(p)] = true;
        }
        // One step means one write: after choosing a point, or going back from Cancel, the next
        // pass drives the output without storing.
        store = false;
        const std::optional<double> back = read_count(p);
        if (!back) {
            tell_unreadable(p);
            leave();
            return;
        }
        // The next step starts from the count the instrument holds, not from a sum of clicks kept
        // here.
        value = numz::round_to_step(static_cast<Single>(*back), 0.01);
        const QString prompt = QStringLiteral(" DAC adjust ") + output_name(p) + u' ' +
                               caption_of(p) + QStringLiteral(" : ") + tolz::double_text(value) +
                               nominal_text(p, value) + names::kCrLf;
        const int r = dialogs::show_message(prompt, menu.buttons, 0);
        if (r >= kFirstStep && r < kOk) {
            // The step buttons are disabled under the edit lock; should such an index come anyway,
            // the grid is only shown again.
            if (!may_drive) continue;
            // The count is limited before the next pass drives and stores it.
            value = analog::clamp_count(value + step_counts(r, menu.counts_per_unit));
            store = true;
        } else if (r >= 0 && r < kPointCount) {
            p = r;
            menu = build_dac_menu(p);
            const std::optional<double> count = read_count(p);
            if (!count) {
                tell_unreadable(p);
                leave();
                return;
            }
            value = *count;
        } else if (r == kOk) {
            leave();
            return;
        } else if (r == kCancel) {
            // Nothing to undo leaves every point as it is: writing the start
            // values back would only cut their digits.
            const bool changed = may_drive && dac_work_changed();
            if (changed && dialogs::show_message(QString::fromLatin1(kUndoQuestion),
                                                 QString::fromLatin1(kUndoButtons), 0) != kUndoYes)
                continue;
            if (changed) restore_dac_points();
            leave();
            return;
        }
    }
}

} // namespace ana_tech

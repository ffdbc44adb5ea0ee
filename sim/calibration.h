#pragma once
// The calibration steps "CL<n><step>" as the modules carry them out.
//
// Every step takes the instrument's calibration time (set_calibration_ms)
// before it answers "OK", and leaves its results in the channel's stored
// values, where the dialogs read them:
// - Amplifiers ("ACU", "DCS", "DCV"), against the transducer of the slot:
//   "A" zero: the null setting "GNB" (2048 means none) takes out as much of
//     the amplified zero offset as its steps can; "CCB" keeps the A/D counts
//     that remain; "GNC" takes the gain "GNA" in force.
//   "B" positive: the gain "GNA" (out of 4096) is set so that the span at the
//     positive calibration value "CCC" is CCC x 4,000,000 counts as nearly as
//     a whole gain allows; "CCD" keeps the span measured with it.
//   "C" negative: "CCF" keeps the span measured at "CCE" with the gain in
//     force.
//   "D" settle at zero: nothing is stored.
// - DC current ("DCI"), "A" only: the gain follows the current span
//   CCC - CCA, the null setting the current at zero.
// - Every other module takes "A" (its channel is worked out again) and
//   nothing else.
// A step with a value, or one the module does not have, is answered "?" at
// once.
#include <QByteArray>

namespace sim {

class Instrument;

// The transducer on an amplifier slot.
struct Transducer {
    // A/D counts at zero load before any null, at gain 2048.
    double zero_counts = 1500;
    // Raw span over the ideal one at gain 2048: 1 needs no gain change.
    double sensitivity = 1.0;
    // Negative span over positive span at the same load: 1 is symmetric.
    double asymmetry = 1.0;
};

// Registers the "CL" handler over the instrument's own one, whose reply time
// it keeps. Call it after the built-in handlers.
void install_calibration_handlers(Instrument& instrument);

// The transducer of slot 1 to 3 (default: Transducer{}).
void set_transducer(Instrument& instrument, int channel, const Transducer& transducer);

// The module refuses the step of slot 1 to 3 ("A" to "D"): after the step's
// time it answers `reply` and stores nothing. An empty reply takes the
// refusal back.
void refuse_calibration_step(Instrument& instrument, int channel, char step,
                             const QByteArray& reply);

} // namespace sim

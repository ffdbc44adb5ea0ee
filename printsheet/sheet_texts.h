#pragma once
// The texts the configuration sheet shows the fields of the instrument's
// words with, indexed by the field's value. They are the sheet's own: in
// places they differ from the texts of the dialogs that edit the same fields.
#include <QString>
#include <QStringList>

namespace printsheet::texts {

QStringList off_on();          // "Off", "On"
QStringList limit_mode();      // "Signed", "Absolute"
QStringList limit_alarm();     // "Flash", "None"
QStringList limit_type();      // "Current" ... "Held"
QStringList tare_key();        // "Tare", "Doesn't Tare"
QStringList reset_key_tare();  // "Clear Tare", "Don't Clr Tare"
QStringList max_min_type();    // "Filtered", "Raw"
QStringList reset_key_count(); // "Don't Reset Cntr", "Reset Counter"
QStringList io_control();      // "Always in Test", "Use I/O Control"
QStringList power_up();        // "Not In Test Mode", "In Test Mode"
QStringList power_up_view();   // "2 Channel" ... "1 Channel"
QStringList channel();         // "Channel 1" ... "Channel 3"
QStringList power_up_type();   // "Current Data" ... "Tare Data"

// "Type of CAL" by the first three letters of the module type: ACU, DCV, DCS,
// DCI; an empty list for any other.
QStringList calibration_type(const QString& prefix);
QStringList amplifier_constants();   // "Zero Value" ... "A/Dspan @ -Ratio"
QStringList current_constants();     // "mA @ Zero" ... "A/Dspan @ -FS"
QStringList frequency_transducers(); // "Xdcr0 Freq." ... "Xdcr2 Value"
QStringList input_type();            // "TTL Input" ... "200mVp-p"
QStringList polarity();              // "Not-Inverted", "Inverted"
QStringList input_filter();          // "Non-Filtered Input", "Filtered Input"
QStringList lowest_frequency();      // "1% of Full Scale", "0.01% of Full Scale"
QStringList count_mode();            // "1x (Quadrature)" ... "Event (Signal A)"
QStringList direction();             // "B leads A", "A leads B"
QStringList count_edge();            // "Rising Edge", "Falling Edge"
QStringList reset_arm();             // "Ignored", "TTL High arms", "TTL Low arms"
QStringList reset_signal();          // "TTL High resets", "TTL Low reset", "Ignored"
QStringList reset_mode();            // "Leading Edge" ... "/B"

// A value no list names: "?" and the value in parentheses, "? (5)".
QString unnamed(int value);
// The list's text of a field value; unnamed() past the list.
QString of(const QStringList& list, int value);

} // namespace printsheet::texts

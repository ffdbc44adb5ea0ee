/*
 * Supplies the display texts for coded values of a configuration. Each list function builds its
 * list anew through list_of, and a text's position is the value it is looked up by, so inserting
 * or reordering items changes what existing files show. of() does the lookup and falls back to
 * unnamed() for a value outside the list.
 */
#include "printsheet/sheet_texts.h"

namespace printsheet::texts {

namespace {
QStringList list_of(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromLatin1(s);
    return out;
}
} // namespace

QStringList off_on() {
    return list_of({"Off", "On"});
}
QStringList limit_mode() {
    return list_of({"Signed", "Absolute"});
}
// Here 1 means no flashing, the reverse of the sense in off_on.
QStringList limit_alarm() {
    return list_of({"Flash", "None"});
}
QStringList limit_type() {
    return list_of({"Current", "Max", "Min", "Spread", "Held"});
}
QStringList tare_key() {
    return list_of({"Tare", "Doesn't Tare"});
}
QStringList reset_key_tare() {
    return list_of({"Clear Tare", "Don't Clr Tare"});
}
QStringList max_min_type() {
    return list_of({"Filtered", "Raw"});
}
// The two reset key lists run opposite ways: 0 leaves the counter alone here, but clears the tare
// in reset_key_tare.
QStringList reset_key_count() {
    return list_of({"Don't Reset Cntr", "Reset Counter"});
}
QStringList io_control() {
    return list_of({"Always in Test", "Use I/O Control"});
}
QStringList power_up() {
    return list_of({"Not In Test Mode", "In Test Mode"});
}
// The value is a code, not a number of channels: 0 is "2 Channel" and 3 is "1 Channel".
QStringList power_up_view() {
    return list_of({"2 Channel", "Limit Status", "I/O Status", "1 Channel"});
}
QStringList channel() {
    return list_of({"Channel 1", "Channel 2", "Channel 3"});
}
// Values 0 to 4 follow the order of limit_type; 5 adds the tare.
QStringList power_up_type() {
    return list_of(
        {"Current Data", "Max Data", "Min Data", "Spread Data", "Held Data", "Tare Data"});
}

QStringList calibration_type(const QString& prefix) {
    if (prefix == QLatin1String("ACU"))
        return list_of({"Shunt Pos/Neg", "Shunt Positive", "Load Pos/Neg", "Load Positive"});
    if (prefix == QLatin1String("DCV"))
        return list_of({"Remote Pos/Neg", "Remote Positive", "Load Pos/Neg", "Load Positive"});
    if (prefix == QLatin1String("DCS"))
        return list_of({"Shunt Pos/Neg", "Shunt Positive", "Load Pos/Neg", "Load Positive",
                        "mV/V Pos/Neg", "mV/V Positive"});
    // The five empty texts keep "mA Positive" at index 5, so values 0 to 4 show as blank and not
    // as "? (0)" to "? (4)".
    if (prefix == QLatin1String("DCI")) return list_of({"", "", "", "", "", "mA Positive"});
    // With an empty list of() takes its fallback for each value, so 2 shows as "? (2)".
    return {};
}

QStringList amplifier_constants() {
    return list_of({"Zero Value", "A/D at Zero", "+ Ratio", "A/Dspan @ +Ratio", "- Ratio",
                    "A/Dspan @ -Ratio"});
}
// Runs parallel to amplifier_constants: indexes 0 and 1 are the zero point, 2 and 3 the positive
// side, 4 and 5 the negative side.
QStringList current_constants() {
    return list_of(
        {"mA @ Zero", "A/D @ Zero", "mA @ +FS", "A/Dspan @ +FS", "mA @ -FS", "A/Dspan @ -FS"});
}
QStringList frequency_transducers() {
    return list_of(
        {"Xdcr0 Freq.", "Xdcr0 Value", "Xdcr1 Freq.", "Xdcr1 Value", "Xdcr2 Freq.", "Xdcr2 Value"});
}
QStringList input_type() {
    return list_of({"TTL Input", "TTL Quadrature Input", "10mVp-p", "20mVp-p", "50mVp-p",
                    "100mVp-p", "200mVp-p"});
}
QStringList polarity() {
    return list_of({"Not-Inverted", "Inverted"});
}
QStringList input_filter() {
    return list_of({"Non-Filtered Input", "Filtered Input"});
}
QStringList lowest_frequency() {
    return list_of({"1% of Full Scale", "0.01% of Full Scale"});
}
QStringList count_mode() {
    return list_of({"1x (Quadrature)", "2x (Quadrature)", "4x (Quadrature)", "Event (Signal A)"});
}
QStringList direction() {
    return list_of({"B leads A", "A leads B"});
}
QStringList count_edge() {
    return list_of({"Rising Edge", "Falling Edge"});
}
QStringList reset_arm() {
    return list_of({"Ignored", "TTL High arms", "TTL Low arms"});
}
// "Ignored" is 2 here but 0 in reset_arm, so the two lists cannot stand in for each other.
QStringList reset_signal() {
    return list_of({"TTL High resets", "TTL Low reset", "Ignored"});
}
QStringList reset_mode() {
    return list_of({"Leading Edge", "Level", "A AND B", "A AND /B", "/A AND B", "/A AND /B", "A",
                    "/A", "B", "/B"});
}

QString unnamed(int value) {
    return QStringLiteral("? (") + QString::number(value) + u')';
}

QString of(const QStringList& list, int value) {
    // Both ends are tested, so -1 gives "? (-1)" instead of an index outside the list.
    if (value >= 0 && value < list.size()) return list[value];
    return unnamed(value);
}

} // namespace printsheet::texts

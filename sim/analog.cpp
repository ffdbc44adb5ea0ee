/*
 * Handles direct driving of the two analog outputs and range checks for their calibration points.
 * The "AO" handler keeps each count in the instrument's values under "AOA" or "AOB", where
 * direct_drive reads it back; the "AT" handler checks the number and leaves storing to
 * execute_stored.
 */
#include "sim/analog.h"

#include "sim/instrument.h"

namespace sim {

namespace {

constexpr char kNotDriven[] = "-1";

QByteArray drive_key(char letter) {
    return QByteArray("AO") + letter;
}

bool is_count(const QByteArray& text) {
    if (!is_number_text(text)) return false;
    const double count = text.toDouble();
    return count >= 0 && count <= 65535;
}

} // namespace

QByteArray direct_drive(const Instrument& instrument, int output) {
    const QByteArray key = drive_key(output == 2 ? 'B' : 'A');
    return instrument.has_value(key) ? instrument.value(key) : QByteArray(kNotDriven);
}

void install_analog_handlers(Instrument& instrument) {
    instrument.on("AO", [](Instrument& in, const Command& c) {
        const QByteArray& v = c.value;
        if (v == kNotDriven) {
            in.set_value(drive_key('A'), kNotDriven);
            in.set_value(drive_key('B'), kNotDriven);
            return Reply::ok();
        }
        if (v.isEmpty() || (v[0] != 'A' && v[0] != 'B')) return Reply::refused();
        const QByteArray key = drive_key(v[0]);
        const QByteArray count = v.mid(1);
        if (count.isEmpty()) return Reply::text_of(direct_drive(in, v[0] == 'B' ? 2 : 1));
        // "AOB512" arrives with the value "B512", giving key "AOB" and count "512". "-1" needs its
        // own test since is_count refuses negatives.
        if (count != kNotDriven && !is_count(count)) return Reply::refused();
        in.set_value(key, count);
        return Reply::ok();
    });
    instrument.on("AT", [](Instrument& in, const Command& c) {
        if (!c.is_query() && !is_count(c.value)) return Reply::refused();
        return in.execute_stored(c);
    });
}

} // namespace sim

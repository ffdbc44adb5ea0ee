#include "sim/front_panel.h"

#include "sim/instrument.h"

namespace sim {

QByteArray resting_display_line(int line) {
    return "CH" + QByteArray::number(line) + "      0.0 lb";
}

void install_front_panel_handlers(Instrument& instrument) {
    instrument.on("KY", [](Instrument& in, const Command& c) {
        if (!c.value.isEmpty()) return Reply::refused();
        if (c.address.row == 'F' && in.value("L1").startsWith(kBadCalibration)) {
            in.set_value("L1", resting_display_line(1));
            in.set_value("L2", resting_display_line(2));
        }
        return Reply::ok();
    });
}

void show_bad_calibration(Instrument& instrument, int channel) {
    instrument.set_value("L1", QByteArray(kBadCalibration) + ' ' + QByteArray::number(channel));
}

} // namespace sim

#include "sim/bus.h"

#include "sim/instrument.h"

namespace sim {

void install_bus_handlers(Instrument& instrument) {
    // The single-channel readings stay with the handler before this one.
    Handler single = instrument.handler_of("DC");
    instrument.on("DC", [single](Instrument& in, const Command& c) {
        if (!single) return Reply::refused();
        if (c.address.unit != '0') return single(in, c);
        if (!c.value.isEmpty()) return Reply::refused();
        QByteArray joined;
        for (int channel = 1; channel <= 3; ++channel) {
            Command one = c;
            one.address.unit = char('0' + channel);
            one.text = "DC" + QByteArray::number(channel);
            const Reply r = single(in, one);
            if (channel > 1) joined += ',';
            if (!r.silent) joined += r.text;
        }
        return Reply::text_of(joined);
    });
}

} // namespace sim

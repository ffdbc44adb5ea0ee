#include "sim/poll.h"

#include "sim/instrument.h"
#include "sim/main_poll.h"

#include <cmath>
#include <numbers>

namespace sim {

// A level of 10, 40 or 70 % of full scale, with a slow swing of 5 % of full
// scale whose period differs by channel, so that the three values move
// visibly and independently.
double reading_fraction(int channel, double now_ms) {
    const double level = 0.1 + 0.3 * (channel - 1);
    const double period_ms = 3000.0 + 1700.0 * channel;
    const double phase = 2 * std::numbers::pi * std::fmod(now_ms, period_ms) / period_ms;
    return level + 0.05 * std::sin(phase);
}

double full_scale_of(const Instrument& in, int channel) {
    const QByteArray fs_text = in.value("FS" + QByteArray::number(channel));
    bool ok = false;
    const double fs = fs_text.toDouble(&ok);
    return ok && std::isfinite(fs) && fs != 0 ? fs : 10000;
}

double channel_reading(const Instrument& in, int channel, double now_ms) {
    return full_scale_of(in, channel) * reading_fraction(channel, now_ms) -
           in.value(tare_key(channel)).toDouble();
}

void install_poll_handlers(Instrument& instrument) {
    instrument.on("DC", [](Instrument& in, const Command& c) {
        const int channel = c.address.unit - '0';
        if (channel < 1 || channel > 3 || !c.value.isEmpty()) return Reply::refused();
        if (in.channel_type(channel) == "NONE")
            return in.empty_slot_policy() == EmptySlotPolicy::Silence ? Reply::silence()
                                                                      : Reply::refused();
        return Reply::text_of(QByteArray::number(channel_reading(in, channel, c.now_ms), 'f', 2));
    });
}

} // namespace sim

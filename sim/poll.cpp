#include "sim/poll.h"

#include "sim/instrument.h"
#include "sim/main_poll.h"

#include <cmath>
#include <numbers>

namespace sim {

// A channel's reading at a moment: a level of 10, 40 or 70 % of full scale,
// with a slow swing of 5 % of full scale whose period differs by channel,
// so that the three values move visibly and independently; less its tare.
double channel_reading(const Instrument& in, int channel, double now_ms) {
    const QByteArray fs_text = in.value("FS" + QByteArray::number(channel));
    bool ok = false;
    double fs = fs_text.toDouble(&ok);
    if (!ok || !std::isfinite(fs) || fs == 0) fs = 10000;
    const double level = 0.1 + 0.3 * (channel - 1);
    const double period_ms = 3000.0 + 1700.0 * channel;
    const double phase = 2 * std::numbers::pi * std::fmod(now_ms, period_ms) / period_ms;
    const double tare = in.value(tare_key(channel)).toDouble();
    return fs * (level + 0.05 * std::sin(phase)) - tare;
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

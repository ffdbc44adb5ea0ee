/*
 * Stores one blank for a unit name of blanks only, which it recognises from the raw text because
 * the command then counts as a query.
 */
#include "sim/channel_settings.h"

#include "sim/instrument.h"

namespace sim {

void install_channel_settings_handlers(Instrument& instrument) {
    instrument.on("UN", [](Instrument& in, const Command& c) {
        const QByteArray rest = c.text.mid(c.address.key().size());
        if (!c.is_query() || !rest.contains(' ')) return in.execute_stored(c);
        in.set_value(c.address.key(), " ");
        return Reply::ok();
    });
}

} // namespace sim

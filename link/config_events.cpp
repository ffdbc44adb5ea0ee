#include "link/config_events.h"

#include <utility>

namespace config_events {
namespace {
ConfigFileSaved& saved_callback() {
    static ConfigFileSaved cb;
    return cb;
}
} // namespace

ConfigFileSaved set_config_file_saved(ConfigFileSaved callback) {
    ConfigFileSaved old = std::move(saved_callback());
    saved_callback() = std::move(callback);
    return old;
}

void config_file_saved(const QString& fn) {
    // A copy, so that a callback which replaces itself stays alive while it runs.
    const ConfigFileSaved cb = saved_callback();
    if (cb) cb(fn);
}

} // namespace config_events

#pragma once
// Events the link reports to the program's main window. The link never
// includes the main window: the program installs a callback here, and the
// link's windows call through it.
#include <QString>
#include <functional>

namespace config_events {

// The main window makes fn its current configuration file, with no changes
// since it was saved or loaded.
using ConfigFileSaved = std::function<void(const QString& fn)>;

// Installs the callback (an empty one removes it) and returns the previous one.
ConfigFileSaved set_config_file_saved(ConfigFileSaved callback);

// Calls the installed callback; nothing happens while none is installed.
void config_file_saved(const QString& fn);

} // namespace config_events

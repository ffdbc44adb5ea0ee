#pragma once
// The dialogs this library has, made known to the main window's Edit and
// File tasks (mainwin/main_services.h). The main program calls it once at
// start, before its menus are built.
namespace dialogs {

void register_dialogs();

} // namespace dialogs

#pragma once
// Serial port numbers and the devices behind them. A port number n is named
// "COM<n>" wherever a user sees it or a file stores it; the device behind it
// is, in this order:
//  1. the environment variable VRK_COM<n> when it is set and not empty
//     (tests and scripts point a number at a pseudo-terminal this way);
//  2. key "COM<n>" of section "Ports" in settings application "VRK-Platform";
//  3. the default map: the machine's serial devices (/dev/ttyS*, then
//     /dev/ttyUSB*, then /dev/ttyACM*, numerically sorted within each group)
//     that the section does not name yet take the numbers that have no key
//     there, from 1 up, and are written to the section at once, so that a
//     number stays with its device when other adapters come and go.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::ports {

inline constexpr const char* kSettingsApp = "VRK-Platform";
inline constexpr const char* kSection = "Ports";
// The numbers the set-up dialog lists and probes.
inline constexpr int kListedPorts = 32;

// "COM" followed by n in decimal.
QString port_name(int n);

// The device of port n, "" when none is known.
QString device_for(int n);

// The numbers 1 to `last` that have a device (whether or not it can be
// opened now), in increasing order.
QList<int> mapped_ports(int last = kListedPorts);

// ---- The default map, exposed for tests --------------------------------------

// The serial device nodes of the machine, unsorted: /dev/ttyS<k>,
// /dev/ttyUSB<k> and /dev/ttyACM<k>. The kernel's placeholder UARTs (ttyS
// nodes with no hardware behind them, such as ttyS1 to ttyS31 on most PCs)
// are left out, so that they cannot take every low number from a real
// adapter.
QStringList machine_serial_devices();

// Replaces the device scan (tests give a fixed list); an empty function
// restores machine_serial_devices().
void set_device_source(std::function<QStringList()> source);

// The paths of the three groups in map order (ttyS, ttyUSB, ttyACM; by
// number within a group). Paths of no group are dropped.
QStringList sort_serial_devices(const QStringList& paths);

// Gives every device of `devices` that the "Ports" section does not name yet
// the lowest number without a key there, and stores it. The order of
// `devices` is kept; call it with a sorted list.
void assign_free_numbers(const QStringList& devices);

} // namespace platform::ports

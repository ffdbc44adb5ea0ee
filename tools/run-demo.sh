#!/usr/bin/env bash
# Builds the main program vrk-mzorplus and the instrument simulator zorsim,
# starts zorsim on a pseudo-terminal and runs the main program against it as
# COM1 (further arguments go to the program), with a settings folder of its
# own whose data and configuration folders lie beside it; all of it is
# removed at the end, and zorsim stops when the program ends. The simulator
# answers at the pace of the baud rate the program sets, as an instrument
# does, so the poll rate and the CPU the program takes are those of a real
# line. With VRK_DEMO_LOG=FILE zorsim writes what the line carries to FILE
# (zorsim --log).
# Installs what is needed first (Debian; as root, or it asks sudo). The build
# folder is "build", or VRK_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(ca-certificates cmake make g++ pkg-config
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev
  fonts-liberation fontconfig)
if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
fi

build=${VRK_BUILD_DIR:-build}
# A build folder that is there keeps its own configuration (its build type,
# sanitizers); the build reconfigures it when a list file changed.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target vrk-mzorplus zorsim

. tools/sim-line.sh
sim_options=(--baud line)
if [ -n "${VRK_DEMO_LOG:-}" ]; then sim_options+=(--log "$VRK_DEMO_LOG"); fi
start_zorsim "$build" "${sim_options[@]}"
echo "Simulated instrument on $(cat "$tmp/zorsim.out"), reached as COM1"

mkdir -p "$tmp/config/vrk" "$tmp/data" "$tmp/configurations"
cat >"$tmp/config/vrk/MZorPlus.ini" <<SETTINGS
[Directories]
Data%20Directory=$tmp/data
Configuration%20Directory=$tmp/configurations
SETTINGS
status=0
VRK_COM1="$tmp/com1" XDG_CONFIG_HOME="$tmp/config" "$build"/programs/vrk-mzorplus "$@" || status=$?
exit "$status"

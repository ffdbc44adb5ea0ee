#!/usr/bin/env bash
# Builds the bus monitor vrk-demobuszor, the main program vrk-mzorplus beside
# it (an instrument's "Edit Zor+" button hands it over) and the instrument
# simulator zorsim, starts three simulated instruments A, B and C on one line
# (paced at the line's rate) and runs the bus monitor against them as COM1 at
# 115200 baud, with a settings folder of its own; zorsim stops when the
# monitor ends.
# While it runs, "kill -USR2 <zorsim pid>" (printed below) makes instrument B
# fall silent, and the next one brings it back. Needs what tools/run-demo.sh
# installs; the build folder is "build", or VRK_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VRK_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target vrk-demobuszor vrk-mzorplus zorsim

. tools/sim-line.sh
start_zorsim "$build" --id ABC --baud line --silence-switch B
echo "Simulated instruments A, B, C on $(cat "$tmp/zorsim.out"), reached as COM1"
echo "Instrument B silent and back: kill -USR2 $sim_pid"

mkdir -p "$tmp/config/vrk"
cat >"$tmp/config/vrk/MZorPlus.ini" <<'INI'
[Communications]
Port Number=1
Baud=115200
Parity-Bits=n,8
ID=A

[buszor-Demo]
ID String=ABC
INI
status=0
VRK_COM1="$tmp/com1" XDG_CONFIG_HOME="$tmp/config" "$build"/programs/vrk-demobuszor -nologo || status=$?
exit "$status"

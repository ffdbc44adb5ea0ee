#!/usr/bin/env bash
# tools/run-demo.sh as a newcomer runs it, under a virtual display: the main
# program starts, finds the simulated instrument and polls it, at the pace
# the line's baud rate allows. Usage: run_demo_smoke.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }

work=$(mktemp -d)
demo=""
finish() {
  # The demo runs in a session of its own: ending its group ends the
  # display, the program and the simulator, whose script cleans up.
  if [ -n "$demo" ]; then
    kill -TERM -- "-$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

log=$work/traffic.log
setsid env -u QT_QPA_PLATFORM VRK_BUILD_DIR="$build" VRK_DEMO_LOG="$log" \
  xvfb-run -a tools/run-demo.sh -nologo -nonewversioncheck >"$work/out" 2>&1 &
demo=$!

polls() { grep -c ' A recv AEC0\\n$' "$log" 2>/dev/null || true; }
# The build is up to date; the program asks for "VR" first and then polls.
for _ in $(seq 600); do
  [ "$(polls)" -ge 20 ] && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if [ "$(polls)" -lt 20 ]; then
  echo "the main program did not poll the simulator"
  cat "$work/out"
  [ -f "$log" ] && tail -20 "$log"
  exit 1
fi
grep -q '^[0-9.]* A recv AVR\\n$' "$log" || { echo "no \"VR\" asked"; exit 1; }
grep -q '^[0-9.]* A reply Model 1200+ v1.32\\r$' "$log" || { echo "no version reply"; exit 1; }

# At the line's pace one "EC0" and its reply take milliseconds at any baud
# rate the program sets (unpaced, thousands a second went by).
sleep 1
first=$(polls)
sleep 1
rate=$(($(polls) - first))
echo "polls in one second: $rate"
[ "$rate" -gt 0 ] && [ "$rate" -lt 1000 ] || { echo "not at the line's pace"; exit 1; }

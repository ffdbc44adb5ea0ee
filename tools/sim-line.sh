# Sourced by the run-* scripts: a folder of their own and the simulator on a
# pseudo-terminal reached through "$tmp/com1", both gone when the script ends.
#   start_zorsim <build folder> [zorsim options...]
# sets tmp and sim_pid.
tmp=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

start_zorsim() {
  local build=$1
  shift
  "$build"/sim/zorsim "$@" --link "$tmp/com1" >"$tmp/zorsim.out" &
  sim_pid=$!
  # The simulator prints its pseudo-terminal once it serves it.
  for _ in $(seq 50); do
    [ -s "$tmp/zorsim.out" ] && [ -e "$tmp/com1" ] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "zorsim did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -e "$tmp/com1" ] || { echo "zorsim did not start" >&2; exit 1; }
}

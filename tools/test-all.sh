#!/usr/bin/env bash
# The suite's test command (CI runs it through .ci/run). In order, failing at
# the first break:
#  1. installs the Debian packages the suite needs that are missing;
#  2. checks the include layers (tools/check-layers.sh) and the formatting
#     of every source (clang-format, the project's .clang-format);
#  3. builds the suite with warnings as errors, plain and with the address
#     and undefined-behaviour sanitizers, and runs every test in both; in the
#     sanitized run a leak fails the test (tools/lsan.supp lists the only
#     leaks let through, those inside system libraries);
#  4. builds the fuzz targets with clang and runs each for 30 seconds, leaks
#     failing them too.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  ca-certificates cmake make g++ pkg-config
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev
  fonts-liberation fontconfig xvfb xauth poppler-utils
  clang clang-format libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "== include layers"
tools/check-layers.sh

echo "== formatting"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
  find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
fi
echo "formatting: ok"

jobs=${VRK_JOBS:-$(nproc)}
run() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRK_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}
run build
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 run build-sanitize -DVRK_SANITIZE=ON

echo "== fuzz"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVRK_WERROR=ON -DVRK_FUZZ=ON
targets=(fuzz_config_file fuzz_main_replies)
if [ -f printsheet/CMakeLists.txt ]; then targets+=(fuzz_sheet_parsers); fi
if [ -f words/CMakeLists.txt ]; then targets+=(fuzz_setting_words fuzz_hex_parsers); fi
if [ -f busmon/CMakeLists.txt ]; then targets+=(fuzz_busmon); fi
if [ -f utilities/savedata/CMakeLists.txt ]; then targets+=(fuzz_stream_lines); fi
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
    QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/"$t" -max_total_time=30 \
    -print_final_stats=1 "$corpus/$t"
done
QT_QPA_PLATFORM=offscreen ctest --test-dir build-fuzz -R '^fuzz\.' --output-on-failure

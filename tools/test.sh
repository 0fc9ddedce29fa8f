#!/usr/bin/env bash
# Builds everything and runs every test. DTELEMETRY_WERROR=ON (as CI sets
# it) makes every warning an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDTELEMETRY_WERROR="${DTELEMETRY_WERROR:-OFF}"
cmake --build "$root/build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" --output-on-failure "$@"

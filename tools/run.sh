#!/usr/bin/env bash
# Builds the program and starts it. With --demo, or when no USB serial adapter
# is plugged in, a simulated receiver starts beside it; choose its port
# (/tmp/dtelemetry-sim) in the port list on the "Настройки" page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target dtelemetry dtelemetry-sim

demo=0
[ "${1:-}" = "--demo" ] && demo=1
if ! ls /dev/ttyUSB* /dev/ttyACM* >/dev/null 2>&1; then
  demo=1
fi

sim_pid=""
if [ "$demo" = 1 ]; then
  link=/tmp/dtelemetry-sim
  "$root/build/tools/simulator/dtelemetry-sim" --realtime --link "$link" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  echo "Demo: choose $link in the port list of the \"Настройки\" page."
  export DTELEMETRY_SIM_LINK="$link"
fi
"$root/build/src/app/dtelemetry"

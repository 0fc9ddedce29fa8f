#!/usr/bin/env bash
# Builds the program and starts it. With --demo, or when no USB serial adapter
# is plugged in, a simulated receiver starts beside it and the program starts
# with its port (/tmp/dtelemetry-sim) chosen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The voice is installed on request (tools/install-deps.sh voice): without
# it the alarms sound as tones.
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target dtelemetry dtelemetry-sim

demo=0
[ "${1:-}" = "--demo" ] && demo=1
if ! ls /dev/ttyUSB* /dev/ttyACM* >/dev/null 2>&1; then
  demo=1
fi

sim_pid=""
port_args=()
if [ "$demo" = 1 ]; then
  link=/tmp/dtelemetry-sim
  "$root/build/tools/simulator/dtelemetry-sim" --realtime --link "$link" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  echo "Demo: the program starts on the simulated receiver's port $link."
  export DTELEMETRY_SIM_LINK="$link"
  port_args=(--port "$link")
fi
"$root/build/src/app/dtelemetry" "${port_args[@]}"

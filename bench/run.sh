#!/usr/bin/env bash
# Builds the benchmarks and prints their figures: the core alone, the whole
# window pipeline (offscreen, every view on), real-time latency through a pty,
# idle CPU, the command line's decode, capture and seek on an hour, the
# plots over a day of data, and a TCP bridge beside a pty. Takes a few
# minutes; nothing here asserts.
#   bash bench/run.sh [--quick]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target bench_core bench_window bench_idle_cpu bench_cli bench_instruments bench_diagnosis bench_series bench_alarms bench_capture bench_tcp_source bench_decodepath bench_memory
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--quick" ]; then
  "$root/build/bench/core/bench_core" --records 20000
  "$root/build/bench/window/bench_window" --records 20000 --realtime-seconds 10 --idle-seconds 3
  "$root/build/bench/cli/bench_cli" --seconds 600 --runs 1
  "$root/build/bench/instruments/bench_instruments" --runs 3 --idle-seconds 3
  "$root/build/bench/diagnosis/bench_diagnosis" --seconds 120 --runs 3
  "$root/build/bench/series/bench_series" --big 1000000 --frames 20 --charts-frames 3 --live-seconds 5
  "$root/build/bench/alarms/bench_alarms" --runs 3 --cycles 10
  "$root/build/bench/capture/bench_capture" --seconds 600 --runs 3
  "$root/build/bench/session/bench_tcp_source" --seconds 20 --idle-seconds 5
  "$root/build/bench/decodepath/bench_decodepath" --seconds 120 --passes 1
  "$root/build/bench/memory/bench_memory" --seconds 3600
else
  "$root/build/bench/core/bench_core"
  "$root/build/bench/window/bench_window"
  "$root/build/bench/serial/bench_idle_cpu"
  "$root/build/bench/cli/bench_cli"
  "$root/build/bench/instruments/bench_instruments"
  "$root/build/bench/diagnosis/bench_diagnosis"
  "$root/build/bench/series/bench_series"
  "$root/build/bench/alarms/bench_alarms"
  "$root/build/bench/capture/bench_capture"
  "$root/build/bench/session/bench_tcp_source"
  "$root/build/bench/decodepath/bench_decodepath"
  "$root/build/bench/memory/bench_memory"
fi

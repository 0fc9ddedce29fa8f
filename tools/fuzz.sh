#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# each for the given seconds (default 60), then prints its executions and
# coverage. What a run finds is kept in the build tree's corpus and taken up
# by the next run; the seeds in fuzz/corpus stay as they are. A failing input
# is written beside the corpus as <target>-crash-*.
#
#   bash tools/fuzz.sh [seconds] [target]
# A target name runs that one alone, so several can run side by side.
# The build directory is build-fuzz, or $DTELEMETRY_FUZZ_BUILD.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
only=${2:-}
build=${DTELEMETRY_FUZZ_BUILD:-$root/build-fuzz}
"$root/tools/install-deps.sh" fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DDTELEMETRY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target fuzzers

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
summary=()
status=0
while read -r target seeds; do
  [ -n "$only" ] && [ "$target" != "$only" ] && continue
  corpus="$build/fuzz/corpus/$target"
  log="$build/fuzz/$target.log"
  mkdir -p "$corpus"
  echo "== $target, $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$target-" "$corpus" "$seeds" >"$log" 2>&1 </dev/null; then
    tail -n 40 "$log"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  summary+=("$target: ${runs:-?} executions, ${coverage:-no coverage line}, corpus $(ls "$corpus" | wc -l) inputs")
done <"$build/fuzz/fuzzers.txt"
printf '%s\n' "${summary[@]}"
exit $status

#!/usr/bin/env bash
# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer, then
# each libFuzzer target for 30 s. Fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# libstdc++'s checks catch an index past a std::array inside an object, where
# AddressSanitizer sees no bad address.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# Every test executable (tst_*), not the benchmarks: their smoke runs measure
# nothing under a sanitizer and take the longest. Some tests run one
# executable in several ways, so the targets come from the build, not CTest.
mapfile -t tests < <(ninja -C build-asan -t targets all | sed -n 's/^\(tst_[A-Za-z0-9]*\): phony$/\1/p')
[ ${#tests[@]} -gt 0 ] || { echo "no tests found in build-asan"; exit 1; }
cmake --build build-asan -j 2 --target "${tests[@]}"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -R '^tst_'

echo "== fuzzing, 30 s a target"
bash tools/install-deps.sh fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDTELEMETRY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j 2 --target fuzzers
ctest --test-dir build-fuzz --output-on-failure

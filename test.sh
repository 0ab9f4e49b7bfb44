#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a plain
# build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc)
run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 300
}

echo "== plain build =="
run_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build (ASan + UBSan) =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
run_build build/asan -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_BUILD_BENCH=OFF

echo "== fuzzing (clang libFuzzer with ASan + UBSan) =="
FUZZ_SECONDS=${ZT_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_FUZZ=ON \
  -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$JOBS" --target zt_fuzzers
fuzzers=(build/fuzz/tests/fuzz/fuzz_*)
pids=()
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  mkdir -p "build/fuzz/corpus/$name"
  ZT_FUZZ_SEED_DIR="build/fuzz/corpus/$name" "$f" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -print_final_stats=0 "build/fuzz/corpus/$name" \
    >"build/fuzz/$name.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $(basename "${fuzzers[$i]}") found a fault:"; tail -40 "build/fuzz/$(basename "${fuzzers[$i]}").log"
    failed=1
  else
    echo "fuzz: $(basename "${fuzzers[$i]}") ran ${FUZZ_SECONDS}s: $(grep -o 'Done [0-9]* runs' "build/fuzz/$(basename "${fuzzers[$i]}").log" | tail -1)"
  fi
done
[ "$failed" -eq 0 ]


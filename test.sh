#!/usr/bin/env bash
# Installs what is missing, checks that the generated resources build with
# CMake's default generator, builds everything (the client, the tools, the
# benchmarks and the tests) under AddressSanitizer + UndefinedBehaviorSanitizer
# and runs every test there, then builds the fuzz targets with clang and runs
# each for a while.
#
# One build runs the tests: a plain (optimised) build of the same tests would
# cost as much again and find little more, since the sanitizer build runs the
# same code with its checks. The benchmarks and the client are built here too,
# so they cannot rot.
#
# ZT_STRICT_WARNINGS=ON ./test.sh turns on the stricter warnings, each an
# error (off until the code is clean under them). CMAKE_CXX_COMPILER_LAUNCHER=ccache
# (and CMAKE_C_COMPILER_LAUNCHER) in the environment builds through ccache.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc)
STRICT=${ZT_STRICT_WARNINGS:-OFF}

echo "== generated resources with the default generator (Makefiles) =="
# Ninja makes the folders of a custom command's outputs by itself, Makefiles do
# not: build the resources alone this way (unoptimised, no debug information:
# only the generator is compiled) so a command that forgets to cannot come back.
cmake -S . -B build/make -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DCMAKE_C_FLAGS_DEBUG=-O0 -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF >/dev/null
if ! cmake --build build/make -j "$JOBS" --target zt_resources >build/make/build.log 2>&1; then
  tail -40 build/make/build.log
  exit 1
fi

echo "== build and tests (ASan + UBSan) =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_BUILD_BENCH=ON \
  -DZT_STRICT_WARNINGS="$STRICT" >/dev/null
cmake --build build/asan -j "$JOBS"
ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 300

echo "== fuzzing (clang libFuzzer with ASan + UBSan) =="
FUZZ_SECONDS=${ZT_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_FUZZ=ON \
  -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF -DZT_STRICT_WARNINGS="$STRICT" >/dev/null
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

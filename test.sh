#!/usr/bin/env bash
# Installs what is missing and runs two builds:
#
# 1. g++, optimised, warnings as errors: the libraries, the client, the tools,
#    the generated resources and the benchmarks, the way a developer builds
#    them. Every test file is
#    compiled too, so that a warning only g++ gives cannot land: the client's
#    whole-client tests (tests/app) into their program, which runs the client's
#    own cases and the main road (the optimised client from the first start to a
#    battle and back); the rest only checked (-fsyntax-only, ZT_TEST_CHECK_ONLY
#    in tests/CMakeLists.txt), a third of the cost of compiling them, since
#    they all run in the second build. Then the README's first command, ./run.sh,
#    headless on this build (scripts/configure-gcc.sh is the configuration of both):
#    it must compile nothing and reach the login scene.
# 1b. Every header on its own and the sources changed since a recorded commit, each
#    outside its unity batch (scripts/check-alone.sh): what a plain build compiles.
# 2. clang with AddressSanitizer + UndefinedBehaviorSanitizer and libFuzzer's
#    coverage: every test runs here, then each fuzz target runs for a while
#    (ZT_FUZZ_SECONDS, 60 by default) from the same objects.
#
# Two compilers, so that neither's warnings creep in. Both link with lld when it
# is installed (cmake/ZtLinker.cmake), with Ninja. Both are unity builds
# (cmake/ZtUnity.cmake): each target's sources compiled in batches of up to UNITY_BATCH
# files (a whole target today), the heavy headers parsed once per batch; about half the
# compile time of file by file.
# Warnings are errors in both (-DZT_WARNINGS_AS_ERRORS=ON; a player's build only shows
# them, cmake/ZtWarnings.cmake).
# scripts/check-builds.sh compiles every file on its own, in any build type, with g++
# or clang (the builds of a developer who leaves unity builds off); the whole of it
# takes too long to run here, so step 1b checks what changed.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc)
# The g++ build's configuration (shared with run.sh), the test shards, the unity
# batches and ccache.
source scripts/configure-gcc.sh

# What the run leaves in the work tree: nothing but ignored files (the build folder).
untracked_before=$(git ls-files --others --exclude-standard 2>/dev/null | sort || true)

# A unity batch that does not compile because two of its files define the same
# file-local name: say how to mend it.
unity_hint() {
  if grep -q "redefinition of\|conflicts with declaration\|is ambiguous" "$1"; then
    echo "(a unity batch: two of its files define the same file-local name; see cmake/ZtUnity.cmake)"
  fi
}

echo "== g++ build: libraries, client, tools, resources, benchmarks, every test file; the client's tests =="
zt_configure_gcc -DZT_WARNINGS_AS_ERRORS=ON
if ! cmake --build build/gcc -j "$JOBS" >build/gcc/build.log 2>&1; then
  grep -E -B2 -A12 "error|Error" build/gcc/build.log | head -80
  unity_hint build/gcc/build.log
  exit 1
fi
GTEST_FILTER='Client.*:Profiles/MainRoadTest.*' ctest --test-dir build/gcc --output-on-failure -j "$JOBS" --timeout 600 \
  -R '^app_tests'

echo "== the first command: ./run.sh, headless, on the g++ build =="
# The README's first command as a newcomer types it, on this clone, with a data folder
# of its own (a first start: the client downloads the databases) and a script that
# marks the login scene. It builds in build/gcc, which is built by now: its build step
# must compile nothing. Headless, the run steps a virtual clock, so every machine sees
# the same frames.
first=build/gcc/first-run
rm -rf "$first" && mkdir -p "$first"
printf 'wait 3\nmark login\n' >"$first/script.txt"
if ! env -u DISPLAY ./run.sh --frames 200 --seed 1 --data-dir "$first/data" --script "$first/script.txt" \
     --shots "$first/shots" >"$first/run.log" 2>&1; then
  echo "first command: ./run.sh failed ($first/run.log):"; tail -40 "$first/run.log"
  exit 1
fi
if ! grep -q '^ninja: no work to do' "$first/run.log"; then
  echo "first command: ./run.sh rebuilt what the g++ build had built ($first/run.log):"
  grep -E '^\[[0-9]+/[0-9]+\] ' "$first/run.log" | head -20
  exit 1
fi
# The login scene (its layer, LoginOrRegLayer) under the stand-in channel kit's login panel.
tree="$first/shots/001-login.json"
if ! grep -q '"class": "LoginOrRegLayer"' "$tree" 2>/dev/null || ! grep -q '"class": "KitLoginPanel"' "$tree"; then
  echo "first command: ./run.sh did not reach the login scene with the kit's panel; its mark shows the classes"
  grep -o '"class": "[^"]*"' "$tree" 2>/dev/null | sort | uniq -c | sort -rn | head -20 || echo "(no $tree)"
  tail -20 "$first/run.log"
  exit 1
fi
echo "first command: ./run.sh reached the login scene, compiling nothing"

echo "== a plain build: every header and the changed sources compile on their own =="
# The unity builds hide a header that needs another included before it, and a source
# that uses what only an earlier file of its batch brings; a plain build stops on
# them. clang, syntax only: every header, and the sources changed since the commit
# recorded in scripts/check-alone.base (scripts/check-alone.sh).
if ! JOBS=$JOBS scripts/check-alone.sh >build/check-alone.log 2>&1; then
  tail -60 build/check-alone.log
  exit 1
fi
tail -1 build/check-alone.log

echo "== clang build: tests under ASan + UBSan =="
# The tests' tools (the stand-in server, the asset generator) are the g++ build's.
# intercept_tls_get_addr=0: the runtime's record of dynamically loaded TLS (the
# GL driver's) goes stale under load and crashes LeakSanitizer's thread tracer.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
# -O1 with line tables only: the sanitizers' reports keep their file and line,
# the tests run about a third faster than at -O0 and the build links faster. The
# tests' own code is built at -O0 in either build (tests/CMakeLists.txt).
CC=clang CXX=clang++ cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_FUZZ=ON \
  -DZT_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DZT_TEST_SHARDS=$SHARDS -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=$UNITY_BATCH \
  -DZT_TOOLS_FROM="$PWD/build/gcc" -DZT_WARNINGS_AS_ERRORS=ON >/dev/null
if ! cmake --build build/ci -j "$JOBS" 2>&1 | tee build/ci/build.log; then
  unity_hint build/ci/build.log
  exit 1
fi
ctest --test-dir build/ci --output-on-failure -j "$JOBS" --timeout 600

echo "== fuzzing (libFuzzer, same build) =="
FUZZ_SECONDS=${ZT_FUZZ_SECONDS:-60}
fuzzers=(build/ci/tests/fuzz/fuzz_*)
pids=()
# libFuzzer writes what it finds (crash-*, leak-*, timeout-*, slow-unit-*) where its
# -artifact_prefix says, by default the folder it was started in: build/ci/artifacts/<name>/.
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  mkdir -p "build/ci/corpus/$name" "build/ci/artifacts/$name"
  ZT_FUZZ_SEED_DIR="build/ci/corpus/$name" "$f" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -print_final_stats=0 \
    -artifact_prefix="build/ci/artifacts/$name/" "build/ci/corpus/$name" >"build/ci/$name.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  name=$(basename "${fuzzers[$i]}")
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $name found a fault:"; tail -40 "build/ci/$name.log"
    failed=1
  else
    echo "fuzz: $name ran ${FUZZ_SECONDS}s: $(grep -o 'Done [0-9]* runs' "build/ci/$name.log" | tail -1)"
  fi
done

# Nothing a run writes lands in the work tree: every file it makes is under build/
# (or another ignored folder).
if untracked_after=$(git ls-files --others --exclude-standard 2>/dev/null | sort); then
  left=$(comm -13 <(echo "$untracked_before") <(echo "$untracked_after"))
  if [ -n "$left" ]; then
    echo "test.sh: the run wrote these files into the work tree (they belong under build/):"
    echo "$left"
    failed=1
  fi
fi
[ "$failed" -eq 0 ]

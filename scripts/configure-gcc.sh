# Sourced by test.sh and run.sh (from the project root): the g++ build's configuration,
# in one place, so that `./run.sh` builds in the very folder and with the very flags
# that test.sh's g++ build uses. A run after test.sh then compiles nothing, and CI has
# compiled, and run, exactly what a newcomer's first `./run.sh` runs.
#
#   zt_configure_gcc [cmake options...]     configures build/gcc
#
# test.sh adds -DZT_WARNINGS_AS_ERRORS=ON; run.sh adds nothing, so on a fresh folder a
# warning of whatever compiler is installed does not stop a player's first run, and on
# a folder that test.sh configured the cached ON stays (and nothing is rebuilt).

# Each test program runs as this many ctest tests, each a share of its cases in one
# process (tests/CMakeLists.txt): a process per case costs a sanitizer set-up, a GL
# context and a leak check each time, two to four times the work of the cases themselves.
# A failure names the case in the shard's output; `ctest -R Case.name` in a build
# configured without ZT_TEST_SHARDS runs one case alone.
SHARDS=4
# Unity batches (cmake/ZtUnity.cmake): up to this many files of a target compiled as
# one, a whole target today; about half the compile time of file by file.
UNITY_BATCH=64

# Builds go through ccache when it is installed (or through the launcher the caller
# set in CMAKE_CXX_COMPILER_LAUNCHER / CMAKE_C_COMPILER_LAUNCHER). The base folder is
# this clone, so the compilers see paths relative to it and a clean clone anywhere
# reuses the objects of an earlier build of the same sources (a developer's, an
# earlier run's); with NOHASHDIR the build folder's own path does not enter the
# cache key either (it only names the folder in the line tables).
# A unity batch's source includes its files by absolute path: its objects are reused
# only by a clone in the same folder.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
if [[ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" == *ccache* ]]; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi

# g++, optimised as a developer's build is (RelWithDebInfo's -O2 and NDEBUG), without
# debug information: nothing here is debugged, and it halves the time of linking.
# The libraries, the client, the tools, the generated resources and the benchmarks
# are built; of the tests, the client's whole-client tests (tests/app) into their
# program, the rest only checked (-fsyntax-only, ZT_TEST_CHECK_ONLY in
# tests/CMakeLists.txt), a third of the cost of compiling them, since they all run in
# test.sh's sanitizer build. run.sh builds only the targets a run needs.
zt_configure_gcc() {
  CC=gcc CXX=g++ cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
    -DZT_BUILD_TESTS=ON -DZT_TEST_FOLDERS= "-DZT_TEST_CHECK_ONLY=platform;engine;game;tools;window" \
    -DZT_TEST_SHARDS=$SHARDS -DZT_BUILD_BENCH=ON \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=$UNITY_BATCH "$@" >/dev/null
}

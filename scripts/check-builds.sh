#!/usr/bin/env bash
# Compiles every source and test file on its own with g++, front end only
# (-fsyntax-only: no code is made, nothing is linked), under the warnings of
# cmake/ZtWarnings.cmake as errors. test.sh's two builds are unity builds: a
# file that compiles only beside the others of its batch (a header it does not
# include itself) or a warning that a batch hides stops a developer's
# file-by-file build and is caught here instead. It takes about 20 minutes of
# two cores for the whole tree, too long for test.sh.
#
#   scripts/check-builds.sh [folder...]     e.g. tests/platform tests/engine (default: the whole tree)
#
# in build/syntax (ZT_CHECK_DIR=... for another), with JOBS (default nproc) files at a time.
#
# The flags are those of a developer's default build (RelWithDebInfo, so
# NDEBUG: an assertion's variables count as unused here), without debug
# information; each target's precompiled header is made as in a build. A second
# run checks only the files whose sources or headers changed.
#
# What the front end cannot see: warnings that g++ gives only while optimising
# (-Wmaybe-uninitialized, -Warray-bounds, -Wstringop-overflow, -Wnull-dereference
# and the like), and -Wreturn-type and -Wunused-function, which it gives while
# making code. test.sh's g++ build optimises the libraries, the client, the
# tools and the benchmarks as a developer's build does (the tests' own code is
# compiled at -O0 in every build), and clang reports the last two in its front end.
set -euo pipefail
cd "$(dirname "$0")/.."

DIR=${ZT_CHECK_DIR:-build/syntax}
# The compile commands of the files to check: "-c <absolute path>" of a folder given, or of any.
only=(-e "-c $PWD/")
if [ $# -gt 0 ]; then
  only=()
  for folder in "$@"; do only+=(-e "-c $PWD/${folder%/}/"); done
fi
JOBS=${JOBS:-$(nproc)}

CC=gcc CXX=g++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  -DZT_STRICT_WARNINGS=ON -DZT_BUILD_TESTS=ON -DZT_TEST_FOLDERS= -DZT_BUILD_BENCH=ON -DZT_FUZZ=OFF -DZT_SANITIZE=OFF \
  -DZT_TOOLS_FROM= -DCMAKE_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=${ZT_CHECK_NO_PCH:-OFF} >/dev/null

# The compile commands of the files (JSON's \\ and \" undone), without the
# precompiled headers' own.
sed -n 's/^  "command": "\(.*\)",\?$/\1/p' "$DIR/compile_commands.json" |
  sed -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e 's/\x01/\\/g' |
  grep -v 'cmake_pch\.hxx\.cxx$' | grep -F "${only[@]}" >"$DIR/check.commands" || true
files=$(wc -l <"$DIR/check.commands")
if [ "$files" -eq 0 ]; then
  echo "check-builds: no source file in $*"
  exit 1
fi

# The precompiled headers they use, made as the build makes them (they need no other target).
build=$(cd "$DIR" && pwd)
mapfile -t headers < <(grep -o ' -include [^ ]*/cmake_pch\.hxx ' "$DIR/check.commands" | sort -u |
                       sed -e 's/^ -include //' -e 's/ $/.gch/' -e "s|^$build/||")
: >"$DIR/check.log"
if [ ${#headers[@]} -gt 0 ] && ! ninja -C "$DIR" -j "$JOBS" "${headers[@]}" >>"$DIR/check.log" 2>&1; then
  cat "$DIR/check.log"
  exit 1
fi

# One check per file: its compile command with -fsyntax-only for "-o <object>
# -c", run by a Ninja file of its own (the build's targets would first link the
# tools and make the resources that the tests use).
{
  printf 'rule check\n  command = $cmd -MD -MT $out -MF $out.d -fsyntax-only $in && touch $out\n'
  printf '  depfile = $out.d\n  deps = gcc\n  description = g++ -fsyntax-only $in\n'
  sed -e 's/\$/$$/g' "$DIR/check.commands" |
    sed -n 's/^\(.*\) -o \([^ ]*\) -c \([^ ]*\)$/build \2.syntax: check \3\n  cmd = \1/p'
} >"$DIR/check.ninja"
if ! ninja -C "$DIR" -f check.ninja -k 0 -j "$JOBS" >>"$DIR/check.log" 2>&1; then
  grep -E -A8 "error:|^FAILED" "$DIR/check.log" | head -150
  echo "check-builds: $(grep -c '^FAILED' "$DIR/check.log") of $files files fail with g++ on their own (all: $DIR/check.log)"
  exit 1
fi
echo "check-builds: $files files compile on their own with g++, warnings as errors"

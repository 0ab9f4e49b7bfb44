#!/usr/bin/env bash
# Compiles every source and test file on its own, as a file-by-file build of one
# build type compiles it (with the optimiser, into objects that are thrown away;
# nothing is linked), under the warnings of cmake/ZtWarnings.cmake as errors.
# test.sh's two builds are unity builds of one build type each; this is the check of
# the others: a file that compiles only beside the others of its batch (a header it
# does not include itself), a warning that a batch hides, or one that the optimiser
# gives only at another level or only when it inlines a file's code on its own
# (-Wmaybe-uninitialized, -Wrestrict, -Warray-bounds, -Wstringop-overflow and the
# like) would stop a developer's -Werror build and is caught here instead.
#
#   scripts/check-builds.sh [--type TYPE] [--cxx COMPILER] [folder...]
#       TYPE: Debug, RelWithDebInfo (the default), Release or MinSizeRel (or BUILD_TYPE=...)
#       COMPILER: g++ (the default) or clang++ (or CXX=...)
#       folder: e.g. tests/platform engine/core (default: the whole tree)
#
# in build/check/<compiler>-<type> (ZT_CHECK_DIR=... for another), with JOBS (default
# nproc) files at a time. The whole tree in one build type takes about 7 minutes with
# four jobs, over an hour with three on a busy machine.
#
# The flags are those of the build type's plain build (each at its optimisation
# level, NDEBUG as it sets it, so an assertion's variables count as unused where it
# does), without debug information, which changes no warning; the tests' own code is
# at -O0 in every type (tests/CMakeLists.txt), as in a build. Each target's
# precompiled header is made as the build makes it. A second run compiles only the
# files whose sources or headers changed.
set -euo pipefail
cd "$(dirname "$0")/.."

TYPE=${BUILD_TYPE:-RelWithDebInfo}
COMPILER=${CXX:-g++}
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    --type) TYPE=$2; shift 2 ;;
    --cxx) COMPILER=$2; shift 2 ;;
    *) folders+=("$1"); shift ;;
  esac
done
case "$TYPE" in
  Debug) FLAGS="" ;;
  RelWithDebInfo) FLAGS="-O2 -DNDEBUG" ;;
  Release) FLAGS="-O3 -DNDEBUG" ;;
  MinSizeRel) FLAGS="-Os -DNDEBUG" ;;
  *) echo "check-builds: no build type $TYPE (Debug, RelWithDebInfo, Release, MinSizeRel)" >&2; exit 2 ;;
esac
case "$(basename "$COMPILER")" in
  g++*) C_COMPILER=${COMPILER/g++/gcc} ;;
  clang++*) C_COMPILER=${COMPILER/clang++/clang} ;;
  *) C_COMPILER=${CC:-cc} ;;
esac
NAME=$(basename "$COMPILER")
DIR=${ZT_CHECK_DIR:-build/check/$NAME-$TYPE}
JOBS=${JOBS:-$(nproc)}
# The compile commands of the files to check: "-c <absolute path>" of a folder given, or of any.
only=(-e "-c $PWD/")
if [ ${#folders[@]} -gt 0 ]; then
  only=()
  for folder in "${folders[@]}"; do only+=(-e "-c $PWD/${folder%/}/"); done
fi

TYPE_UPPER=$(echo "$TYPE" | tr '[:lower:]' '[:upper:]')
CC=$C_COMPILER CXX=$COMPILER cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" \
  "-DCMAKE_CXX_FLAGS_$TYPE_UPPER=$FLAGS" "-DCMAKE_C_FLAGS_$TYPE_UPPER=$FLAGS" \
  -DZT_STRICT_WARNINGS=ON -DZT_WARNINGS_AS_ERRORS=ON -DZT_BUILD_TESTS=ON -DZT_TEST_FOLDERS= -DZT_TEST_CHECK_ONLY= \
  -DZT_BUILD_BENCH=ON -DZT_FUZZ=OFF -DZT_SANITIZE=OFF -DZT_TOOLS_FROM= -DCMAKE_UNITY_BUILD=OFF \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=${ZT_CHECK_NO_PCH:-OFF} >/dev/null

# The compile commands of the files (JSON's \\ and \" undone), without the
# precompiled headers' own.
sed -n 's/^  "command": "\(.*\)",\?$/\1/p' "$DIR/compile_commands.json" |
  sed -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e 's/\x01/\\/g' |
  grep -v 'cmake_pch\.hxx\.cxx$' | grep -F "${only[@]}" >"$DIR/check.commands" || true
files=$(wc -l <"$DIR/check.commands")
if [ "$files" -eq 0 ]; then
  echo "check-builds: no source file in ${folders[*]}"
  exit 1
fi

# The precompiled headers they use (g++'s .gch, clang's .pch), made as the build
# makes them (they need no other target).
build=$(cd "$DIR" && pwd)
mapfile -t used < <(grep -o '[^ ]*/cmake_pch\.hxx' "$DIR/check.commands" | sort -u | sed "s|^$build/||")
headers=()
if [ ${#used[@]} -gt 0 ]; then
  mapfile -t headers < <(ninja -C "$DIR" -t targets all | sed -n 's/^\([^:]*cmake_pch\.hxx\.[gp]ch\): .*/\1/p' |
                         grep -F "${used[@]/#/-e}" || true)
fi
: >"$DIR/check.log"
if [ ${#headers[@]} -gt 0 ] && ! ninja -C "$DIR" -j "$JOBS" "${headers[@]}" >>"$DIR/check.log" 2>&1; then
  cat "$DIR/check.log"
  exit 1
fi

# One check per file: its compile command, its object written to /dev/null, run by a
# Ninja file of its own (the build's targets would first link the tools and make the
# resources that the tests use); a stamp marks a file done.
{
  printf 'rule check\n  command = $cmd -MD -MT $out -MF $out.d -o /dev/null -c $in && touch $out\n'
  printf '  depfile = $out.d\n  deps = gcc\n  description = %s %s $in\n' "$NAME" "$TYPE"
  sed -e 's/\$/$$/g' "$DIR/check.commands" |
    sed -n 's/^\(.*\) -o \([^ ]*\) -c \([^ ]*\)$/build \2.check: check \3\n  cmd = \1/p'
} >"$DIR/check.ninja"
if ! ninja -C "$DIR" -f check.ninja -k 0 -j "$JOBS" >>"$DIR/check.log" 2>&1; then
  grep -E -A8 "error:|^FAILED" "$DIR/check.log" | head -150
  echo "check-builds: $(grep -c '^FAILED' "$DIR/check.log") of $files files fail with $NAME $TYPE on their own (all: $DIR/check.log)"
  exit 1
fi
echo "check-builds: $files files compile on their own with $NAME $TYPE, warnings as errors"

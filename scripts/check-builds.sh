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
#   scripts/check-builds.sh [--type TYPE] [--cxx COMPILER] [--syntax-only] [--headers]
#                           [--since REV] [folder...]
#       TYPE: Debug, RelWithDebInfo (the default), Release or MinSizeRel (or BUILD_TYPE=...)
#       COMPILER: g++ (the default) or clang++ (or CXX=...)
#       --syntax-only: each file is parsed and checked, no code is made: whether it
#           compiles on its own and the front end's warnings, at a third of the cost
#           (the optimiser's warnings are not seen)
#       --headers: every header of the folders too, each in a file that includes it
#           alone, with the flags of the sources beside it (or in the nearest folder
#           above that has some): a header that needs another one included before it
#       --since REV: of the sources, only those changed since REV (committed or not,
#           new files too) and those that include a header changed since then; of
#           the headers, those changed and those that include one of them, at any
#           depth
#       folder: e.g. tests/platform engine/core (default: the whole tree)
#
# in build/check/<compiler>-<type> (ZT_CHECK_DIR=... for another), with JOBS (default
# nproc) files at a time. The whole tree in one build type takes about 7 minutes with
# four jobs, over an hour with three on a busy machine. scripts/check-alone.sh is the
# check test.sh runs: clang, syntax only, headers, sources since a recorded commit.
#
# The flags are those of the build type's plain build (each at its optimisation
# level, NDEBUG as it sets it, so an assertion's variables count as unused where it
# does), without debug information, which changes no warning; the tests' own code is
# at -O0 in every type (tests/CMakeLists.txt), as in a build. Each target's
# precompiled header is made as the build makes it (a plain build includes it
# first too, so the outside headers it holds count as included). A second run
# compiles only the files whose sources or headers changed.
set -euo pipefail
cd "$(dirname "$0")/.."

TYPE=${BUILD_TYPE:-RelWithDebInfo}
COMPILER=${CXX:-g++}
SYNTAX_ONLY=0
HEADERS=0
SINCE=
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    --type) TYPE=$2; shift 2 ;;
    --cxx) COMPILER=$2; shift 2 ;;
    --syntax-only) SYNTAX_ONLY=1; shift ;;
    --headers) HEADERS=1; shift ;;
    --since) SINCE=$2; shift 2 ;;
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
  grep -v 'cmake_pch\.hxx\.cxx$' | grep -F "${only[@]}" >"$DIR/all.commands" || true
if [ ! -s "$DIR/all.commands" ]; then
  echo "check-builds: no source file in ${folders[*]}"
  exit 1
fi

# What changed since REV: the files of its diff with the work tree, and new files.
changed_since() {
  { git diff --name-only "$1" -- && git ls-files --others --exclude-standard; } | sort -u
}

# The sources to check, as "OUT<tab>IN<tab>COMMAND" (the command without -o and -c).
sed -n 's/^\(.*\) -o \([^ ]*\) -c \([^ ]*\)$/\2.check\t\3\t\1/p' "$DIR/all.commands" >"$DIR/all.edges"
if [ -n "$SINCE" ]; then
  if ! git rev-parse -q --verify "$SINCE^{commit}" >/dev/null; then
    echo "check-builds: no commit $SINCE" >&2
    exit 2
  fi
  changed_since "$SINCE" >"$DIR/changed.files"
  # The sources changed, and those that include a changed header.
  grep '\.h$' "$DIR/changed.files" | sed 's/.*/#include "&"/' >"$DIR/changed.includes" || true
  {
    sed "s|^|$PWD/|" "$DIR/changed.files"
    if [ -s "$DIR/changed.includes" ]; then
      cut -f2 "$DIR/all.edges" | xargs -r grep -l -F -f "$DIR/changed.includes" || true
    fi
  } | sort -u >"$DIR/since.sources"
  awk -F'\t' 'NR == FNR { keep[$0] = 1; next } keep[$2]' "$DIR/since.sources" "$DIR/all.edges" >"$DIR/check.edges"
else
  cp "$DIR/all.edges" "$DIR/check.edges"
fi
sources=$(wc -l <"$DIR/check.edges")

# Each header in a file of its own that includes only it, compiled with the command
# of a source in its folder or the nearest one above (a header inside tests/ so
# gets the tests' flags and precompiled header).
headers_checked=0
if [ "$HEADERS" -eq 1 ]; then
  # A folder's own sources first; a folder with none of its own takes those of a
  # folder inside it (bench/game/ holds a header, its sources are in folders below).
  declare -A folder_command=()
  while IFS=$'\t' read -r _ source command; do
    folder=$(dirname "${source#"$PWD"/}")
    [ -n "${folder_command[$folder]:-}" ] || folder_command[$folder]=$command
  done <"$DIR/all.edges"
  while IFS=$'\t' read -r _ source command; do
    folder=$(dirname "${source#"$PWD"/}")
    while [ "$folder" != . ]; do
      folder=$(dirname "$folder")
      [ -n "${folder_command[$folder]:-}" ] || folder_command[$folder]=$command
    done
  done <"$DIR/all.edges"
  scope=(.)
  [ ${#folders[@]} -gt 0 ] && scope=("${folders[@]}")
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list_headers() { { git ls-files -- "${scope[@]/%//*.h}" && git ls-files --others --exclude-standard -- "${scope[@]/%//*.h}"; } | sort -u; }
  else
    list_headers() { find "${scope[@]}" -name '*.h' -not -path './build/*' -not -path 'build/*' | sed 's|^\./||' | sort; }
  fi
  list_headers >"$DIR/all.headers"
  if [ -n "$SINCE" ]; then
    # Only the headers whose own text or whose includes (of ours, to any depth)
    # changed since REV: the others compiled on their own there as they do now.
    grep '\.h$' "$DIR/changed.files" >"$DIR/affected.headers" || true
    while [ -s "$DIR/affected.headers" ]; do
      sed 's/.*/#include "&"/' "$DIR/affected.headers" >"$DIR/affected.includes"
      { cat "$DIR/affected.headers"; xargs -r grep -l -F -f "$DIR/affected.includes" <"$DIR/all.headers" || true; } |
        sort -u >"$DIR/affected.next"
      if cmp -s "$DIR/affected.next" "$DIR/affected.headers"; then break; fi
      mv "$DIR/affected.next" "$DIR/affected.headers"
    done
    sort -u "$DIR/affected.headers" | comm -12 - "$DIR/all.headers" >"$DIR/some.headers"
    mv "$DIR/some.headers" "$DIR/all.headers"
  fi
  mkdir -p "$DIR/alone"
  units=$(cd "$DIR/alone" && pwd)
  while read -r header; do
    # The include check's sample tree is no code of the build.
    case "$header" in tests/layers/fixture/*) continue ;; esac
    [ -f "$header" ] || continue
    folder=$(dirname "$header")
    while [ -z "${folder_command[$folder]:-}" ] && [ "$folder" != . ]; do folder=$(dirname "$folder"); done
    command=${folder_command[$folder]:-}
    if [ -z "$command" ]; then
      echo "check-builds: no source near $header gives its flags" >&2
      exit 1
    fi
    unit="$units/$header.cpp"
    mkdir -p "${unit%/*}"
    text="#include \"$header\""
    # Written only when it changes, so that a second run checks nothing new.
    grep -qxF "$text" "$unit" 2>/dev/null || printf '%s\n' "$text" >"$unit"
    printf 'alone/%s.check\t%s\t%s\n' "$header" "$unit" "$command"
  done <"$DIR/all.headers" >>"$DIR/check.edges"
  headers_checked=$(($(wc -l <"$DIR/check.edges") - sources))
fi
files=$(wc -l <"$DIR/check.edges")
what="$sources source files"
[ "$HEADERS" -eq 1 ] && what="$what and $headers_checked headers"
[ -n "$SINCE" ] && what="$what (changed since ${SINCE:0:12}, and their includers)"
if [ "$files" -eq 0 ]; then
  echo "check-builds: nothing to check: $what"
  exit 0
fi

# The precompiled headers they use (g++'s .gch, clang's .pch), made as the build
# makes them (they need no other target).
build=$(cd "$DIR" && pwd)
mapfile -t used < <(grep -o '[^ ]*/cmake_pch\.hxx' "$DIR/check.edges" | sort -u | sed "s|^$build/||")
pch=()
if [ ${#used[@]} -gt 0 ]; then
  mapfile -t pch < <(ninja -C "$DIR" -t targets all | sed -n 's/^\([^:]*cmake_pch\.hxx\.[gp]ch\): .*/\1/p' |
                     grep -F "${used[@]/#/-e}" || true)
fi
: >"$DIR/check.log"
if [ ${#pch[@]} -gt 0 ] && ! ninja -C "$DIR" -j "$JOBS" "${pch[@]}" >>"$DIR/check.log" 2>&1; then
  cat "$DIR/check.log"
  exit 1
fi

# One check per file: its compile command, its object written to /dev/null (or no
# object at all, syntax only), run by a Ninja file of its own (the build's targets
# would first link the tools and make the resources that the tests use); a stamp
# marks a file done.
if [ "$SYNTAX_ONLY" -eq 1 ]; then
  run='$cmd -fsyntax-only -MD -MT $out -MF $out.d $in && touch $out'
  kind="$NAME syntax"
else
  run='$cmd -MD -MT $out -MF $out.d -o /dev/null -c $in && touch $out'
  kind="$NAME $TYPE"
fi
{
  printf 'rule check\n  command = %s\n' "$run"
  printf '  depfile = $out.d\n  deps = gcc\n  description = %s $in\n' "$kind"
  sed -e 's/\$/$$/g' "$DIR/check.edges" | awk -F'\t' '{ printf "build %s: check %s\n  cmd = %s\n", $1, $2, $3 }'
} >"$DIR/check.ninja"
if ! ninja -C "$DIR" -f check.ninja -k 0 -j "$JOBS" >>"$DIR/check.log" 2>&1; then
  grep -E -A8 "error:|^FAILED" "$DIR/check.log" | head -150
  echo "check-builds: $(grep -c '^FAILED' "$DIR/check.log") of $files files fail with $kind on their own (all: $DIR/check.log)"
  exit 1
fi
echo "check-builds: $what compile on their own with $kind, warnings as errors"

#!/usr/bin/env bash
# Whether a plain build builds: a build without unity batches compiles each
# source file on its own, and a header that does not stand alone, or a source
# that uses what only an earlier file of its batch includes or defines, stops it,
# although test.sh's unity builds compile. This checks, with clang and syntax only
# (scripts/check-builds.sh --syntax-only --headers), warnings as errors, each file
# alone:
#
#   - the headers changed since the commit in scripts/check-alone.base (committed
#     or not, new ones too), and every header that includes one of them, at any
#     depth, each in a file that includes it alone;
#   - the source files changed since then, and those that include a changed header;
#   - with --all, every header and every source file, whatever changed.
#
# What did not change since the recorded commit compiled on its own there. A source
# file is checked again when it or a header it includes itself changes, not for a
# change deeper down (one that drops an include the source took from the chain):
# --all finds those. All of it takes about 6 minutes of two cores (the headers 1.5
# of them).
#
#   scripts/check-alone.sh [--all] [--record]
#       --all     every file, whatever changed
#       --record  once every file passed (with --all), write HEAD's commit into
#                 scripts/check-alone.base, to be committed with the work
#
# Without git history (or with a recorded commit it lacks) every file is checked.
# In build/check/alone (ZT_CHECK_DIR=...), JOBS (default nproc) files at a time; a
# second run checks only what changed since the first.
set -euo pipefail
cd "$(dirname "$0")/.."

ALL=0
RECORD=0
while [ $# -gt 0 ]; do
  case "$1" in
    --all) ALL=1; shift ;;
    --record) RECORD=1; shift ;;
    *) echo "check-alone: usage: scripts/check-alone.sh [--all] [--record]" >&2; exit 2 ;;
  esac
done
if [ "$RECORD" -eq 1 ] && [ "$ALL" -eq 0 ]; then
  echo "check-alone: --record needs --all: the recorded commit says that every file compiled on its own" >&2
  exit 2
fi
if [ "$RECORD" -eq 1 ] && [ -n "$(git status --porcelain)" ]; then
  echo "check-alone: --record checks the commit it records: commit or stash the changes first" >&2
  exit 2
fi

BASE_FILE=scripts/check-alone.base
since=()
if [ "$ALL" -eq 0 ]; then
  base=$(sed -n '1s/^\([0-9a-f]\{40\}\).*/\1/p' "$BASE_FILE" 2>/dev/null || true)
  if [ -n "$base" ] && git merge-base --is-ancestor "$base" HEAD 2>/dev/null; then
    since=(--since "$base")
  else
    echo "check-alone: the recorded commit is not in this history; every source file is checked"
  fi
fi

export ZT_CHECK_DIR=${ZT_CHECK_DIR:-build/check/alone}
scripts/check-builds.sh --cxx clang++ --type Debug --syntax-only --headers "${since[@]}"

if [ "$RECORD" -eq 1 ]; then
  git rev-parse HEAD >"$BASE_FILE"
  echo "check-alone: $BASE_FILE now holds $(cut -c1-12 "$BASE_FILE"); commit it"
fi

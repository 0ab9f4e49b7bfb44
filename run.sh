#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client. With a display it
# opens a window; without one it runs headless on a virtual clock and writes
# a screenshot of the last frame. Arguments are passed to the client
# (see `build/run/app/kwomb --help`).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  exec build/run/app/kwomb "$@"
else
  echo "run.sh: no DISPLAY; running headless (use xvfb-run ./run.sh for a window under a virtual screen)"
  exec build/run/app/kwomb --headless "$@"
fi

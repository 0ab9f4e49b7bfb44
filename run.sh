#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in server and the client.
# With a display it opens a window; without one it runs headless on a virtual
# clock and writes a screenshot of the last frame. Arguments are passed to the client
# (see `build/gcc/app/kwomb --help`).
#
# The build is test.sh's g++ build (build/gcc, scripts/configure-gcc.sh), of the
# targets a run needs only: the client, the stand-in server, and the generated
# resources that the client reads and the server serves (the client's target makes
# them first). After test.sh it compiles nothing; test.sh runs this script so.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
source scripts/configure-gcc.sh
zt_configure_gcc
cmake --build build/gcc -j "$(nproc)" --target kwomb kwomb-devserver zt_resources

# The stand-in server (game, content and account hosts) on 127.0.0.1 with a
# free port; the client finds it in ZT_DEVSERVER_ADDRESS. It stops with this script.
server_log=build/gcc/devserver.log
build/gcc/kwomb-devserver --port 0 --root resources/devserver \
  --content resources/devserver/content --content build/gcc/resources/content \
  --exit-with-parent >"$server_log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
address=""
for _ in $(seq 200); do
  address="$(sed -n 's/^listening on //p' "$server_log" | head -n 1)"
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$address" ]; then
  echo "run.sh: the stand-in server did not start:" >&2
  cat "$server_log" >&2
  exit 1
fi
export ZT_DEVSERVER_ADDRESS="$address"
echo "run.sh: stand-in server on $address (requests in $server_log)"

status=0
if [ -n "${DISPLAY:-}" ]; then
  build/gcc/app/kwomb --server "http://$address" "$@" || status=$?
else
  echo "run.sh: no DISPLAY; running headless (use xvfb-run ./run.sh for a window under a virtual screen)"
  build/gcc/app/kwomb --server "http://$address" --headless "$@" || status=$?
fi
exit "$status"

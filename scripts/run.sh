#!/usr/bin/env bash
# Builds Kelvane and runs it against the sample web, served from this machine.
# Installs what is missing first. Extra arguments go to kelvane (they come after the
# start page and seed picture set here, so they may override them).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kelvane

web=samples/web
log=$(mktemp -t kelvane-web.XXXXXX)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# Port 0: the system picks a free port, and the server says which.
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$web" >"$log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "run.sh: the web server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run.sh: the web server did not say its port" >&2
  exit 1
fi

base="http://127.0.0.1:$port"
seed=$(cd "$web" && ls images/shared/*.jpg | head -n 1)
echo "Serving $web at $base/" >&2
status=0
build/release/shell/kelvane --start-page "$base/index.html" --seed-image "$base/$seed" "$@" || status=$?
exit "$status"

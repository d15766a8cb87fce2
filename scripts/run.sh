#!/usr/bin/env bash
# Builds Kelvane and runs it against a sample web served from this machine:
#   scripts/run.sh [KELVANE OPTIONS]           the classic sample web (samples/web/, plain HTTP)
#   scripts/run.sh --modern [KELVANE OPTIONS]  the modern sample site (samples/modern_web_site.py:
#                                              an http front redirecting to https, PNG and WebP)
#                                              in the modern web mode
# Installs what is missing first. Extra arguments go to kelvane (they come after the
# options set here, so they may override them).
set -euo pipefail
cd "$(dirname "$0")/.."

modern=0
if [ "${1:-}" = "--modern" ]; then
  modern=1
  shift
fi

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
if [ "$modern" = 1 ]; then
  /usr/bin/python3 -u samples/modern_web_site.py >"$log" 2>&1 &
else
  /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$web" >"$log" 2>&1 &
fi
server_pid=$!
ready=""
for _ in $(seq 1 100); do
  if [ "$modern" = 1 ]; then
    ready=$(grep -x ready "$log" || true)
  else
    ready=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
  fi
  [ -n "$ready" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "run.sh: the web server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "run.sh: the web server did not say its port" >&2
  exit 1
fi

status=0
if [ "$modern" = 1 ]; then
  field() { sed -n "s/^$1\t//p" "$log" | head -n 1; }
  front=$(field http)
  site=$(field https)
  echo "Serving the modern sample site at $front (redirecting to $site)" >&2
  # The site's certificate authority is made afresh for this run; the short interval keeps the
  # one loopback host from waiting a second between requests.
  SSL_CERT_FILE=$(field ca-file) build/release/shell/kelvane --modern-web --host-interval-ms 50 \
    --start-page "$front" --seed-image "${site}pictures/sky" "$@" || status=$?
  exit "$status"
fi

port=$ready
base="http://127.0.0.1:$port"
seed=$(cd "$web" && ls images/shared/*.jpg | head -n 1)
echo "Serving $web at $base/" >&2
build/release/shell/kelvane --start-page "$base/index.html" --seed-image "$base/$seed" "$@" || status=$?
exit "$status"

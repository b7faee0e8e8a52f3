#!/bin/bash
# The request page's load figures: the player (BUILD/app/vyrplayer, BUILD
# defaults to build) serves the page with --requests on a free port, with
# settings, data and a one-song library of its own, as the browser test runs
# it; page_load.mjs then loads the page in headless chromium on a phone-sized
# screen over a throttled connection and prints the figures beside the targets.
# Needs chromium, node and playwright-core (scripts/install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
player=$build/app/vyrplayer
[ -x "$player" ] || { echo "no player at $player: build it first" >&2; exit 1; }
[ -d "$root/tests/app/requests/browser/node_modules/playwright-core" ] ||
  { echo "playwright-core is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

dir=$(mktemp -d -t vyr-page-load.XXXXXX)
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
mkdir -m 700 "$dir/run" "$dir/config" "$dir/data"
port=$(node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})")
XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run QT_QPA_PLATFORM=offscreen \
  "$player" --requests "$port" >"$dir/player.txt" 2>&1 &
pid=$!
for _ in $(seq 600); do  # up to 60 s on a busy machine
  grep -q "PIN:" "$dir/player.txt" && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/player.txt" >&2; exit 1; }
  sleep 0.1
done
grep -q "PIN:" "$dir/player.txt" || { echo "the page was never served:" >&2; cat "$dir/player.txt" >&2; exit 1; }
node "$here/page_load.mjs" "http://127.0.0.1:$port/"

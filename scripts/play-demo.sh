#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player on the demo karaoke song.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target vyrplayer vyrinfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play-demo.sh: built, but there is no desktop session to show the player in (DISPLAY is not set)." >&2
  echo "In a desktop session, run: build/app/vyrplayer examples/demo.kar" >&2
  exit 1
fi
exec build/app/vyrplayer "$PWD/examples/demo.kar"

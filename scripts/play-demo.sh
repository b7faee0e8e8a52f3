#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player on the demo karaoke song.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target vyrplayer vyrinfo
exec build/app/vyrplayer "$PWD/examples/demo.kar"

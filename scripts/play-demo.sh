#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo karaoke song: in the
# player's windows in a desktop session. Without one, in the terminal when an
# audio output works; else rendered to build/demo.wav, its lyrics printed with
# their times.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target vyrplayer vyrinfo vyrplay
demo="$PWD/examples/demo.kar"
vyrplay=build/tools/vyrplay/vyrplay
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/vyrplayer "$demo"
fi

echo "play-demo.sh: there is no desktop session (DISPLAY is not set), so the demo plays in the terminal."
# The synthesizer plug-in starts only when FluidSynth opens an audio output.
if [ "$("$vyrplay" --output 2>/dev/null)" = "(Using QUICKTIME Music)" ]; then
  echo "Keys: Space pause/continue, Left/Right seek 5 s, q quit."
  exec "$vyrplay" "$demo"
fi

echo "play-demo.sh: no audio output works here (no sound server or sound card that FluidSynth can open),"
echo "so the demo is rendered to a sound file instead."
"$vyrplay" --render build/demo.wav "$demo"
echo
echo "The lyrics, with the time each line is sung:"
"$vyrplay" --lyrics "$demo"
echo
echo "To listen: play build/demo.wav on a machine with sound (aplay build/demo.wav, or any audio"
echo "player), or copy it there first, for instance: scp $(hostname):$PWD/build/demo.wav ."

#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the fuzzer need, in one
# command: installing jackd2 after librtmidi-dev in a second command removes it.
# When every package is installed already it does nothing, so a second run
# starts at once and works offline.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config qt6-base-dev libfluidsynth-dev timgm6mb-soundfont
  librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev libgtest-dev xvfb xauth libx11-dev openbox
  libsndfile1-dev libuchardet-dev libsqlite3-dev clang libclang-rt-14-dev fluidsynth fluid-soundfont-gm timidity libebur128-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libaubio-dev
  python3-mido valgrind qt6-httpserver-dev libqrencode-dev chromium nodejs
)
# Debian's npm, unless an npm is there already (a nodejs of another origin brings its own, and conflicts with it).
command -v npm >/dev/null || packages+=(npm)
# The request page's browser test drives chromium with playwright-core, kept beside the test.
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/app/requests/browser"
install_npm() {
  [ -d "$npm_dir/node_modules/playwright-core" ] && return 0
  # Offline, the browser test is skipped (it says why) rather than the set-up failing.
  npm install --prefix "$npm_dir" --no-audit --no-fund -q playwright-core@1.40.1 ||
    echo "install-deps: playwright-core could not be installed; the request page's browser test will be skipped" >&2
}
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && { install_npm; exit 0; }

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
# All of them, not only the missing ones, so that apt never removes one to fit another.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${packages[@]}"
install_npm

#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the fuzzer need, in one
# command: installing jackd2 after librtmidi-dev in a second command removes it.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
  cmake ninja-build g++ pkg-config qt6-base-dev libfluidsynth-dev timgm6mb-soundfont \
  librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev libgtest-dev xvfb xauth libx11-dev openbox \
  clang libclang-rt-14-dev

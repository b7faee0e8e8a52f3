#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite, in this order:
#   1. the song loader under libFuzzer for a minute;
#   2. everything under AddressSanitizer and UndefinedBehaviorSanitizer (the JACK
#      tests left out: the normal build runs them);
#   3. the engine and the karaoke engine under ThreadSanitizer (Qt is not
#      instrumented, so the shell is left out there);
#   4. the normal build with every test (Qt offscreen, FluidSynth, JACK dummy
#      server, the installed program under Xvfb), whose summary ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

stage() { printf '\n=== %s ===\n' "$*"; }

# A JACK server that was killed (a session ended, a test timed out) leaves its
# entry in JACK's machine-wide table of eight servers, and enough of them keep
# every test server from starting; a client killed while opening JACK's
# metadata database leaves it half made, and every later client crashes on it.
# With no server running, the table, the database and the files around them
# are leftovers.
jack_server_running() {
  local comm name
  for comm in /proc/[0-9]*/comm; do
    { read -r name <"$comm"; } 2>/dev/null || continue
    [[ "$name" == jackd || "$name" == jackdbus ]] && return 0
  done
  return 1
}
if ! jack_server_running; then rm -rf /dev/shm/jack-* /dev/shm/jack_* 2>/dev/null || true; fi

stage "fuzz the song loader"
bash fuzz/run.sh 60

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE="address;undefined" \
  -DVYR_BUILD_BENCH=OFF -DVYR_WITH_JACK_TESTS=OFF
cmake --build build-asan -j "$jobs"
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --test-dir build-asan --output-on-failure -j "$jobs"

stage "ThreadSanitizer"
tsan_suites="msgbox_tests engine_clock_tests engine_reader_tests engine_tests engine_playback_tests
  engine_stress_tests engine_realtime_tests karaoke_engine_tests"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_SANITIZE=thread \
  -DVYR_WITH_QT=OFF -DVYR_BUILD_BENCH=OFF -DVYR_WITH_JACK_TESTS=OFF
# shellcheck disable=SC2086
cmake --build build-tsan -j "$jobs" --target $tsan_suites
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L "^($(echo $tsan_suites | tr ' ' '|'))\$"

stage "build and test"
cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

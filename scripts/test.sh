#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite:
#   1. the normal build with every test (Qt offscreen, FluidSynth, JACK dummy server);
#   2. the non-GUI code again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the engine under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

stage() { printf '\n=== %s ===\n' "$*"; }

stage "build and test"
cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE="address;undefined" \
  -DVYR_WITH_QT=OFF -DVYR_BUILD_BENCH=OFF -DVYR_WITH_JACK_TESTS=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

stage "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_SANITIZE=thread \
  -DVYR_WITH_QT=OFF -DVYR_BUILD_BENCH=OFF -DVYR_WITH_JACK_TESTS=OFF
cmake --build build-tsan -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -j "$jobs"

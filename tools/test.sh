#!/usr/bin/env bash
# Installs what is missing, builds Longshot with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit tests and the
# scenario scripts that drive the real game headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# LONGSHOT_JOBS caps the parallel build and test jobs on a shared machine.
jobs="${LONGSHOT_JOBS:-$(nproc)}"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGSHOT_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

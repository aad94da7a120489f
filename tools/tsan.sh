#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in build-tsan/ (-DLONGSHOT_TSAN=ON, a
# build of its own: it cannot share one with AddressSanitizer) and runs the
# tests of the code that uses threads: the ad network and the reward event,
# audio, the main-thread queue and the engine core, the navigation build.
# Extra arguments go to every test program (e.g. --gtest_filter=Ad*).
set -euo pipefail
cd "$(dirname "$0")/.."
suites=(tests_ads tests_audio tests_flow tests_core tests_core_util tests_nav)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGSHOT_TSAN=ON -DLONGSHOT_BENCH=OFF >/dev/null
cmake --build build-tsan -j"${JOBS:-$(nproc)}" --target "${suites[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
for suite in "${suites[@]}"; do
  echo "== $suite"
  "build-tsan/tests/$suite" --gtest_brief=1 "$@"
done

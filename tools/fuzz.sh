#!/usr/bin/env bash
# Fuzzes the game's content loader and console in the sanitizer build
# (build-asan/, as tools/test.sh makes it): broken and hostile scene and
# prefab files, and random console commands, through the real loader and
# console. A crash, sanitizer report or hang is caught, made smaller and
# saved in tests/fuzz_cases/, which the test run replays every time.
#
#   bash tools/fuzz.sh [--runs N] [--seed S] [--jobs J] [--only content|console]
#
# Prints how many inputs loaded, how many were refused with an error naming
# file, node and field, and how many named less. Exit code 1 when anything
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(( $(nproc) > 6 ? 6 : $(nproc) ))"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLONGSHOT_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs" --target longshot_fuzz
# Leaks are left to the replay test (it runs each saved case to the end);
# here a child process is ended on purpose after each case.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
has_jobs=0
for a in "$@"; do [[ "$a" == --jobs ]] && has_jobs=1; done
if [[ $has_jobs == 0 ]]; then set -- --jobs "$jobs" "$@"; fi
exec build-asan/longshot_fuzz "$@"

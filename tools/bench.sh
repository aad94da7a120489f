#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all in one go: the core
# frame, engine queries next to the raw physics and navigation calls (with
# their ratios), the mission frame and physics step, the navmesh build, the
# rendered frame's CPU side and the headless run's peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_TESTS=OFF >/dev/null
cmake --build build-bench -j"${LONGSHOT_JOBS:-$(nproc)}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for b in build-bench/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b" "$@"
done

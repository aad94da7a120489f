#!/usr/bin/env bash
# Installs what is missing, builds Longshot and runs it: in a window when a
# display exists, otherwise the headless demo. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_TESTS=OFF -DLONGSHOT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target longshot
exec ./build/longshot "$@"

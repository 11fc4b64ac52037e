#!/usr/bin/env bash
# Builds kvbasic and the plugin when needed and runs an example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target kvbasic kvmath >/dev/null
exec build/kvbasic "${1:-examples/tour.bas}"

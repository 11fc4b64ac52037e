#!/usr/bin/env bash
# Regenerates docs/reference.md from docs/reference/*.txt through kvbasic
# (which compiles the entries in). usage: tools/reference.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target kvbasic >/dev/null
"$build/kvbasic" --reference >docs/reference.md
echo "docs/reference.md: $(grep -c '^`' docs/reference.md) declarations"

#!/usr/bin/env bash
# Sets up, builds and runs Strumvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF -DSV_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cd build/release && exec ./shell/strumvane "$@"

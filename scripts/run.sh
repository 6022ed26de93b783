#!/usr/bin/env bash
# Sets up, builds and runs Strumvane. On the display of DISPLAY when one is set; otherwise it
# says so and runs the program on a virtual X server (Xvfb) with the console, so command lines
# typed here ("Library", "Exit") drive it. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF -DSV_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
program="$PWD/build/release/shell/strumvane"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# The first display number from 90 up that no server holds.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
echo "run: DISPLAY is not set; starting a virtual X server on :$number (screenshots: xwd -root -display :$number)"
echo "run: type command lines here (for example Library, Marqo2d, Exit)"
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
export DISPLAY=":$number"
status=0
"$program" --console "$@" || status=$?
exit "$status"

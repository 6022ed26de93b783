#!/usr/bin/env bash
# Makes the end-to-end test's fixtures in this folder: backing.mp3 (8 s of a 440 Hz tone, by
# ffmpeg), then e2e.gp5, e2e.svd and e2e.uuid with make_e2e_fixture (MakeE2eFixture.cpp says
# what they hold). Usage: make_e2e_fixture.sh [BUILD_DIR] (default build/test, configured
# already). Commit the files it writes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/test}
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=8" -ar 44100 -ac 2 -b:a 48k "$here/backing.mp3"
cmake --build "$build" --target make_e2e_fixture
"$build/tests/make_e2e_fixture" "$root/assets" "$here"

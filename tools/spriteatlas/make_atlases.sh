#!/bin/bash
# Regenerates the committed sprite atlases of assets/hud, assets/strip and assets/fretboard. Run from the repository root after
# building the tool:
#   cmake --build build/test --target spriteatlas && bash tools/spriteatlas/make_atlases.sh build/test
set -euo pipefail
build="${1:-build/test}"
mkdir -p assets/hud
"$build/tools/spriteatlas/spriteatlas" hud assets/hud/hud
mkdir -p assets/strip
"$build/tools/spriteatlas/spriteatlas" strip assets/strip/strip
for image in tremolo vibrato; do
    "$build/tools/spriteatlas/spriteatlas" single "$image" "assets/strip/$image.png"
done
mkdir -p assets/fretboard
"$build/tools/spriteatlas/spriteatlas" fretboard assets/fretboard/sprites

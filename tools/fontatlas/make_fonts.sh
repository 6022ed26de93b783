#!/bin/bash
# Regenerates the committed font atlases of assets/fonts from the Debian DejaVu fonts
# (fonts-dejavu-core). Run from the repository root after building the tool:
#   cmake --build build/test --target fontatlas && bash tools/fontatlas/make_fonts.sh build/test
set -euo pipefail
build="${1:-build/test}"
tool="$build/tools/fontatlas/fontatlas"
fonts=/usr/share/fonts/truetype/dejavu
mkdir -p assets/fonts
"$tool" "$fonts/DejaVuSans.ttf" 32 assets/fonts/sans
"$tool" "$fonts/DejaVuSans-Bold.ttf" 32 assets/fonts/sans-bold

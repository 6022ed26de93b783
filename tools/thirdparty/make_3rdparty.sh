#!/bin/bash
# Writes the file "3rdParty" at the repository's root: for every Debian library the program
# links, and for the DejaVu fonts its font atlases are drawn from, the package's name, what the
# program uses it for and the package's copyright file with its licence (Debian's own
# /usr/share/doc/<package>/copyright). Licences that such a file only names (the GPL and LGPL
# families, Apache-2.0) are in /usr/share/common-licenses on every Debian system.
#
# Run from anywhere after scripts/setup.sh: bash tools/thirdparty/make_3rdparty.sh
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/3rdParty"

# package | what the program uses it for
packages=(
  "zlib1g|zlib: deflate and inflate of zip entries"
  "libbz2-1.0|bzip2: zip entries stored with method 12"
  "liblzma5|XZ Utils liblzma: zip entries stored with LZMA"
  "libzip4|libzip: the .svd container and zipped Guitar Pro files"
  "libjpeg62-turbo|libjpeg-turbo: JPEG cover images"
  "libpng16-16|libpng: textures, atlases, covers and dialog images"
  "libglew2.2|GLEW: OpenGL entry points"
  "libglvnd0|libglvnd: OpenGL, GLX and EGL dispatch"
  "libmpg123-0|mpg123: MP3 decoding of backing tracks"
  "libasound2|ALSA: sound output"
  "libgtk-3-0|GTK 3: windows, controls, menus and dialogs"
  "libglib2.0-0|GLib: GTK's main loop and utilities"
  "libcairo2|cairo: drawing of windows and bitmaps"
  "libpango-1.0-0|Pango: text of windows and controls"
  "libgdk-pixbuf-2.0-0|GdkPixbuf: window icons and images"
  "libx11-6|Xlib: the OpenGL windows' X connection"
  "libcurl4|libcurl: the update check over HTTPS"
  "libssl3|OpenSSL: TLS of the update check (through libcurl)"
  "libboost-dev|Boost (uuid): document identifiers"
  "fonts-dejavu-core|DejaVu fonts: the font atlases are drawn from DejaVu Sans and DejaVu Sans Bold"
)

{
  echo "Third-party software in Strumvane"
  echo "================================="
  echo
  echo "Strumvane links the following libraries as packaged by Debian, and its font atlases are"
  echo "drawn from the DejaVu fonts. Each entry gives the package and its copyright and licence"
  echo "as Debian ships them. Licences named there by their short name (GPL, LGPL, Apache-2.0)"
  echo "are found in full in /usr/share/common-licenses on Debian systems."
  for entry in "${packages[@]}"; do
    package="${entry%%|*}"
    purpose="${entry#*|}"
    copyright="/usr/share/doc/$package/copyright"
    echo
    echo "-----------------------------------------------------------------------------"
    echo "$purpose"
    echo "Debian package: $package"
    echo "-----------------------------------------------------------------------------"
    echo
    if [[ -f "$copyright" ]]; then
      cat "$copyright"
    else
      echo "(copyright file not installed: $copyright)" >&2
      exit 1
    fi
  done
} > "$out"
echo "wrote $out"

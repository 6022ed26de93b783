#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Strumvane needs.
# Idempotent: quiet when everything is present; runs 'apt-get update' once when something is missing.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config python3 git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # libraries the program links
  zlib1g-dev libbz2-dev liblzma-dev libzip-dev
  libjpeg62-turbo-dev libpng-dev
  libglew-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  libboost-dev libmpg123-dev libasound2-dev
  # headless GL contexts: libOpenGL for the EGL context layer (GLEW and Mesa are listed above)
  libopengl-dev
  libfreetype-dev fonts-dejavu-core
  # windows, dialogs and HTTP: GTK 3 on X11, libcurl over the system's CA store
  libgtk-3-dev libcurl4-openssl-dev ca-certificates
  # tools used by tests and benchmarks (throwaway TLS certificates, an X server, screenshots)
  ffmpeg nlohmann-json3-dev soundstretch mpg123 openssl
  xvfb xauth x11-utils x11-apps xdotool imagemagick
  # a message bus of the tests' own (the keep-awake request)
  dbus-daemon
  # build cache and the formatting check
  ccache clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

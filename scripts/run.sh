#!/bin/bash
# Installs what is missing, builds the program (Release) and starts tvdview
# on the sample map shipped in data/MAPY, or on the map given.
#
# usage: bash scripts/run.sh [MAP]
set -euo pipefail
# A map named relative to the caller's folder is resolved before the script
# changes to the project's folder.
given_map=""
if [ $# -ge 1 ]; then
  given_map=$(realpath -- "$1")
fi
cd "$(dirname "$0")/.."

PACKAGES="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n pxlib-dev libshp-dev libgeos-dev \
libfreeimage-dev libjpeg-dev zlib1g-dev \
fonts-liberation2 hershey-fonts-data xvfb xauth"
. scripts/packages.sh
install_missing $PACKAGES

export CCACHE_BASEDIR="$PWD"
BUILD=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVANDA_TESTS=OFF
cmake --build "$BUILD" --target tvdview

map=${given_map:-$(realpath "$BUILD/bin/MAPY/sample.tvd")}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; tvdview runs in a virtual X server (xvfb-run), unseen" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/tvdview" "$map"
fi
exec "$BUILD/bin/tvdview" "$map"

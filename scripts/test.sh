#!/bin/bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-svg-dev qt6-translations-l10n pxlib-dev libshp-dev libgeos-dev \
libfreeimage-dev libjpeg-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev \
python3 proj-bin gdal-bin fonts-liberation2 hershey-fonts-data xvfb xauth xdotool imagemagick \
unrtf poppler-utils python3-ezdxf python3-numpy python3-shapely qhull-bin python3-matplotlib"
. scripts/packages.sh
install_missing $PACKAGES

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
# Debug information names the build folder, and ccache then keys every entry
# by it; leaving the folder out lets a fresh clone elsewhere (CI) reuse what
# an earlier build compiled.
export CCACHE_NOHASHDIR=1
# A miss compiles once: the compiler's own list of headers keys the cache
# instead of a second, preprocessing run.
export CCACHE_DEPEND=1
export QT_QPA_PLATFORM=offscreen
BUILD=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVANDA_SANITIZE=ON -DCMAKE_CXX_FLAGS="-O1"
cmake --build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"

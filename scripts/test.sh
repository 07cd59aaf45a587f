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

# Every source of src/, tools/ and fuzz/ compiles on its own, and so does
# every header without a source of its own. The test build hides a source
# that uses a class without including its header: the precompiled header
# brings in all of QtCore and QtGui, and an earlier source of a batch
# brings in its own includes. So each source is compiled once more alone
# (no precompiled header, no batches), unoptimised, without debug
# information and sanitizers, through the compiler cache, in a build folder
# of its own (TERVANDA_ALONE adds the fuzz targets, not linked, and a
# one-line source per such header). Only the objects are asked for; what
# they wait for (the libraries, the small tools that make the data) comes
# with them.
ALONE=${ALONE_BUILD_DIR:-build-alone}
cmake -S . -B "$ALONE" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" -DTERVANDA_PRECOMPILE=OFF \
  -DTERVANDA_UNITY=OFF -DTERVANDA_TESTS=OFF -DTERVANDA_BENCH=OFF -DTERVANDA_ALONE=ON > /dev/null
# Listed after the configure step, so a source added since is among them.
mapfile -t OBJECTS < <(ninja -C "$ALONE" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
[ "${#OBJECTS[@]}" -gt 0 ] || { echo "no sources listed in $ALONE" >&2; exit 1; }
ninja -C "$ALONE" "${OBJECTS[@]}"

BUILD=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVANDA_SANITIZE=ON -DCMAKE_CXX_FLAGS="-O1"
cmake --build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"

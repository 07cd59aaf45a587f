#!/bin/bash
# Builds the libFuzzer target fuzz/fuzz_TARGET.cpp with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer) in its own build folder and runs it for SECONDS
# on a corpus seeded from the test fixtures. Findings land in
# build-fuzz/findings/TARGET; turn them into fixtures.
#   scripts/fuzz.sh tvd 60
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
SECONDS_TO_RUN=${2:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
CLANG=$(command -v clang-14 || command -v clang)
CLANGXX=$(command -v clang++-14 || command -v clang++)
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CLANG" -DCMAKE_CXX_COMPILER="$CLANGXX" \
  -DTERVANDA_FUZZ=ON -DTERVANDA_TESTS=OFF -DTERVANDA_BENCH=OFF > /dev/null
cmake --build "$BUILD" --target "fuzz_$TARGET" -j"${FUZZ_JOBS:-3}"

CORPUS="$BUILD/corpus/$TARGET"
FINDINGS="$BUILD/findings/$TARGET"
mkdir -p "$CORPUS" "$FINDINGS"
# Seeds: the fixtures of the reader's tests.
case "$TARGET" in
  tvd|insert) find tests -name '*.tvd' -exec cp {} "$CORPUS/" \; ;;
  rtf) printf '%s' '{\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\pard\qc\b Dzia\'"'"'b3ka\b0\par\cf1\u321?\i x\line y\par}' \
         > "$CORPUS/seed.rtf" ;;
esac

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
"$BUILD/bin/fuzz_$TARGET" "$CORPUS" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$FINDINGS/" -print_final_stats=1

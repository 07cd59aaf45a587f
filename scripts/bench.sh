#!/bin/bash
# Builds Release and runs the benchmarks in bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVANDA_TESTS=OFF -DTERVANDA_BENCH=ON
cmake --build build-bench
for b in build-bench/bin/bench_*; do
  if [ -f "$b" ] && [ -x "$b" ]; then
    "$b" "$@"
  fi
done

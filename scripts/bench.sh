#!/bin/bash
# Builds Release and runs the benchmarks in bench/ on one core (CPU
# $BENCH_CORE, default the last one), then the map reader as a whole
# process beside GDAL's DXF reader on the same objects. Every figure is
# printed with its target and whether it is met.
#
# A benchmark states its target in its own source as a counter:
#   target_ms      its time per iteration must stay at or under this
#   target_MBps    its bytes per second must reach at least this (MB = 10^6)
# The targets of the whole-process figures are below. Arguments go to every
# benchmark binary (e.g. --benchmark_filter=Map).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
core=${BENCH_CORE:-$(( $(nproc) - 1 ))}
objects=${TVD_BENCH_OBJECTS:-1000000}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVANDA_TESTS=OFF -DTERVANDA_BENCH=ON >/dev/null
cmake --build build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for b in build-bench/bin/bench_*; do
  if [ -f "$b" ] && [ -x "$b" ]; then
    taskset -c "$core" "$b" --benchmark_out="$work/$(basename "$b").json" --benchmark_out_format=json "$@"
  fi
done

# The map reader as the user meets it: the whole `tvdtool dump` process on
# a mixed map, and GDAL's `ogrinfo -al -q` on the same objects as DXF R12.
tool=build-bench/bin/tvdtool
seconds() {  # best wall time of two runs of the command, in seconds
  local best=
  for _ in 1 2; do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    best=$(python3 -c "import sys; a=float(sys.argv[1]) - float(sys.argv[2]); b=sys.argv[3]; print(min(a, float(b)) if b else a)" "$e" "$s" "$best")
  done
  echo "$best"
}
"$tool" gen "$objects" "$work/map.tvd"
"$tool" dump "$work/map.tvd" --objects >"$work/dump.txt"
python3 bench/dump_to_dxf.py "$work/dump.txt" "$work/map.dxf"
read_s=$(seconds taskset -c "$core" "$tool" dump "$work/map.tvd")
gdal_s=
if command -v ogrinfo >/dev/null; then
  gdal_s=$(seconds taskset -c "$core" ogrinfo -al -q "$work/map.dxf")
fi
python3 bench/report.py "$work" "$read_s" "$(stat -c %s "$work/map.tvd")" "$objects" \
  "$gdal_s" "$(stat -c %s "$work/map.dxf")"

#!/bin/bash
# Builds Release and runs the benchmarks in bench/ on one core (CPU
# $BENCH_CORE, default the last one), then the map reader as a whole
# process beside GDAL's DXF reader on the same objects, and the open of that
# map in the window against the reader plus one whole-map redraw. Every
# figure is printed with its target and whether it is met.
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
seconds() {  # best wall time of three runs of the command, in seconds
  local best=
  for _ in 1 2 3; do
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

# The open of the same map as the user meets it (bench/open_window.sh): the
# real tvdview process with the map on its command line, on the xcb
# platform inside a private virtual X server, with the shipped settings,
# from its start to its first complete picture, on the same core. It is set
# beside the map reader alone (the whole `tvdtool dump` process) plus one
# redraw of the whole map (BM_GenMapZoomAll of bench_index), and those two
# are measured again right before each open: on a shared machine the speed
# of the same work changes from minute to minute, and the memory a process
# takes costs several times more to clear when nothing used it in the last
# seconds (a dump run right after a dump finds it ready; an open run
# minutes after the dumps above would not). Best of three rounds for each.
# Target: at most 1.3. Beside it the open inside the benchmark's own window
# (bench_openwindow, offscreen: reading, the steps after it, the first
# drawing) against the figures above, for information.
real_s=
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  export -p >"$work/env.sh"
  : >"$work/beside.txt"
  q() { printf %q "$1"; }
  # Run by open_window.sh before each open, in this script's own
  # environment (not the open's fresh home and display).
  cat >"$work/beside.sh" <<BESIDE
source $(q "$work/env.sh")
set -euo pipefail
s=\$(date +%s.%N)
taskset -c $core $(q "$PWD/$tool") dump $(q "$work/map.tvd") >/dev/null 2>&1
e=\$(date +%s.%N)
echo "dump \$(python3 -c 'import sys; print(float(sys.argv[1]) - float(sys.argv[2]))' "\$e" "\$s")" >>$(q "$work/beside.txt")
taskset -c $core $(q "$PWD/build-bench/bin/bench_index") --benchmark_filter='^BM_GenMapZoomAll/1000000\$' \\
  --benchmark_repetitions=1 --benchmark_format=json 2>/dev/null \\
  | python3 -c 'import json, sys; b = json.load(sys.stdin)["benchmarks"][0]; assert b["time_unit"] == "ms"; print("zoom-all", b["real_time"] / 1000)' \\
  >>$(q "$work/beside.txt")
BESIDE
  # Shown through this script's own standard error: a tee to /dev/stderr
  # would open it afresh and empty a file it is sent to.
  opens=$(OPEN_BEFORE="env -i bash $(q "$work/beside.sh")" BENCH_CORE=$core \
    bash bench/open_window.sh build-bench/bin/tvdview "$work/map.tvd" 3 || true)
  echo "$opens" >&2
  real_s=$(echo "$opens" | sed -n 's/^best: picture \([0-9.]*\) s cpu \([0-9.]*\) s.*/\1 \2/p')
fi
python3 - "$work" "$read_s" "$objects" $real_s <<'PY'
import json, os, sys
work, read_s, objects = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
real = [float(v) for v in sys.argv[4:6]] if len(sys.argv) >= 6 else None
unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
def seconds(binary, prefix):
    path = os.path.join(work, binary + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        for b in json.load(f).get("benchmarks", []):
            if b["name"].startswith(prefix) and b.get("run_type") != "aggregate" and not b.get("error_occurred"):
                return b["real_time"] * unit[b.get("time_unit", "ns")]
    return None
opened = seconds("bench_openwindow", "BM_OpenGenMapInWindow")
redraw = seconds("bench_index", "BM_GenMapZoomAll/1000000")
beside = {"dump": [], "zoom-all": []}
path = os.path.join(work, "beside.txt")
if os.path.exists(path):
    with open(path) as f:
        for line in f:
            what, value = line.rsplit(None, 1)
            beside[what].append(float(value))
def report(label, took, info, dump, zoom, extra=""):
    ratio = took / (dump + zoom)
    verdict = "for information" if info else "met" if ratio <= 1.3 else "NOT MET"
    if objects != 1000000:
        verdict = "for information: BM_GenMapZoomAll draws 1000000 objects"
    print("%-58s %.3f s%s / (dump %.3f s + zoom-all %.3f s) = ratio %.2f (target <= 1.3: %s)"
          % (label, took, extra, dump, zoom, ratio, verdict))
label = "real-window open of tvdtool gen %d" % objects
if real is None:
    print("%-58s not measured (Xvfb and xdotool are needed, and a complete picture)" % label)
elif not beside["dump"] or not beside["zoom-all"]:
    print("%-58s %.3f s: the dump and the redraw beside it were not measured" % (label, real[0]))
else:
    print("measured right before each open: dump %s s; zoom-all %s s"
          % (", ".join("%.3f" % v for v in beside["dump"]), ", ".join("%.3f" % v for v in beside["zoom-all"])))
    report(label, real[0], False, min(beside["dump"]), min(beside["zoom-all"]), " (CPU %.3f s)" % real[1])
label = "open of tvdtool gen %d in the offscreen window" % objects
if opened is not None and redraw is not None:
    report(label, opened, True, read_s, redraw)
elif opened is not None:
    print("%-58s %.3f s: no ratio (bench_index/BM_GenMapZoomAll did not run)" % (label, opened))
PY

# The terrain triangulation as the user meets it: the whole `tvdtool
# triangulate` process beside qhull's `qdelaunay Qt i` on the same random
# points (each reads its own input format and writes its triangles).
if ! command -v qdelaunay >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends qhull-bin >/dev/null \
    || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends qhull-bin >/dev/null; }
fi
# KIND is 0 (random), 1 (random, sorted by X) or grid (a levelling grid of
# N x N points 50 m apart at map coordinates; qhull gets them relative to the
# first point, as its arithmetic at map coordinates loses the digits that
# decide cocircular points).
tin_points() {  # N SEED KIND -> $work/tin.txt (x y z) and $work/tin.q (qhull)
  python3 - "$1" "$2" "$3" "$work" <<'PY'
import random, sys
n, seed, kind, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
r = random.Random(seed)
if kind == "grid":
    pts = [(5800000 + 50.0 * i, 7500000 + 50.0 * j) for i in range(n) for j in range(n)]
else:
    pts = [(round(r.uniform(0, 1000), 3), round(r.uniform(0, 1000), 3)) for _ in range(n)]
if kind == "1":
    pts.sort()
x0, y0 = pts[0] if kind == "grid" else (0, 0)
with open(work + "/tin.txt", "w") as f, open(work + "/tin.q", "w") as g:
    g.write("2\n%d\n" % len(pts))
    for x, y in pts:
        f.write("%.3f %.3f %.2f\n" % (x, y, 100 + (x + y) / 100))
        g.write("%.3f %.3f\n" % (x - x0, y - y0))
PY
}
echo
echo "Triangulation, whole process on one core (best of two runs). On the 41 x 41"
echo "grid the start of the processes outweighs the work: its target is the build"
echo "itself beside qdelaunay in bench_tin (BM_TriangulateAgainstQdelaunay/0)."
for run in "100000 0 target" "1000000 0 target" "100000 1 info" "41 grid info" "200 grid target"; do
  set -- $run
  tin_points "$1" 7 "$2"
  ours=$(seconds taskset -c "$core" "$tool" triangulate "$work/tin.txt" "$work/tin.out")
  label="$1 random points"
  [ "$2" = 1 ] && label="$1 points sorted by X"
  [ "$2" = grid ] && label="levelling grid $1 x $1"
  if command -v qdelaunay >/dev/null; then
    qhull=$(seconds taskset -c "$core" sh -c 'qdelaunay Qt i <"$1" >"$2"' sh "$work/tin.q" "$work/tin.qout")
    python3 - "$label" "$ours" "$qhull" "$3" <<'PY'
import sys
label, ours, qhull, kind = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
ratio = ours / qhull
verdict = ("met" if ratio <= 1 else "NOT MET") if kind == "target" else "for information"
print("  %-26s tvdtool %7.3f s   qdelaunay %7.3f s   ratio %.2f (target <= 1: %s)" % (label, ours, qhull, ratio, verdict))
PY
  else
    echo "  $label: tvdtool $ours s; qdelaunay is not installed (qhull-bin), no ratio"
  fi
done

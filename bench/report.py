#!/usr/bin/env python3
"""Prints every benchmark figure beside its target and whether it is met.

usage: report.py FOLDER READ_SECONDS MAP_BYTES OBJECTS GDAL_SECONDS DXF_BYTES

FOLDER holds the JSON output of the benchmark binaries; a benchmark's
target is one of its counters (target_ms: time per iteration at most;
target_MBps: bytes per second at least, MB = 10^6; target_peak_MB: the
counter peak_MB at most). The other arguments are
the whole-process figures of scripts/bench.sh: the map read by
`tvdtool dump` (target at least 250 MB/s) and GDAL's `ogrinfo -al -q` on
the same objects as DXF (shown as a ratio, no target).
"""
import glob
import json
import os
import sys

READ_TARGET_MBPS = 250.0

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def row(name, figure, target, met):
    print("%-58s %-22s %-22s %s" % (name, figure, target, "met" if met else "NOT MET"))


def main():
    folder = sys.argv[1]
    print()
    print("%-58s %-22s %-22s %s" % ("figure", "value", "target", ""))
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            name = os.path.basename(path)[:-5] + "/" + b["name"]
            if "target_ms" in b:
                ms = b["real_time"] * UNIT_MS[b.get("time_unit", "ns")]
                row(name, "%.2f ms" % ms, "<= %g ms" % b["target_ms"], ms <= b["target_ms"])
            if "target_peak_MB" in b and "peak_MB" in b:
                row(name + " (peak)", "%.0f MB" % b["peak_MB"], "<= %g MB" % b["target_peak_MB"],
                    b["peak_MB"] <= b["target_peak_MB"])
            if "target_MBps" in b and "bytes_per_second" in b:
                mbps = b["bytes_per_second"] / 1e6
                row(name, "%.1f MB/s" % mbps, ">= %g MB/s" % b["target_MBps"], mbps >= b["target_MBps"])
    if len(sys.argv) >= 5 and sys.argv[2]:
        seconds, size, objects = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
        mbps = size / seconds / 1e6
        row("tvdtool dump, %d objects, %.0f MB" % (objects, size / 1e6), "%.3f s, %.1f MB/s" % (seconds, mbps),
            ">= %g MB/s" % READ_TARGET_MBPS, mbps >= READ_TARGET_MBPS)
        if len(sys.argv) >= 7 and sys.argv[5]:
            gdal, dxf = float(sys.argv[5]), int(sys.argv[6])
            print("%-58s %-22s %s" % ("ogrinfo -al -q, same objects as DXF R12, %.0f MB" % (dxf / 1e6),
                                       "%.3f s" % gdal,
                                       "GDAL/ours time ratio %.2f (ours %.1f MB/s of map, GDAL %.1f MB/s of DXF)"
                                       % (gdal / seconds, mbps, dxf / gdal / 1e6)))
        else:
            print("ogrinfo not found: no GDAL figure")


if __name__ == "__main__":
    main()

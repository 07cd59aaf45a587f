#!/bin/bash
# The open of a map as the user meets it: the real tvdview process, the map
# named on its command line, on the xcb platform inside a private virtual X
# server, with the shipped settings (a fresh home, config and data folder
# holding only the data shipped beside the program). Each run is measured
# by open_window_watch.py from the start of the process to its first
# complete picture (the process falls idle with its window shown), then
# checked: the screen must be the one a fresh redraw of the whole map gives
# (the window made smaller and given its size back), or the open stopped
# before its picture was done; the threads' stacks are then written out.
#
# usage: open_window.sh TVDVIEW MAP [RUNS]
# environment: BENCH_CORE   the core the program runs on (none: any)
#              OPEN_SCREEN  the virtual screen, default 1600x1200x24
#              OPEN_SETTLE  seconds without CPU that end the open, default 1
#              OPEN_BEFORE  a command run before each open, outside its
#                           measure (scripts/bench.sh measures there what
#                           the open is set beside, so that both meet the
#                           machine in the same minute)
# Prints two lines per run ("open K: first title: T", the window's title
# when it was first seen, and "open K: window S s, picture S s, cpu S s") and
# last "best: picture S s cpu S s window S s stalls N" (best of the runs
# whose picture was complete). Status 1 when a run failed or stalled.
set -euo pipefail
RW_NAME=open_window
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/ui/real_window_lib.sh"

session() {
    local run pid out best_p="" best_c="" best_w="" stalls=0 failed=0 wid n
    for run in $(seq 1 "$runs"); do
        if [ -n "${OPEN_BEFORE:-}" ]; then
            bash -c "$OPEN_BEFORE" || {
                rw_fail "run $run: the command before the open failed"
                failed=1
                continue
            }
        fi
        out=$(OPEN_LOG=$home/program.log OPEN_FIRST_TITLE=$home/title python3 "$here/open_window_watch.py" "$home/pid" "${OPEN_SETTLE:-1}" 600 \
            ${pin:+taskset -c "$pin"} "$exe" "$map") || {
            rw_fail "run $run: the open was not measured; the program wrote:"
            tail -n 60 "$home/program.log" >&2 || true
            [ -s "$home/pid" ] && kill "$(cat "$home/pid")" 2>/dev/null
            failed=1
            continue
        }
        pid=$(cat "$home/pid")
        wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        import -window root "$home/opened.png"
        # The stacks of every thread while it is idle, kept when the
        # picture then proves not done: they show what it waited for.
        rm -f "$home/stacks.txt"
        if command -v gdb >/dev/null; then
            gdb -p "$pid" -batch -ex 'thread apply all bt' >"$home/stacks.txt" 2>&1 || true
        fi
        fresh_redraw "$wid"
        n=$(differ "$home/opened.png" "$home/fresh.png")
        if [ "$n" != "0" ]; then
            stalls=$((stalls + 1))
            rw_fail "run $run: idle before the picture was complete ($n pixels differ from a redraw)"
            cp "$home/opened.png" "${OPEN_STALL_DIR:-/tmp}/open_window_stall_$run.png" 2>/dev/null || true
            cp "$home/stacks.txt" "${OPEN_STALL_DIR:-/tmp}/open_window_stall_$run.txt" 2>/dev/null || true
        fi
        echo "open $run: first title: $(cat "$home/title" 2>/dev/null)"
        echo "open $run: $out" | sed -e 's/window=/window /' -e 's/ picture=/ s, picture /' -e 's/ cpu=/ s, cpu /' -e 's/$/ s/'
        kill "$pid" 2>/dev/null || true
        wait_gone "$pid"
        if [ "$n" = "0" ]; then
            read -r best_p best_c best_w <<<"$(python3 - "$out" "$best_p" "$best_c" "$best_w" <<'PY'
import sys
v = dict(kv.split("=") for kv in sys.argv[1].split())
p, c, w = float(v["picture"]), float(v["cpu"]), float(v["window"])
if sys.argv[2]:
    p, c, w = min(p, float(sys.argv[2])), min(c, float(sys.argv[3])), min(w, float(sys.argv[4]))
print(p, c, w)
PY
)"
        fi
    done
    echo "best: picture ${best_p:-none} s cpu ${best_c:-none} s window ${best_w:-none} s stalls $stalls"
    [ "$failed" = 0 ] && [ "$stalls" = 0 ]
}

# The window made smaller and given its size back: both draw the whole map
# anew. Waits until the process is idle again.
fresh_redraw() {
    local wid=$1 w h
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    w=$WIDTH
    h=$HEIGHT
    xdotool windowsize "$wid" $((w - 40)) $((h - 40))
    wait_idle "$pid"
    xdotool windowsize "$wid" "$w" "$h"
    wait_idle "$pid"
    import -window root "$home/fresh.png"
}

# Waits until PID has used no CPU for a second (at most two minutes).
wait_idle() {
    python3 - "$1" <<'PY'
import sys, time
pid = int(sys.argv[1])
def ticks():
    with open("/proc/%d/stat" % pid) as f:
        v = f.read().rsplit(")", 1)[1].split()
    return int(v[11]) + int(v[12])
last, since, start = ticks(), time.monotonic(), time.monotonic()
while time.monotonic() - since < 1 and time.monotonic() - start < 120:
    time.sleep(0.05)
    t = ticks()
    if t != last:
        last, since = t, time.monotonic()
PY
}

wait_gone() {
    local i
    for i in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
map=$(realpath "$2")
runs=${3:-1}
pin=${BENCH_CORE:-}
rw_require Xvfb xdotool import compare python3
# A fresh install: the data shipped beside the program (no executables, no
# sample maps, not the settings a run of a program from that folder left
# there), and empty home, config and data folders.
home=$(mktemp -d)
trap rw_cleanup EXIT
(cd "$(dirname "$exe")" && find . -type f ! -perm -u+x ! -name '*.so*' ! -path './MAPY/*' ! -name tervanda.ini -print0 \
    | xargs -0 cp --parents -t "$home")
mkdir -m 700 "$home/run"
mkdir -p "$home/user/.config" "$home/user/.local/share" "$home/user/.cache"
export TERVANDA_HOME=$home HOME=$home/user XDG_CONFIG_HOME=$home/user/.config \
    XDG_DATA_HOME=$home/user/.local/share XDG_CACHE_HOME=$home/user/.cache XDG_RUNTIME_DIR=$home/run \
    QT_QPA_PLATFORM=xcb home exe map runs pin
unset QT_SCALE_FACTOR
rw_xvfb "${OPEN_SCREEN:-1600x1200x24}" bash "$0" --session

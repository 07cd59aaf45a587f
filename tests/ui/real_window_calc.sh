#!/bin/bash
# A field calculation in a real X window: starts tvdview on a map inside a
# virtual X server, runs Obliczenia > Pomiary terenowe > Domiary from the
# keyboard, picks the measuring line with two clicks, types one offset,
# takes the proposed point and cancels the next measure. Passes when the
# screen then shows the new point without anything redrawn by hand (the
# screen differs from the one before the command) and equals what a fresh
# redraw of the map gives (the window made smaller and back draws the map
# anew), so no blue construction line is left behind.
#
# usage: real_window_calc.sh TVDVIEW MAP DATA_DIR SCREENSHOT
set -euo pipefail
RW_NAME=real_window_calc
source "$(dirname "$0")/real_window_lib.sh"

# Waits for a visible window whose name matches the pattern; its id.
wait_window() {
    local pattern=$1 w="" i
    for i in $(seq 1 50); do
        w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        [ -n "$w" ] && break
        sleep 0.2
    done
    echo "$w"
}

fail() {
    echo "real_window_calc: $1" >&2
    kill "$pid" 2>/dev/null || true
    return 1
}

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    pid=$!
    local dlg i
    rw_wait_window "$pid" "Tervanda" || return 1
    rw_focus "$wid"
    sleep 1.5
    import -window root "$home/before.png"

    xdotool key --clearmodifiers alt+o
    sleep 0.5
    xdotool key --clearmodifiers e
    sleep 0.5
    xdotool key --clearmodifiers d
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local y=$((HEIGHT / 2))
    xdotool mousemove --sync --window "$wid" $((WIDTH * 2 / 5)) "$y" click 1
    sleep 0.3
    xdotool mousemove --sync --window "$wid" $((WIDTH * 3 / 5)) "$y" click 1

    dlg=$(wait_window "^Linia pomiarowa")
    [ -n "$dlg" ] || { fail "Domiary asked for no measure"; return 1; }
    rw_focus "$dlg"
    xdotool type --delay 50 "20"
    xdotool key --clearmodifiers Tab
    xdotool type --delay 50 "6"
    xdotool key --clearmodifiers Return
    dlg=$(wait_window "^Punkt swobodny")
    [ -n "$dlg" ] || { fail "no point was proposed"; return 1; }
    rw_focus "$dlg"
    xdotool key --clearmodifiers Return
    sleep 0.5
    dlg=$(wait_window "^Linia pomiarowa")
    [ -n "$dlg" ] || { fail "the next measure was not asked"; return 1; }
    rw_focus "$dlg"
    xdotool key --clearmodifiers Escape
    for i in $(seq 1 50); do
        xdotool search --onlyvisible --name "^Linia pomiarowa" >/dev/null 2>&1 || break
        sleep 0.2
    done
    rw_focus "$wid"
    sleep 1.5
    import -window root "$home/after.png"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local w=$WIDTH h=$HEIGHT
    xdotool windowsize --sync "$wid" $((w - 40)) $((h - 40)) 2>/dev/null || xdotool windowsize "$wid" $((w - 40)) $((h - 40))
    sleep 1
    xdotool windowsize --sync "$wid" "$w" "$h" 2>/dev/null || xdotool windowsize "$wid" "$w" "$h"
    sleep 1.5
    import -window root "$home/fresh.png"

    rw_quit "$pid" "$wid"
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
map=$(realpath "$2")
data=$(realpath "$3")
shot=$(realpath -m "$4")

rw_require xvfb-run xdotool import compare
# A copy of the map, which the calculation changes.
rw_home_with_map "$data"
export exe map
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

cp "$home/after.png" "$shot"
n=$(differ "$home/before.png" "$home/after.png")
echo "real_window_calc: $n pixels changed by the calculation"
if [ "$n" = "0" ]; then
    echo "real_window_calc: the new point is not on the screen" >&2
    exit 1
fi
n=$(differ "$home/after.png" "$home/fresh.png")
echo "real_window_calc: $n pixels differ from a fresh redraw"
if [ "$n" != "0" ]; then
    compare "$home/after.png" "$home/fresh.png" "${shot%.png}-diff.png" 2>/dev/null || true
    cp "$home/fresh.png" "${shot%.png}-fresh.png"
    echo "real_window_calc: the screen after Domiary is not the map drawn anew (see ${shot%.png}-diff.png)" >&2
    exit 1
fi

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

focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

fail() {
    echo "real_window_calc: $1" >&2
    kill "$pid" 2>/dev/null || true
    return 1
}

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    pid=$!
    local wid="" dlg i
    wid=$(wait_window "Tervanda")
    for i in $(seq 1 250); do
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$home/out.log" >&2; fail "tvdview ended before its window appeared"; return 1; }
        sleep 0.2
        wid=$(xdotool search --onlyvisible --name "Tervanda" 2>/dev/null | head -n 1 || true)
    done
    [ -n "$wid" ] || { fail "no window"; return 1; }
    focus "$wid"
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
    focus "$dlg"
    xdotool type --delay 50 "20"
    xdotool key --clearmodifiers Tab
    xdotool type --delay 50 "6"
    xdotool key --clearmodifiers Return
    dlg=$(wait_window "^Punkt swobodny")
    [ -n "$dlg" ] || { fail "no point was proposed"; return 1; }
    focus "$dlg"
    xdotool key --clearmodifiers Return
    sleep 0.5
    dlg=$(wait_window "^Linia pomiarowa")
    [ -n "$dlg" ] || { fail "the next measure was not asked"; return 1; }
    focus "$dlg"
    xdotool key --clearmodifiers Escape
    for i in $(seq 1 50); do
        xdotool search --onlyvisible --name "^Linia pomiarowa" >/dev/null 2>&1 || break
        sleep 0.2
    done
    focus "$wid"
    sleep 1.5
    import -window root "$home/after.png"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local w=$WIDTH h=$HEIGHT
    xdotool windowsize --sync "$wid" $((w - 40)) $((h - 40)) 2>/dev/null || xdotool windowsize "$wid" $((w - 40)) $((h - 40))
    sleep 1
    xdotool windowsize --sync "$wid" "$w" "$h" 2>/dev/null || xdotool windowsize "$wid" "$w" "$h"
    sleep 1.5
    import -window root "$home/fresh.png"

    focus "$wid"
    xdotool key --clearmodifiers alt+x
    for i in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        # The question about the changed map: answered No.
        if [ "$i" -eq 10 ]; then
            for dlg in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
                [ "$dlg" = "$wid" ] && continue
                xdotool windowfocus "$dlg" 2>/dev/null || true
                xdotool key --clearmodifiers n 2>/dev/null || true
            done
        fi
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "tvdview did not close on Alt+X"
        return 1
    fi
    local rc=0
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        cat "$home/out.log" >&2
        echo "real_window_calc: tvdview ended with $rc" >&2
        return 1
    fi
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
map=$(realpath "$2")
data=$(realpath "$3")
shot=$(realpath -m "$4")

for tool in xvfb-run xdotool import compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "real_window_calc: $tool is missing (scripts/test.sh installs it)" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A private program folder: the shipped data, no settings of the developer;
# a copy of the map, which the calculation changes.
cp -r "$data/LINIE" "$data/Polish.ini" "$home/"
cp "$map" "$home/map.tvd"
map=$home/map.tvd
mkdir -m 700 "$home/run"
export TERVANDA_HOME=$home XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb exe map home
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

differ() {
    local out
    out=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "${out%% *}"
}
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

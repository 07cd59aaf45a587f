#!/bin/bash
# The program in a real X window: starts tvdview on a map inside a virtual
# X server, presses Page Up and an arrow, saves a screenshot, and leaves the
# program with Alt+X. Passes when the window carries the right caption, the
# screenshot shows the map (the colours of its buildings and roads) and the
# program ends cleanly (in a sanitizer build that includes no leak report).
# On the way the keys of the hidden Edit menu are tried: Delete without a
# selection leaves the map as it is, Ctrl+A selects every shown object so
# that Delete then removes the whole picture, and Ctrl+Z brings it back.
# Then the options and layer buttons of the bar must open their dialogs, and
# the adjacency check of the Topology menu must mark the unpaired sides.
# After each of these steps the screen must be the one a fresh redraw of
# the map gives (the window is made smaller and back, which draws the map
# anew): a ghost of an erased object or an edge of erased text fails it.
# QT_SCALE_FACTOR, when set, scales the program as a hi-DPI screen does.
#
# usage: real_window.sh TVDVIEW MAP DATA_DIR SCREENSHOT
set -euo pipefail
RW_NAME=real_window
source "$(dirname "$0")/real_window_lib.sh"

# A screenshot NAME.png of the screen as the steps left it, then NAME-fresh.png
# after the window was made smaller and given its size back: both resizes
# draw the whole map anew.
shot_and_fresh() {
    local wid=$1 name=$2 w h
    import -window root "$home/$name.png"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    w=$WIDTH
    h=$HEIGHT
    xdotool windowsize --sync "$wid" $((w - 40)) $((h - 40)) 2>/dev/null || xdotool windowsize "$wid" $((w - 40)) $((h - 40))
    sleep 1
    xdotool windowsize --sync "$wid" "$w" "$h" 2>/dev/null || xdotool windowsize "$wid" "$w" "$h"
    sleep 1.5
    import -window root "$home/$name-fresh.png"
}

# Clicks the bar button whose centre is X pixels from the window's left
# edge (at scale 1) and waits for the dialog titled NAME, then closes it
# with Escape.
open_dialog() {
    local wid=$1 x=$2 name=$3 scale=${QT_SCALE_FACTOR:-1} dlg="" i
    xdotool mousemove --sync --window "$wid" $((x * scale)) $((36 * scale))
    xdotool click 1
    for i in $(seq 1 50); do
        dlg=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)
        [ -n "$dlg" ] && break
        sleep 0.2
    done
    if [ -z "$dlg" ]; then
        echo "real_window: the bar button at $x did not open \"$name\"" >&2
        return 1
    fi
    echo "real_window: \"$name\" opened"
    xdotool windowfocus --sync "$dlg" 2>/dev/null || xdotool windowfocus "$dlg"
    xdotool key --clearmodifiers Escape
    for i in $(seq 1 50); do
        xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || break
        sleep 0.2
    done
    if xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1; then
        echo "real_window: \"$name\" did not close on Escape" >&2
        return 1
    fi
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# Clicks the tool-bar button whose centre is Y pixels from the window's top
# edge (at scale 1) and waits for the tool window titled NAME; the panel is
# then taken off the screen, since Escape does not close it.
open_panel() {
    local wid=$1 y=$2 name=$3 scale=${QT_SCALE_FACTOR:-1} panel="" i
    xdotool mousemove --sync --window "$wid" $((12 * scale)) $((y * scale))
    xdotool click 1
    for i in $(seq 1 50); do
        panel=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)
        [ -n "$panel" ] && break
        sleep 0.2
    done
    if [ -z "$panel" ]; then
        echo "real_window: the tool button at $y did not show \"$name\"" >&2
        return 1
    fi
    echo "real_window: \"$name\" shown"
    xdotool windowunmap --sync "$panel" 2>/dev/null || xdotool windowunmap "$panel"
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# Inside the X server (the script runs itself in a virtual X server).
session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! i
    rw_wait_window "$pid" "Tervanda" || return 1
    # The map given on the command line names the window.
    local caption
    caption=$(xdotool getwindowname "$wid")
    if [ "$caption" != "Tervanda 5.72 - $map" ]; then
        echo "real_window: caption is '$caption'" >&2
        kill "$pid"
        return 1
    fi
    rw_focus "$wid"
    sleep 1
    xdotool key --clearmodifiers Prior
    sleep 0.5
    xdotool key --clearmodifiers Up
    sleep 1.5
    import -window root "$shot"
    xdotool key --clearmodifiers Delete
    sleep 1
    import -window root "$home/kept.png"
    xdotool key --clearmodifiers ctrl+a
    sleep 1
    shot_and_fresh "$wid" selected
    xdotool key --clearmodifiers Delete
    sleep 1.5
    shot_and_fresh "$wid" deleted
    xdotool key --clearmodifiers ctrl+z
    sleep 1.5
    shot_and_fresh "$wid" undone
    # The options and layer buttons of the bar open their dialogs; Escape
    # closes each without a change.
    if ! open_dialog "$wid" 218 Opcje || ! open_dialog "$wid" 251 Warstwy; then
        kill "$pid"
        return 1
    fi
    # The measuring and field-survey buttons of the tool bar show their panels.
    if ! open_panel "$wid" 142 "Pomiary na mapie" || ! open_panel "$wid" 166 "Pomiary z terenu"; then
        kill "$pid"
        return 1
    fi
    # Topologia > Kontrola przylegania, its question answered No: the sides
    # without a pair are drawn in blue over the map until the next redraw.
    import -window root "$home/before-adjacency.png"
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    xdotool key --clearmodifiers l
    for i in $(seq 1 50); do
        rw_answer_boxes n "$wid" && break
        sleep 0.2
    done
    sleep 1
    import -window root "$home/adjacency.png"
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

rw_require Xvfb xdotool import convert compare
rw_home "$data"
export exe map shot
[ -n "${QT_SCALE_FACTOR:-}" ] && export QT_SCALE_FACTOR
rm -f "$shot"
rw_xvfb "${REAL_WINDOW_SCREEN:-1280x1024x24}" bash "$0" --session

read -r red brown <<<"$(map_pixels "$shot")"
echo "real_window: building pixels $red, road pixels $brown"
if [ "$red" -lt 300 ] || [ "$brown" -lt 300 ]; then
    echo "real_window: the screenshot does not show the map" >&2
    exit 1
fi
n=$(differ "$shot" "$home/kept.png")
if [ "$n" != "0" ]; then
    echo "real_window: Delete without a selection changed the picture ($n pixels)" >&2
    exit 1
fi
for step in selected deleted undone; do
    n=$(differ "$home/$step.png" "$home/$step-fresh.png")
    echo "real_window: $step: $n pixels differ from a fresh redraw"
    if [ "$n" != "0" ]; then
        compare "$home/$step.png" "$home/$step-fresh.png" "${shot%.png}-$step-diff.png" 2>/dev/null || true
        cp "$home/$step.png" "${shot%.png}-$step.png"
        cp "$home/$step-fresh.png" "${shot%.png}-$step-fresh.png"
        echo "real_window: after $step the screen is not the map drawn anew (see ${shot%.png}-$step-diff.png)" >&2
        exit 1
    fi
done
read -r red3 brown3 <<<"$(map_pixels "$home/deleted.png")"
echo "real_window: after Ctrl+A and Delete building pixels $red3, road pixels $brown3"
if [ "$red3" -ne 0 ] || [ "$brown3" -ne 0 ]; then
    echo "real_window: Ctrl+A and Delete left objects on the map" >&2
    exit 1
fi
# The objects come back still selected, which draws some of them in the
# selection's colours.
blue0=$(count "rgb(0,0,255)" "$home/before-adjacency.png")
blue1=$(count "rgb(0,0,255)" "$home/adjacency.png")
echo "real_window: blue pixels before the adjacency check $blue0, after it $blue1"
if [ "$blue1" -lt $((blue0 + 100)) ]; then
    cp "$home/adjacency.png" "${shot%.png}-adjacency.png"
    echo "real_window: Kontrola przylegania drew no sides without a pair" >&2
    exit 1
fi
read -r red4 brown4 <<<"$(map_pixels "$home/undone.png")"
if [ $((red4 + brown4)) -lt 300 ]; then
    echo "real_window: Ctrl+Z did not bring the map back ($red4, $brown4)" >&2
    exit 1
fi

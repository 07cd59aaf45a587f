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

# Says what went wrong, keeps the screen as it was beside the screenshot
# (NAME-failed.png) and ends the program.
fail() {
    rw_fail "$1 (the screen: ${shot%.png}-failed.png)"
    import -window root "${shot%.png}-failed.png" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    return 1
}

# Selects the whole text of the field that has the focus and types TEXT
# over it.
retype() {
    xdotool key --clearmodifiers End shift+Home
    xdotool type --delay 50 "$1"
}

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    pid=$!
    local dlg
    rw_wait_window "$pid" "Tervanda" || return 1
    rw_focus "$wid"
    rw_settled_shot "$home/before.png" || { fail "the map was never drawn"; return 1; }
    rw_focus "$wid" || { fail "no keyboard"; return 1; }

    # Obliczenia > Pomiary terenowe > Domiary, each menu waited for.
    local shown
    shown=$(rw_shown)
    xdotool key --clearmodifiers alt+o
    rw_wait_shown $((shown + 1)) || { fail "Alt+O opened no menu"; return 1; }
    xdotool key --clearmodifiers e
    rw_wait_shown $((shown + 2)) || { fail "the field-survey menu did not open"; return 1; }
    xdotool key --clearmodifiers d
    rw_wait_shown "$shown" || { fail "the menus stayed open after Domiary"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local y=$((HEIGHT / 2))
    xdotool mousemove --sync --window "$wid" $((WIDTH * 2 / 5)) "$y" click 1
    xdotool mousemove --sync --window "$wid" $((WIDTH * 3 / 5)) "$y" click 1

    dlg=$(rw_find_window "^Linia pomiarowa")
    [ -n "$dlg" ] || { fail "Domiary asked for no measure"; return 1; }
    # The caption gives the length of the picked line, which sets where
    # on the screen the point belongs.
    xdotool getwindowname "$dlg" >"$home/measure-caption"
    echo "$((WIDTH * 2 / 5)) $((WIDTH * 3 / 5)) $y" >"$home/picks"
    rw_focus "$dlg" || { fail "no keyboard"; return 1; }
    # Enter walks through a dialog's fields and never presses its default
    # button: OK is taken by its accelerator.
    retype 20
    xdotool key --clearmodifiers Tab
    retype 6
    xdotool key --clearmodifiers alt+o
    dlg=$(rw_find_window "^Punkt swobodny")
    [ -n "$dlg" ] || { fail "no point was proposed"; return 1; }
    rw_focus "$dlg" || { fail "no keyboard"; return 1; }
    # The number field has the focus; OK is two fields before it.
    xdotool key --clearmodifiers shift+Tab shift+Tab space
    rw_wait_gone "^Punkt swobodny" || { fail "the proposed point was not taken"; return 1; }
    dlg=$(rw_find_window "^Linia pomiarowa")
    [ -n "$dlg" ] || { fail "the next measure was not asked"; return 1; }
    rw_focus "$dlg" || { fail "no keyboard"; return 1; }
    xdotool key --clearmodifiers Escape
    rw_wait_gone "^Linia pomiarowa" || { fail "Escape did not end the measures"; return 1; }
    rw_focus "$wid" || { fail "no keyboard"; return 1; }
    rw_settled_shot "$home/after.png" || { fail "no picture after Domiary"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local w=$WIDTH h=$HEIGHT
    xdotool windowsize --sync "$wid" $((w - 40)) $((h - 40)) 2>/dev/null || xdotool windowsize "$wid" $((w - 40)) $((h - 40))
    rw_settled_shot "$home/smaller.png" || { fail "no picture of the smaller window"; return 1; }
    xdotool windowsize --sync "$wid" "$w" "$h" 2>/dev/null || xdotool windowsize "$wid" "$w" "$h"
    rw_settled_shot "$home/fresh.png" || { fail "no picture of the redrawn window"; return 1; }
    # The drawing surface alone: below the bars, right of the tool bar and
    # above the status bar, where the hint of the command is shown.
    echo "$((w - 30))x$((h - 100))+30+62" >"$home/surface"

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
# A copy of the map, which the calculation changes.
rw_home_with_map "$data"
export exe map shot
rm -f "$shot" "${shot%.png}-failed.png"
rw_xvfb 1280x1024x24 bash "$0" --session

cp "$home/after.png" "$shot"
surface=$(cat "$home/surface")
convert "$home/before.png" -crop "$surface" +repage "$home/before-surface.png"
convert "$home/after.png" -crop "$surface" +repage "$home/after-surface.png"
n=$(differ "$home/before-surface.png" "$home/after-surface.png")
echo "real_window_calc: $n pixels of the map changed by the calculation"
if [ "$n" = "0" ]; then
    echo "real_window_calc: the new point is not on the screen" >&2
    exit 1
fi
# Where the point belongs: 20 m along the line picked from left to right
# and 6 m to its right, that is below it on the screen, the pixels per
# metre taken from the picked pixels and the length the caption gives.
read -r x1 x2 y <"$home/picks"
length=$(sed -n 's/.*dł\. *\([0-9]*[.,][0-9]*\)m.*/\1/p' "$home/measure-caption" | tr , .)
read -r ex ey <<<"$(awk -v x1="$x1" -v x2="$x2" -v y="$y" -v d="$length" -v ox=30 -v oy=62 \
    'BEGIN { k = (x2 - x1) / d; printf "%d %d\n", x1 + 20 * k - ox + 0.5, y + 6 * k - oy + 0.5 }')"
box=$(convert "$home/before-surface.png" "$home/after-surface.png" -compose difference -composite \
    -threshold 0 -format "%@" info:)
echo "real_window_calc: the measuring line is $length m long; changed pixels $box, the point expected at $ex,$ey"
read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
if [ "$bx" -lt $((ex - 4)) ] || [ $((bx + bw)) -gt $((ex + 5)) ] || [ "$by" -lt $((ey - 4)) ] \
    || [ $((by + bh)) -gt $((ey + 5)) ]; then
    echo "real_window_calc: the map changed elsewhere than at the new point" >&2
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

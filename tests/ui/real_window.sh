#!/bin/bash
# The program in a real X window: starts tvdview on a map inside a virtual
# X server, presses Page Up and an arrow, saves a screenshot, and leaves the
# program with Alt+X. Passes when the window carries the right caption, the
# screenshot shows the map (the colours of its buildings and roads) and the
# program ends cleanly (in a sanitizer build that includes no leak report).
# On the way the keys of the hidden Edit menu are tried: Delete without a
# selection leaves the map as it is, Ctrl+A selects every shown object so
# that Delete then removes the whole picture, and Ctrl+Z brings it back.
#
# usage: real_window.sh TVDVIEW MAP DATA_DIR SCREENSHOT
set -euo pipefail

# Inside the X server (the script runs itself under xvfb-run).
session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! wid="" i
    for i in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name "Tervanda" 2>/dev/null | head -n 1 || true)
        [ -n "$wid" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "real_window: tvdview ended before its window appeared" >&2
            cat "$home/out.log" >&2
            return 1
        fi
        sleep 0.2
    done
    if [ -z "$wid" ]; then
        echo "real_window: no window" >&2
        kill "$pid"
        return 1
    fi
    # The map given on the command line names the window.
    local caption
    caption=$(xdotool getwindowname "$wid")
    if [ "$caption" != "Tervanda 5.72 - $map" ]; then
        echo "real_window: caption is '$caption'" >&2
        kill "$pid"
        return 1
    fi
    # No window manager runs here: give the window the keyboard directly.
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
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
    xdotool key --clearmodifiers Delete
    sleep 1.5
    import -window root "$home/deleted.png"
    xdotool key --clearmodifiers ctrl+z
    sleep 1.5
    import -window root "$home/undone.png"
    xdotool key --clearmodifiers alt+x
    for i in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        # A question about the changed map: answered No.
        if [ "$i" -eq 10 ]; then
            local box
            for box in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
                [ "$box" = "$wid" ] && continue
                xdotool windowfocus "$box" 2>/dev/null || true
                xdotool key --clearmodifiers n 2>/dev/null || true
            done
        fi
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "real_window: tvdview did not close on Alt+X" >&2
        kill "$pid"
        return 1
    fi
    local rc=0
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "real_window: tvdview ended with $rc" >&2
        cat "$home/out.log" >&2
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

for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "real_window: $tool is missing (scripts/test.sh installs it)" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A private program folder: the shipped data, no settings of the developer.
cp -r "$data/LINIE" "$data/Polish.ini" "$home/"
export TERVANDA_HOME=$home QT_QPA_PLATFORM=xcb exe map shot home
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

# Pixels of one colour in a screenshot.
count() {
    convert "$2" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
        -format "%[fx:round(mean*w*h)]" info:
}
# Building and road pixels of a screenshot.
map_pixels() {
    echo "$(count "rgb(255,0,0)" "$1") $(count "rgb(128,51,0)" "$1")"
}
read -r red brown <<<"$(map_pixels "$shot")"
echo "real_window: building pixels $red, road pixels $brown"
if [ "$red" -lt 300 ] || [ "$brown" -lt 300 ]; then
    echo "real_window: the screenshot does not show the map" >&2
    exit 1
fi
read -r red2 brown2 <<<"$(map_pixels "$home/kept.png")"
if [ "$red2" -ne "$red" ] || [ "$brown2" -ne "$brown" ]; then
    echo "real_window: Delete without a selection changed the picture ($red2, $brown2)" >&2
    exit 1
fi
read -r red3 brown3 <<<"$(map_pixels "$home/deleted.png")"
echo "real_window: after Ctrl+A and Delete building pixels $red3, road pixels $brown3"
if [ "$red3" -ne 0 ] || [ "$brown3" -ne 0 ]; then
    echo "real_window: Ctrl+A and Delete left objects on the map" >&2
    exit 1
fi
# The objects come back still selected, which draws some of them in the
# selection's colours.
read -r red4 brown4 <<<"$(map_pixels "$home/undone.png")"
if [ $((red4 + brown4)) -lt 300 ]; then
    echo "real_window: Ctrl+Z did not bring the map back ($red4, $brown4)" >&2
    exit 1
fi

#!/bin/bash
# The sizes windows open at in a real X window with no window manager,
# where a native window keeps the size it was made with: starts tvdview on
# a map inside a virtual X server and opens, by the keyboard, the table
# chooser "Lista Obiektów" (Ctrl+E with no table; Escape there opens no
# "Punkty"), "Punkty" over a table the chooser makes (Ctrl+E again),
# "Informacja o linii" (Ctrl+A, Ctrl+I; not modal) and "Drukowanie"
# (Ctrl+P), and by the tool bar the tool windows "Pomiary na mapie" and
# "Pomiary z terenu".
# Passes when each window, as xwininfo measures it, is at least as large as
# its content needs (the table below): every new dialog starts at 100 by
# 30 pixels, which shows the "NR" header of the point list and nothing
# else. The screenshot of "Punkty" is kept for a look.
#
# usage: real_window_sizes.sh TVDVIEW MAP DATA_DIR SCREENSHOT
set -euo pipefail
RW_NAME=real_window_sizes
source "$(dirname "$0")/real_window_lib.sh"

# Title, least width and height, and why. The lists of the two point
# dialogs are made at least 480 by 300 and 380 by 240 pixels; the line
# information holds the vertex list above five labelled rows; the print
# dialog's page preview alone is at least 200 by 200 pixels; the tool
# windows hold one row of buttons (ten and five of them, each at least 20
# pixels wide).
limits() {
    case "$1" in
    "Lista Obiektów") echo "380 240" ;;
    Punkty*) echo "480 300" ;;
    "Informacja o linii") echo "200 250" ;;
    Drukowanie) echo "200 200" ;;
    "Pomiary na mapie") echo "200 20" ;;
    "Pomiary z terenu") echo "100 20" ;;
    *) echo "0 0" ;;
    esac
}

# Measures the window WID titled NAME with xwininfo and checks it against
# its least size; the failures are counted in $home/failures.
measure() {
    local w=$1 name=$2 width height least
    width=$(xwininfo -id "$w" | awk '/^ *Width:/ {print $2}')
    height=$(xwininfo -id "$w" | awk '/^ *Height:/ {print $2}')
    read -r -a least <<<"$(limits "$name")"
    rw_say "\"$name\" opened at ${width}x${height} (at least ${least[0]}x${least[1]})"
    if [ "$width" -lt "${least[0]}" ] || [ "$height" -lt "${least[1]}" ]; then
        rw_fail "\"$name\" opened at ${width}x${height}, smaller than its content (${least[0]}x${least[1]})"
        echo "$name" >>"$home/failures"
    fi
}

# Waits for the window titled NAME (exactly) and measures it; sets win.
opened() {
    win=$(rw_find_window "^$1\$")
    if [ -z "$win" ]; then
        rw_fail "\"$1\" did not open"
        echo "$1" >>"$home/failures"
        return 1
    fi
    # The window may still be taking its size: the picture settles first.
    rw_settled_shot "$home/$2.png" || true
    measure "$win" "$1"
}

# Closes the window WIN with Escape and waits until NAME is gone.
close_with_escape() {
    rw_focus "$1" || return 1
    xdotool key --clearmodifiers Escape
    rw_wait_gone "^$2\$" || { rw_fail "\"$2\" did not close on Escape"; return 1; }
}

# Clicks the tool-bar button whose centre is Y pixels from the window's top
# edge and measures the tool window titled NAME, then takes it off the
# screen (Escape does not close it).
tool_window() {
    local wid=$1 y=$2 name=$3
    rw_focus "$wid"
    xdotool mousemove --sync --window "$wid" 12 "$y"
    xdotool click 1
    opened "$name" "tool-$y" || return 0
    xdotool windowunmap --sync "$win" 2>/dev/null || xdotool windowunmap "$win"
}

# Inside the X server (the script runs itself in a virtual X server).
session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! i
    : >"$home/failures"
    rw_wait_window "$pid" "Tervanda" --socket || return 1
    rw_focus "$wid"
    rw_settled_shot "$home/start.png" || { kill "$pid"; return 1; }

    # Ctrl+E: no point table is connected, so the chooser of its folders
    # comes first; Escape there leaves Ctrl+E without "Punkty".
    xdotool key --clearmodifiers ctrl+e
    if opened "Lista Obiektów" chooser; then
        close_with_escape "$win" "Lista Obiektów" || { kill "$pid"; return 1; }
        rw_settled_shot "$home/after-chooser.png" || true
        if xdotool search --onlyvisible --name "^Punkty" >/dev/null 2>&1; then
            rw_fail "Escape in the chooser still opened \"Punkty\""
            echo "Punkty after Escape" >>"$home/failures"
        fi
    fi
    # Ctrl+E again: a new table in a folder typed into "Katalog Zentrix:"
    # (the button below the one that opens the file dialog), then "Punkty"
    # over it.
    mkdir -p "$home/obiekt"
    rw_focus "$wid"
    xdotool key --clearmodifiers ctrl+e
    if opened "Lista Obiektów" chooser2; then
        rw_focus "$win" || { kill "$pid"; return 1; }
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$home/obiekt"
        eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove --sync --window "$win" $((WIDTH - 169)) 97
        xdotool click 1
    fi
    if opened 'Punkty \[.*\]' punkty; then
        cp "$home/punkty.png" "$shot"
        close_with_escape "$win" 'Punkty \[.*\]' || { kill "$pid"; return 1; }
    fi

    # Ctrl+A and Ctrl+I: the information about the first selected line,
    # after the warnings about it are answered.
    rw_focus "$wid"
    xdotool key --clearmodifiers ctrl+a
    sleep 0.5
    xdotool key --clearmodifiers ctrl+i
    local dlg=""
    for i in $(seq 1 300); do
        dlg=$(xdotool search --onlyvisible --name "^Informacja o linii\$" 2>/dev/null | head -n 1 || true)
        [ -n "$dlg" ] && break
        # The warnings are answered with Return, but never the dialog
        # itself, which may have opened since the search: Return presses
        # its OK.
        for box in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
            [ "$box" = "$wid" ] && continue
            [ "$(xdotool getwindowname "$box" 2>/dev/null)" = "Informacja o linii" ] && continue
            xdotool windowfocus "$box" 2>/dev/null || continue
            xdotool key --clearmodifiers Return 2>/dev/null || true
        done
        sleep 0.2
    done
    if opened "Informacja o linii" info; then
        close_with_escape "$win" "Informacja o linii" || { kill "$pid"; return 1; }
    fi

    # Ctrl+P: the print dialog, left with Escape.
    rw_focus "$wid"
    xdotool key --clearmodifiers ctrl+p
    if opened Drukowanie print; then
        close_with_escape "$win" Drukowanie || { kill "$pid"; return 1; }
    fi

    tool_window "$wid" 142 "Pomiary na mapie"
    tool_window "$wid" 166 "Pomiary z terenu"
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

rw_require Xvfb xdotool xwininfo import convert compare
rw_home_with_map "$data"
export exe map shot
rm -f "$shot"
rw_xvfb 1280x1024x24 bash "$0" --session

if [ -s "$home/failures" ]; then
    rw_fail "windows smaller than their content: $(paste -sd, "$home/failures")"
    exit 1
fi
rw_say "every window opened at a size that shows its content"

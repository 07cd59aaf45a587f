#!/bin/bash
# Leaving the program in a real X window with a non-modal dialog open:
# starts tvdview on a map inside a virtual X server, selects everything
# (Ctrl+A), opens "Informacja o linii" (Ctrl+I, not modal; the warning
# about an open line before it is answered) and leaves with
# Alt+X on the main window. Passes when every window goes, the process ends
# by itself with status 0 and its macro socket file is gone.
#
# usage: real_window_exit.sh TVDVIEW MAP DATA_DIR
set -euo pipefail
RW_NAME=real_window_exit
source "$(dirname "$0")/real_window_lib.sh"

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! dlg="" box i
    rw_wait_window "$pid" "Tervanda|TVD" --socket || return 1
    rw_focus "$wid"
    rw_settled_shot "$home/start.png" || { kill "$pid"; return 1; }
    xdotool key --clearmodifiers ctrl+a
    rw_settled_shot "$home/selected.png" || { kill "$pid"; return 1; }
    xdotool key --clearmodifiers ctrl+i
    # The first selected line of the sample map is not closed: the dialog
    # comes after the warning that says so, which is answered.
    for i in $(seq 1 300); do
        dlg=$(xdotool search --onlyvisible --name "^Informacja o linii\$" 2>/dev/null | head -n 1 || true)
        [ -n "$dlg" ] && break
        for box in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
            [ "$box" = "$wid" ] && continue
            [ -n "$(xdotool getwindowname "$box" 2>/dev/null)" ] || continue
            # Never the dialog itself, opened since the search: Return
            # presses its OK.
            [ "$(xdotool getwindowname "$box" 2>/dev/null)" = "Informacja o linii" ] && continue
            rw_say "answering \"$(xdotool getwindowname "$box")\" with Enter"
            xdotool windowfocus "$box" 2>/dev/null || true
            xdotool key --clearmodifiers Return 2>/dev/null || true
        done
        sleep 0.2
    done
    if [ -z "$dlg" ]; then
        rw_fail "Ctrl+I did not open \"Informacja o linii\""
        kill "$pid"
        return 1
    fi
    rw_say "\"Informacja o linii\" opened"
    # Every window goes with the main one: the open dialog is not a
    # question to answer.
    rw_quit "$pid" "$wid" "$dlg" || return 1
    if [ -e "$XDG_RUNTIME_DIR/tvdview" ]; then
        rw_fail "the socket file outlived the program"
        return 1
    fi
    rw_say "every window closed and the program ended"
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
map=$(realpath "$2")
data=$(realpath "$3")

rw_require Xvfb xdotool import compare
rw_home_with_map "$data"
export exe map
rw_xvfb 1280x1024x24 bash "$0" --session

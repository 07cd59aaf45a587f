#!/bin/bash
# Leaving the program in a real X window with a non-modal dialog open:
# starts tvdview on a map inside a virtual X server, selects everything
# (Ctrl+A), opens "Informacja o linii" (Ctrl+I, not modal) and leaves with
# Alt+X on the main window. Passes when every window goes, the process ends
# by itself with status 0 and its macro socket file is gone.
#
# usage: real_window_exit.sh TVDVIEW MAP DATA_DIR
set -euo pipefail
RW_NAME=real_window_exit
source "$(dirname "$0")/real_window_lib.sh"

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! dlg="" i
    rw_wait_window "$pid" "Tervanda|TVD" --socket || return 1
    sleep 1.5
    rw_focus "$wid"
    xdotool key --clearmodifiers ctrl+a
    sleep 0.5
    xdotool key --clearmodifiers ctrl+i
    for i in $(seq 1 50); do
        dlg=$(xdotool search --onlyvisible --name "^Informacja o linii\$" 2>/dev/null | head -n 1 || true)
        [ -n "$dlg" ] && break
        sleep 0.2
    done
    if [ -z "$dlg" ]; then
        echo "real_window_exit: Ctrl+I did not open \"Informacja o linii\"" >&2
        kill "$pid"
        return 1
    fi
    echo "real_window_exit: \"Informacja o linii\" opened"
    # Every window goes with the main one: the open dialog is not a
    # question to answer.
    rw_quit "$pid" "$wid" "$dlg" || return 1
    if [ -e "$XDG_RUNTIME_DIR/tvdview" ]; then
        echo "real_window_exit: the socket file outlived the program" >&2
        return 1
    fi
    echo "real_window_exit: every window closed and the program ended"
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
map=$(realpath "$2")
data=$(realpath "$3")

rw_require xvfb-run xdotool
rw_home_with_map "$data"
export exe map
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

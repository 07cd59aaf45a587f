#!/bin/bash
# Leaving the program in a real X window with a non-modal dialog open:
# starts tvdview on a map inside a virtual X server, selects everything
# (Ctrl+A), opens "Informacja o linii" (Ctrl+I, not modal) and leaves with
# Alt+X on the main window. Passes when every window goes, the process ends
# by itself with status 0 and its macro socket file is gone.
#
# usage: real_window_exit.sh TVDVIEW MAP DATA_DIR
set -euo pipefail

session() {
    "$exe" "$map" >"$home/out.log" 2>&1 &
    local pid=$! wid="" dlg="" i
    for i in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name "Tervanda|TVD" 2>/dev/null | head -n 1 || true)
        [ -n "$wid" ] && [ -S "$XDG_RUNTIME_DIR/tvdview" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "real_window_exit: tvdview ended before its window appeared" >&2
            cat "$home/out.log" >&2
            return 1
        fi
        sleep 0.2
    done
    if [ -z "$wid" ] || [ ! -S "$XDG_RUNTIME_DIR/tvdview" ]; then
        echo "real_window_exit: no window ('$wid') or no macro socket" >&2
        kill "$pid"
        return 1
    fi
    sleep 1.5
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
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
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    xdotool key --clearmodifiers alt+x
    for i in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        # A question about a changed map: answered No.
        if [ "$i" -eq 10 ]; then
            local box
            for box in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
                [ "$box" = "$wid" ] || [ "$box" = "$dlg" ] && continue
                xdotool windowfocus "$box" 2>/dev/null || true
                xdotool key --clearmodifiers n 2>/dev/null || true
            done
        fi
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "real_window_exit: tvdview runs on after Alt+X; windows still shown:" >&2
        for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
            echo "  $(xdotool getwindowname "$w" 2>/dev/null || true)" >&2
        done
        kill "$pid"
        return 1
    fi
    local rc=0
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "real_window_exit: tvdview ended with $rc" >&2
        cat "$home/out.log" >&2
        return 1
    fi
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

for t in xvfb-run xdotool; do
    if ! command -v "$t" >/dev/null; then
        echo "real_window_exit: $t is missing (scripts/test.sh installs it)" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$data/LINIE" "$data/Polish.ini" "$home/"
cp "$map" "$home/map.tvd"
map=$home/map.tvd
# A runtime folder of its own, so that no other program's service answers.
mkdir -m 700 "$home/run"
export TERVANDA_HOME=$home XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb exe map home
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

#!/bin/bash
# The macro service in a real X window: starts tvdview without a map inside
# a virtual X server, sends it "LoadCutMap" and a map with the developer
# tool, and checks the answer "OK" and that the screenshot shows the map
# (the colours of its buildings and roads) where the empty window showed
# none. A second tvdview started meanwhile must run without the service and
# say so on standard error, while the first goes on answering.
#
# usage: real_window_macro.sh TVDVIEW TVDTOOL MAP DATA_DIR SCREENSHOT
set -euo pipefail

session() {
    "$exe" >"$home/out.log" 2>&1 &
    local pid=$! wid="" i
    for i in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name "Tervanda|TVD" 2>/dev/null | head -n 1 || true)
        [ -n "$wid" ] && [ -S "$XDG_RUNTIME_DIR/tvdview" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "real_window_macro: tvdview ended before its window appeared" >&2
            cat "$home/out.log" >&2
            return 1
        fi
        sleep 0.2
    done
    if [ -z "$wid" ] || [ ! -S "$XDG_RUNTIME_DIR/tvdview" ]; then
        echo "real_window_macro: no window ('$wid') or no macro socket" >&2
        ls -la "$XDG_RUNTIME_DIR" >&2
        cat "$home/out.log" >&2
        kill "$pid"
        return 1
    fi
    if [ "$(stat -c %a "$XDG_RUNTIME_DIR/tvdview")" != 600 ]; then
        echo "real_window_macro: the socket is open to others" >&2
        kill "$pid"
        return 1
    fi
    sleep 1.5
    import -window root "$home/empty.png"
    local reply rc=0
    reply=$("$tool" send-macro LoadCutMap "$map") || rc=$?
    echo "real_window_macro: answer '$reply' ($rc)"
    if [ "$reply" != OK ] || [ "$rc" -ne 0 ]; then
        echo "real_window_macro: LoadCutMap was not answered OK" >&2
        kill "$pid"
        return 1
    fi
    sleep 1.5
    import -window root "$shot"

    # A second instance: no service, a word on standard error.
    "$exe" >"$home/second.log" 2>&1 &
    local pid2=$! said=0
    for i in $(seq 1 300); do
        if grep -q "bez serwera makr" "$home/second.log"; then
            said=1
            break
        fi
        kill -0 "$pid2" 2>/dev/null || break
        sleep 0.2
    done
    kill "$pid2" 2>/dev/null || true
    wait "$pid2" 2>/dev/null || true
    if [ "$said" != 1 ]; then
        echo "real_window_macro: the second instance did not say it runs without the service" >&2
        cat "$home/second.log" >&2
        kill "$pid"
        return 1
    fi
    echo "real_window_macro: second instance: $(grep "bez serwera makr" "$home/second.log")"
    rc=0
    reply=$("$tool" send-macro Nic) || rc=$?
    if [ "$reply" != OK ] || [ "$rc" -ne 0 ]; then
        echo "real_window_macro: the first instance stopped answering ('$reply', $rc)" >&2
        kill "$pid"
        return 1
    fi

    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    xdotool key --clearmodifiers alt+x
    for i in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        # The question about the changed map: answered No.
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
        echo "real_window_macro: tvdview did not close on Alt+X" >&2
        kill "$pid"
        return 1
    fi
    rc=0
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "real_window_macro: tvdview ended with $rc" >&2
        cat "$home/out.log" >&2
        return 1
    fi
    if [ -e "$XDG_RUNTIME_DIR/tvdview" ]; then
        echo "real_window_macro: the socket file outlived the program" >&2
        return 1
    fi
}

if [ "${1:-}" = "--session" ]; then
    session
    exit
fi

exe=$(realpath "$1")
tool=$(realpath "$2")
map=$(realpath "$3")
data=$(realpath "$4")
shot=$(realpath -m "$5")

for t in xvfb-run xdotool import convert; do
    if ! command -v "$t" >/dev/null; then
        echo "real_window_macro: $t is missing (scripts/test.sh installs it)" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$data/LINIE" "$data/Polish.ini" "$home/"
# A runtime folder of its own, so that no other program's service answers.
mkdir -m 700 "$home/run"
export TERVANDA_HOME=$home XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb exe tool map shot home
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --session

count() {
    convert "$2" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
        -format "%[fx:round(mean*w*h)]" info:
}
map_pixels() {
    echo "$(count "rgb(255,0,0)" "$1") $(count "rgb(128,51,0)" "$1")"
}
read -r red0 brown0 <<<"$(map_pixels "$home/empty.png")"
read -r red brown <<<"$(map_pixels "$shot")"
echo "real_window_macro: building and road pixels before $red0 $brown0, after $red $brown"
if [ "$red0" -ne 0 ] || [ "$brown0" -ne 0 ]; then
    echo "real_window_macro: the empty window already shows a map" >&2
    exit 1
fi
if [ "$red" -lt 300 ] || [ "$brown" -lt 300 ]; then
    echo "real_window_macro: the screenshot does not show the inserted map" >&2
    exit 1
fi

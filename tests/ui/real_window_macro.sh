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
RW_NAME=real_window_macro
source "$(dirname "$0")/real_window_lib.sh"

session() {
    "$exe" >"$home/out.log" 2>&1 &
    local pid=$! i
    rw_wait_window "$pid" "Tervanda|TVD" --socket || return 1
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
    # A macro it does not know is answered, and refused.
    rc=0
    reply=$("$tool" send-macro Nic) || rc=$?
    if [ "$reply" != "ERROR Nieznane makro Nic" ] || [ "$rc" -ne 1 ]; then
        echo "real_window_macro: the first instance stopped answering ('$reply', $rc)" >&2
        kill "$pid"
        return 1
    fi

    rw_quit "$pid" "$wid" || return 1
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

rw_require Xvfb xdotool import convert
rw_home "$data"
export exe tool map shot
rm -f "$shot"
rw_xvfb 1280x1024x24 bash "$0" --session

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

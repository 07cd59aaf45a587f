#!/bin/bash
# A map named relative to the folder tvdview was started in keeps naming
# that file. In a real X window tvdview starts in a work folder on
# "maps/s2.tvd"; a macro then inserts a cut-out (the map is changed) and
# moves the current folder elsewhere (SetPath), where a folder "maps" holds
# another file of the same name. Leaving with Alt+X and answering "Tak" must
# save the opened file (the cut-out's objects are in it), leave the other
# file alone, put nothing in the recovery folder, and the caption and the
# recent list must name the opened file.
#
# usage: real_window_relative.sh TVDVIEW TVDTOOL MAP DATA_DIR
set -euo pipefail
RW_NAME=real_window_relative
source "$(dirname "$0")/real_window_lib.sh"

session() {
    cd "$home/work"
    "$exe" maps/s2.tvd >"$home/out.log" 2>&1 &
    local pid=$! reply rc=0 i answered=0 title
    cd /
    rw_wait_window "$pid" "Tervanda|TVD" --socket || return 1
    reply=$("$tool" send-macro LoadCutMap "$map" SetPath "$home/other") || rc=$?
    if [ "$reply" != OK ] || [ "$rc" -ne 0 ]; then
        rw_fail "the macro was not answered OK ('$reply', $rc)"
        kill "$pid"
        return 1
    fi
    title=$(xdotool getwindowname "$wid")
    rw_say "caption: $title"
    if [[ "$title" != *" - $home/work/maps/s2.tvd" ]]; then
        rw_fail "the caption does not name the opened file"
        kill "$pid"
        return 1
    fi
    rw_focus "$wid"
    xdotool key --clearmodifiers alt+x
    # "... zmienił się. Czy zapisać zmiany ?" answered "Tak" (t), once.
    for i in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        if [ "$answered" = 0 ] && rw_answer_boxes t "$wid"; then
            answered=1
            rw_say "the question answered \"Tak\""
        fi
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        rw_fail "tvdview did not end after \"Tak\"; windows shown:"
        local w
        for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
            echo "  $(xdotool getwindowname "$w" 2>/dev/null || true)" >&2
        done
        kill "$pid"
        cat "$home/out.log" >&2
        return 1
    fi
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        rw_fail "tvdview ended with $rc"
        cat "$home/out.log" >&2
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

rw_require Xvfb xdotool
rw_home "$data"
mkdir -p "$home/work/maps" "$home/other/maps" "$home/xdg-data"
cp "$map" "$home/work/maps/s2.tvd"
cp "$map" "$home/other/maps/s2.tvd"
cp "$map" "$home/decoy.tvd"
# The recovery folder of this run only.
export XDG_DATA_HOME=$home/xdg-data
export exe tool map
rw_xvfb 1280x1024x24 bash "$0" --session

objects() { QT_QPA_PLATFORM=offscreen "$tool" dump "$1" | sed -n 's/^objects //p'; }
before=$(objects "$map")
after=$(objects "$home/work/maps/s2.tvd")
rw_say "objects: map $before, the saved file $after"
if [ -z "$after" ] || [ "$after" -le "$before" ]; then
    rw_fail "the opened file was not saved with the inserted cut-out"
    exit 1
fi
if ! cmp -s "$home/other/maps/s2.tvd" "$home/decoy.tvd"; then
    rw_fail "the file of the same name in the folder moved to was written"
    exit 1
fi
if [ -n "$(find "$home/xdg-data" -type f 2>/dev/null)" ]; then
    rw_fail "something went to the recovery folder:"
    find "$home/xdg-data" -type f >&2
    exit 1
fi
recent="$home/tervanda/tvdview.ini"
if ! grep -qxF "Item0=$home/work/maps/s2.tvd" "$recent"; then
    rw_fail "the recent list does not name the opened file first:"
    cat "$recent" >&2 || true
    exit 1
fi
rw_say "saved where it was opened; the recent list names it"

#!/bin/bash
# A map named on the command line, opened as the user meets it: tvdview in a
# real X window (bench/open_window.sh: a private virtual X server, the
# shipped settings) on a generated map large enough that its open takes a
# while. Passes when the window is on the screen before the map was read
# (its title does not name the map yet), and the picture the
# open leaves is the one a fresh redraw of the whole map gives (an open
# that stopped half way, idle, fails). The command scripts/bench.sh runs
# before each open (OPEN_BEFORE) must have run, once.
#
# usage: real_window_open.sh TVDVIEW TVDTOOL [OBJECTS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "$1")
tool=$(realpath "$2")
objects=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" gen "$objects" "$work/gen.tvd" >/dev/null 2>&1
out=$(OPEN_BEFORE="echo before >>$(printf %q "$work/before.txt")" OPEN_STALL_DIR=$work \
    bash "$here/../../bench/open_window.sh" "$exe" "$work/gen.tvd" 1) || {
    echo "$out"
    cat "$work"/open_window_stall_*.txt 2>/dev/null | head -n 80 >&2 || true
    echo "real_window_open: the open was not measured or stopped before its picture" >&2
    exit 1
}
echo "$out"
read -r window picture <<<"$(echo "$out" | sed -n 's/^open 1: window \([0-9.]*\) s, picture \([0-9.]*\) s.*/\1 \2/p')"
title=$(echo "$out" | sed -n 's/^open 1: first title: //p')
if [ -z "$window" ] || [ -z "$picture" ] || [ -z "$title" ]; then
    echo "real_window_open: no figures or no title in the output" >&2
    exit 1
fi
if [ "$(cat "$work/before.txt" 2>/dev/null)" != before ]; then
    echo "real_window_open: the command before the open did not run once" >&2
    exit 1
fi
# The title names the map once it was read: a window that came with the
# map's name came only after the reading.
case "$title" in
*gen.tvd*)
    echo "real_window_open: the window came at $window s titled '$title': only after the map was read" >&2
    exit 1
    ;;
esac
echo "real_window_open: window at $window s ('$title'), the map's picture at $picture s"

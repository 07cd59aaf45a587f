# What the real-window test scripts share: the program's private folders,
# waiting for its window, answering question boxes, leaving with Alt+X, and
# counting the map's colours in screenshots. Sourced; RW_NAME names the
# script in its messages.

rw_say() { echo "${RW_NAME:-real_window}: $*"; }
rw_fail() { echo "${RW_NAME:-real_window}: $*" >&2; }

# Every tool given must be on PATH (scripts/test.sh installs them).
rw_require() {
    local t
    for t in "$@"; do
        if ! command -v "$t" >/dev/null; then
            rw_fail "$t is missing (scripts/test.sh installs it)"
            exit 1
        fi
    done
}

# Runs COMMAND... inside a virtual X server of its own with one screen of
# SCREEN (WxHxD); its status is the command's. The display number is drawn
# at random from a wide range, not the lowest free one: a server that is
# ending removes its socket after it has given up its number, so the next
# server to take that number (another script of the same ctest -j run)
# would lose its socket and its clients could not connect. A number in use
# is refused by the server itself and another one is drawn.
rw_xvfb() {
    local screen=$1 n="" i try ready rc=0
    shift
    for try in $(seq 1 20); do
        n=$((1000 + RANDOM % 30000))
        # -noreset: the server would otherwise start over when its last
        # client leaves (the probe below), refusing the next one meanwhile.
        Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >"$home/xvfb.log" 2>&1 &
        rw_xpid=$!
        # Ours once its lock names it and it takes connections.
        ready=""
        for i in $(seq 1 300); do
            if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$rw_xpid" ] \
                && DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1; then
                ready=1
                break
            fi
            kill -0 "$rw_xpid" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$ready" ] && break
        kill "$rw_xpid" 2>/dev/null || true
        wait "$rw_xpid" 2>/dev/null || true
        rw_xpid=""
        n=""
    done
    if [ -z "$n" ]; then
        rw_fail "the virtual X server did not start"
        cat "$home/xvfb.log" >&2
        return 1
    fi
    DISPLAY=:$n "$@" || rc=$?
    kill "$rw_xpid" 2>/dev/null || true
    wait "$rw_xpid" 2>/dev/null || true
    rw_xpid=""
    return $rc
}

# At exit: the virtual X server, if one still runs, and the private folder.
rw_cleanup() {
    [ -n "${rw_xpid:-}" ] && kill "$rw_xpid" 2>/dev/null
    rm -rf "$home"
}

# A private program folder (the shipped data, no settings of the developer)
# in $home, removed at exit, a runtime folder of its own, so that no other
# test's macro service answers this one's program, and a config folder of
# its own for the toolkit's settings.
rw_home() {
    local data=$1
    home=$(mktemp -d)
    trap rw_cleanup EXIT
    cp -r "$data/LINIE" "$data/Polish.ini" "$home/"
    mkdir -m 700 "$home/run" "$home/config"
    export TERVANDA_HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb home
}

# The same, with a copy of the map in it that the test may change; sets map
# to the copy.
rw_home_with_map() {
    rw_home "$1"
    cp "$map" "$home/map.tvd"
    map=$home/map.tvd
}

# Waits for a visible window whose name matches PATTERN while PID runs
# (and, with --socket, for the macro socket too); sets wid. The program's
# output is in $home/out.log.
rw_wait_window() {
    local pid=$1 pattern=$2 socket=${3:-} i
    wid=""
    for i in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        if [ -n "$wid" ] && { [ -z "$socket" ] || [ -S "$XDG_RUNTIME_DIR/tvdview" ]; }; then
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            rw_fail "tvdview ended before its window appeared"
            cat "$home/out.log" >&2
            return 1
        fi
        sleep 0.2
    done
    rw_fail "no window ('$wid')${socket:+ or no macro socket}"
    [ -n "$socket" ] && ls -la "$XDG_RUNTIME_DIR" >&2
    cat "$home/out.log" >&2
    kill "$pid"
    return 1
}

# Waits until no visible window's name matches PATTERN (at most 60
# seconds); false when one is still there.
rw_wait_gone() {
    local i
    for i in $(seq 1 300); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}

# Waits for a visible window whose name matches PATTERN (at most 60
# seconds); prints its id, nothing when none came.
rw_find_window() {
    local w="" i
    for i in $(seq 1 300); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$w" ] && break
        sleep 0.2
    done
    echo "$w"
}

# The number of windows shown on the screen (menus included).
rw_shown() {
    xdotool search --onlyvisible --name "" 2>/dev/null | wc -l
}

# Waits until N windows are shown (at most 60 seconds): with no dialog
# open, a menu that opens is one window more.
rw_wait_shown() {
    local want=$1 i n
    for i in $(seq 1 300); do
        n=$(rw_shown)
        [ "$n" -eq "$want" ] && return 0
        sleep 0.2
    done
    rw_fail "$n windows shown, not $want"
    return 1
}

# A screenshot of the whole screen in FILE once the picture has stopped
# changing: three shots alike, half a second apart (at most 60 seconds), so
# a repaint held back by a busy machine is waited for.
rw_settled_shot() {
    local file=$1 prev="$home/settle-prev.png" same=0 i
    import -window root "$prev"
    for i in $(seq 1 120); do
        sleep 0.5
        import -window root "$file"
        if [ "$(differ "$prev" "$file")" = "0" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && return 0
        else
            same=0
            cp "$file" "$prev"
        fi
    done
    rw_fail "the screen kept changing for a minute"
    return 1
}

# No window manager runs here: gives the window the keyboard directly, and
# waits until it has it (a window just shown may not take it yet; keys sent
# before would be lost). At most 60 seconds.
rw_focus() {
    local i
    for i in $(seq 1 300); do
        xdotool windowfocus "$1" 2>/dev/null || true
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.2
    done
    rw_fail "window $1 never took the keyboard"
    return 1
}

# Presses KEY in every visible window but those given (the question
# boxes); true when there was one.
rw_answer_boxes() {
    local key=$1 box found=1
    shift
    for box in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        [[ " $* " == *" $box "* ]] && continue
        xdotool windowfocus "$box" 2>/dev/null || true
        xdotool key --clearmodifiers "$key" 2>/dev/null || true
        found=0
    done
    return $found
}

# Alt+X, the question about a changed map answered No (windows given after
# WID are left alone); the program must end within a minute (a sanitizer
# build on a busy machine takes seconds) with exit code 0.
rw_quit() {
    local pid=$1 wid=$2 i rc=0
    shift 2
    rw_focus "$wid"
    xdotool key --clearmodifiers alt+x
    for i in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        [ "$i" -eq 10 ] && { rw_answer_boxes n "$wid" "$@" || true; }
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        rw_fail "tvdview did not close on Alt+X; windows still shown:"
        local w
        for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
            echo "  $(xdotool getwindowname "$w" 2>/dev/null || true)" >&2
        done
        kill "$pid"
        return 1
    fi
    wait "$pid" || rc=$?
    if [ "$rc" -ne 0 ]; then
        rw_fail "tvdview ended with $rc"
        cat "$home/out.log" >&2
        return 1
    fi
}

# Pixels of one colour in a screenshot.
count() {
    convert "$2" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
        -format "%[fx:round(mean*w*h)]" info:
}
# Building and road pixels of a screenshot of the sample map.
map_pixels() {
    echo "$(count "rgb(255,0,0)" "$1") $(count "rgb(128,51,0)" "$1")"
}
# Pixels that differ between two screenshots.
differ() {
    local out
    out=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "${out%% *}"
}

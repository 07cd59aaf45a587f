#!/usr/bin/env python3
"""Watches one open of a map in tvdview's real window, as a user meets it.

Started inside an X server (DISPLAY set). Runs COMMAND (tvdview and the map,
behind taskset when asked), and measures from the start of the process:
  window   when its main window is first shown on the screen;
  picture  when the process last used CPU before falling idle (no CPU tick
           for SETTLE seconds) with its window shown: the end of the open
           and of the first drawing;
  cpu      the process's user + system time (all its threads) at that point.
Prints one line "window=S picture=S cpu=S" and leaves the process running;
its pid is written to PIDFILE; with OPEN_FIRST_TITLE set, the title the
window had when it was first seen is written to that file. Ends with
status 1 when the window never came, the process ended, or it kept
working past TIMEOUT seconds.

usage: open_window_watch.py PIDFILE SETTLE TIMEOUT COMMAND...
"""
import os
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line; after the
    # name they are the 12th and 13th.
    return int(fields[11]) + int(fields[12])


def shown_window(pid):
    """The id of a visible window of PID, or None."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    return out[0] if out else None


def window_name(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.rstrip("\n")


def main():
    pidfile, settle, timeout = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    command = sys.argv[4:]
    start = time.monotonic()
    log = open(os.environ.get("OPEN_LOG", os.devnull), "w")
    proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
    with open(pidfile, "w") as f:
        f.write("%d\n" % proc.pid)
    window = None
    last_ticks, last_change = -1, start
    while True:
        now = time.monotonic()
        if proc.poll() is not None:
            print("the program ended (status %d) before its picture came" % proc.returncode, file=sys.stderr)
            return 1
        try:
            ticks = cpu_ticks(proc.pid)
        except OSError:
            continue
        if ticks != last_ticks:
            last_ticks, last_change = ticks, now
        if window is None:
            wid = shown_window(proc.pid)
            if wid:
                window = time.monotonic() - start
                # The title the window had when it came: it names the map
                # only once the map was read.
                if os.environ.get("OPEN_FIRST_TITLE"):
                    with open(os.environ["OPEN_FIRST_TITLE"], "w") as f:
                        f.write(window_name(wid) + "\n")
        if window is not None and now - last_change >= settle:
            break
        if now - start > timeout:
            print("still working after %.0f s" % timeout, file=sys.stderr)
            return 1
        time.sleep(0.02)
    print("window=%.3f picture=%.3f cpu=%.3f" % (window, last_change - start, last_ticks / TICK))
    return 0


if __name__ == "__main__":
    sys.exit(main())

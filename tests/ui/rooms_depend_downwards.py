#!/usr/bin/env python3
"""The window's code stands in rooms one above another, and each room
includes only the rooms below it, so that a room can be read, built and
tested on what lies under it. From the bottom:

  buttons   src/ui/buttons
  base      the files at the top of src/ui that every room uses (modal
            showing, dialog set-up, file dialogs, the translation of
            captions, WindowHelpers, the drawing surface Paper, the recent
            files, and MapWindow: what the rooms see of the main window)
  picking, dialogs, tools, panels, tables   the rooms of src/ui
  windows   the window code of every other folder (src/geodesy/calc/window,
            src/raster/edit/window, ...): their dialogs, map tools and tool
            windows, which use the rooms of src/ui and are used by none
  commands, macros   src/ui/commands, src/ui/macros
  frame     the main window itself (Main, MainFile, MainMouse, MainLayers,
            Menus, MenuTable, AutosaveTimer)

The commands and the macros drive the whole window, so they alone may
include the frame's two faces, Main.h (the window) and Menus.h (the
command table); no other room includes the frame.

Every form of include is read: "ui/tools/X.h", <ui/tools/X.h>, a path
relative to the including file ("../tools/X.h", "X.h") and another
folder's "geodesy/calc/window/X.h". Prints each include that goes upwards
and fails when there is one."""
import os
import pathlib
import re
import sys

UI_ROOMS = ["picking", "dialogs", "tools", "panels", "tables"]
RANKS = ["buttons", "base"] + UI_ROOMS + ["windows", "commands", "macros", "frame"]
FRAME = {"Main", "MainFile", "MainMouse", "MainLayers", "Menus", "MenuTable", "AutosaveTimer"}
# The frame's headers that the rooms driving the whole window may include.
FRAME_FACES = {"Main.h", "Menus.h"}
DRIVERS = {"commands", "macros"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(rel):
    """The room of a path relative to src/ (a PurePosixPath), or None for
    a file outside the window's code."""
    parts = rel.parts
    if parts[0] == "ui":
        if len(parts) == 2:
            return "frame" if rel.stem in FRAME else "base"
        return parts[1] if parts[1] in RANKS else None
    if "window" in parts[:-1]:
        return "windows"
    return None


def resolve(src, path, bracket, name):
    """The included file as a path relative to src/, or None when it lies
    outside src/ (Qt, the standard library)."""
    candidates = []
    if bracket == '"':
        candidates.append(path.parent / name)
    candidates.append(src / name)
    for c in candidates:
        c = pathlib.Path(os.path.normpath(c))
        if c.is_file():
            try:
                return pathlib.PurePosixPath(c.relative_to(src).as_posix())
            except ValueError:
                return None
    # A file that is not there (yet) is judged by its name as written.
    if name.startswith("."):
        c = pathlib.Path(os.path.normpath(path.parent / name))
        try:
            return pathlib.PurePosixPath(c.relative_to(src).as_posix())
        except ValueError:
            return None
    return pathlib.PurePosixPath(name)


def faults_in(src):
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        room = room_of(pathlib.PurePosixPath(path.relative_to(src).as_posix()))
        if room is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(src, path, m.group(1), m.group(2))
            if target is None:
                continue
            up = room_of(target)
            if up is None or RANKS.index(up) <= RANKS.index(room):
                continue
            if up == "frame" and room in DRIVERS and target.name in FRAME_FACES:
                continue
            faults.append(f"{path.relative_to(src.parent)}:{number}: {line.strip()} ({room} includes {up})")
    return faults


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    faults = faults_in(src)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) go up; the rooms from the bottom: {', '.join(RANKS)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

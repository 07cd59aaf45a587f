#!/usr/bin/env python3
"""The rooms of src/ui stand one above another and each includes only the
rooms below it, so that a room can be read, built and tested on what lies
under it. The window's frame at the top of src/ui includes every room;
the rest of the top (what every room uses) includes only the buttons.
Prints each include that goes upwards and fails when there is one."""
import pathlib
import re
import sys

# Bottom to top.
ROOMS = ["buttons", "picking", "dialogs", "tools", "panels", "tables", "commands", "macros"]
FRAME = {"Main", "MainFile", "MainMouse", "Menus", "MenuTable"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"ui/([A-Za-z_]+)/')


def rank_of(path, ui):
    rel = path.relative_to(ui)
    if len(rel.parts) == 1:
        return None if path.stem in FRAME else 0
    return ROOMS.index(rel.parts[0])


def main():
    ui = pathlib.Path(sys.argv[1]) / "ui"
    faults = []
    for path in sorted(ui.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rank = rank_of(path, ui)
        if rank is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in ROOMS:
                continue
            if ROOMS.index(m.group(1)) > rank:
                faults.append(f"{path.relative_to(ui.parent)}:{number}: {line.strip()}")
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) go up; the rooms from the bottom: {', '.join(ROOMS)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

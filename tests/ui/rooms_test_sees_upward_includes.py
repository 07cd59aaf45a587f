#!/usr/bin/env python3
"""The room test (rooms_depend_downwards.py) sees an upward include in
every form it may be written: each case below adds one include to a copy of
src/ and the test must name that line; the copy as it is must pass."""
import pathlib
import shutil
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import rooms_depend_downwards as rooms  # noqa: E402

# (file that gets the line, the line): each goes up.
CASES = [
    ("ui/tools/ArcTool.cpp", '#include "ui/Main.h"'),
    ("ui/tools/MPan.cpp", '#include "geodesy/points/window/PktDlg.h"'),
    ("ui/tools/MPan.h", '#include "raster/calib/window/MCalib.h"'),
    ("ui/dialogs/FontDlg.cpp", '#include "../tools/LineTool.h"'),
    ("ui/dialogs/FontDlg.cpp", "#include <ui/tables/K1.h>"),
    ("ui/dialogs/FontDlg.cpp", '#  include "ui/commands/CalcCommands.h"'),
    ("ui/buttons/SpeedButton.cpp", '#include "ui/WindowHelpers.h"'),
    ("ui/Paper.cpp", '#include "ui/Main.h"'),
    ("ui/WindowHelpers.cpp", '#include "Menus.h"'),
    ("ui/tables/K1.cpp", '#include "ui/macros/MacroServer.h"'),
    ("geodesy/calc/window/Meas_pnl.cpp", '#include "ui/Menus.h"'),
    ("raster/edit/window/MEdit.cpp", '#include "ui/commands/CalcCommands.h"'),
    ("raster/edit/window/MEdit.cpp", '#include "ui/Main.h"'),
]


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        copy = pathlib.Path(tmp) / "src"
        shutil.copytree(src, copy, ignore=shutil.ignore_patterns("*.in", "*.txt", "*.py"))
        if rooms.faults_in(copy):
            failures.append("the copy as it is has upward includes")
        for rel, line in CASES:
            path = copy / rel
            before = path.read_text(encoding="utf-8")
            path.write_text(before + line + "\n", encoding="utf-8")
            number = before.count("\n") + 1
            named = [f for f in rooms.faults_in(copy) if f.startswith(f"src/{rel}:{number}:")]
            if not named:
                failures.append(f"not seen: {line} in {rel}")
            path.write_text(before, encoding="utf-8")
        # The commands and the macros drive the whole window.
        for rel in ("ui/commands/CalcCommands.cpp", "ui/macros/DdeMacro.cpp"):
            path = copy / rel
            before = path.read_text(encoding="utf-8")
            path.write_text(before + '#include "ui/Main.h"\n#include "ui/Menus.h"\n', encoding="utf-8")
            if rooms.faults_in(copy):
                failures.append(f"the frame's faces refused in {rel}")
            path.write_text(before, encoding="utf-8")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

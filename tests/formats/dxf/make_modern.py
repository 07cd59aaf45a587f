#!/usr/bin/python3
"""Writes DXF drawings of several versions with Polish names and texts with
ezdxf, and prints what ezdxf itself reads back from each, as JSON.

usage: make_modern.py OUTDIR

Files (one per version and code page):
  r12_1250, r2000_1250   the code page ANSI_1250, bytes in Windows-1250;
  r2000_1252             ezdxf's default ANSI_1252: letters outside it are
                         written as \\U+XXXX, names included;
  r2007, r2018           UTF-8, whatever the code page says (ANSI_1252).
Each holds the layer "DZIAŁKI" (table entry and entities), a line type
"PRZERYWANA_Ł", a block "STUDNIA_Ż" inserted once, a TEXT turned 15° and,
from R2000 on, an MTEXT turned 30° through group 50 and one turned 120°
through its direction vector (group 11).
"""
import json
import math
import os
import sys

import ezdxf

LAYER = "DZIAŁKI"
LTYPE = "PRZERYWANA_Ł"
BLOCK = "STUDNIA_Ż"
TEXT = "Zażółć gęślą jaźń"
MTEXT = "ŁĄKA Źródło"
MTEXT2 = "Ćma ŚĘŃ"

VERSIONS = {
    "r12_1250": ("R12", "ANSI_1250"),
    "r2000_1250": ("R2000", "ANSI_1250"),
    "r2000_1252": ("R2000", None),
    "r2007": ("R2007", None),
    "r2018": ("R2018", None),
}


def write(path, version, codepage):
    doc = ezdxf.new(version)
    if codepage:
        doc.header["$DWGCODEPAGE"] = codepage
        doc.encoding = "cp" + codepage[5:]
    doc.linetypes.add(LTYPE, pattern=[0.6, 0.5, -0.1], description="- - -")
    doc.layers.add(LAYER, color=3)
    blk = doc.blocks.new(name=BLOCK)
    blk.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": LAYER, "linetype": LTYPE})
    msp.add_text(TEXT, dxfattribs={"layer": LAYER, "insert": (5, 6), "height": 2.5, "rotation": 15})
    msp.add_blockref(BLOCK, (20, 30), dxfattribs={"layer": LAYER})
    if version != "R12":
        m = msp.add_mtext(MTEXT, dxfattribs={"layer": LAYER, "insert": (40, 50), "char_height": 2.0})
        m.dxf.rotation = 30
        m2 = msp.add_mtext(MTEXT2, dxfattribs={"layer": LAYER, "insert": (60, 70), "char_height": 2.0})
        a = math.radians(120)
        m2.dxf.text_direction = (math.cos(a), math.sin(a), 0)
    doc.saveas(path)


def read(path):
    # ezdxf 0.18 cannot read back the escapes it writes itself for a layer
    # of an entity with sub-entities: such a file gets null, and the test
    # takes the reading of the same drawing in another code page.
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFError:
        return None
    out = {"version": doc.dxfversion, "layers": [], "texts": [], "mtexts": [], "inserts": [], "linetypes": []}
    for layer in doc.layers:
        out["layers"].append(layer.dxf.name)
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "TEXT":
            out["texts"].append({"text": e.dxf.text, "layer": e.dxf.layer, "angle": e.dxf.rotation})
        elif kind == "MTEXT":
            out["mtexts"].append({"text": e.plain_text(), "layer": e.dxf.layer, "angle": e.get_rotation()})
        elif kind == "INSERT":
            out["inserts"].append({"name": e.dxf.name, "layer": e.dxf.layer})
        elif kind == "LINE":
            out["linetypes"].append(e.dxf.linetype)
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seen = {}
    for name, (version, codepage) in VERSIONS.items():
        path = os.path.join(out, name + ".dxf")
        write(path, version, codepage)
        seen[name] = read(path)
    json.dump(seen, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()

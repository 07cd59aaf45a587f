#!/usr/bin/env python3
"""Writes the objects of a map as a plain DXF R12 file, for timing GDAL's
reader on the same objects as the map reader.

Input: the output of `tvdtool dump MAP --objects` (its format is in the
tool's usage). Output: DXF R12 in Windows-1250, one entity per object
(lines as POLYLINE with their vertices, texts as TEXT, multi-line texts as
one TEXT per line, free points as POINT with their height and a TEXT with
their number, symbols as INSERT of a block named by the code), on layers
named as the map's. DXF x is the map's Y (easting), y its X (northing).

usage: dump_to_dxf.py DUMP.txt OUT.dxf
"""
import re
import sys

FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)')


def unquote(v):
    if not v.startswith('"'):
        return v
    out, s, i = [], v[1:-1], 0
    while i < len(s):
        c = s[i]
        if c == "\\":
            n = s[i + 1]
            if n == "x":
                out.append(chr(int(s[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def fields(line):
    return {k: unquote(v) for k, v in FIELD.findall(line)}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layers = {0: "0"}
    objects = []  # (fields, vertices, lines)
    with open(sys.argv[1], encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("layer number="):
                d = fields(line)
                layers[int(d["number"])] = d["name"] or str(1000 + int(d["number"]))
            elif line.startswith("object "):
                objects.append((fields(line), [], []))
            elif line.startswith("  vertex ") and objects:
                _, i, x, y = line.split()
                objects[-1][1].append((float(x), float(y)))
            elif line.startswith("  line ") and objects:
                objects[-1][2].append(unquote(line.split(" ", 4)[4]))

    out = []
    put = out.append

    def group(code, value):
        put("%3d\n%s\n" % (code, value))

    def real(v):
        return "%.4f" % v

    def safe(name):
        return re.sub(r"[^0-9A-Za-z_$-]", "_", name)[:31] or "0"

    codes = sorted({o[0]["code"] for o in objects if o[0].get("class") == "T_Symbol"})
    group(0, "SECTION"); group(2, "HEADER")
    group(9, "$ACADVER"); group(1, "AC1009")
    group(9, "$DWGCODEPAGE"); group(3, "ANSI_1250")
    group(0, "ENDSEC")
    group(0, "SECTION"); group(2, "TABLES")
    group(0, "TABLE"); group(2, "LAYER"); group(70, len(layers))
    for number, name in sorted(layers.items()):
        group(0, "LAYER"); group(2, safe(name)); group(70, 0); group(62, 7); group(6, "CONTINUOUS")
    group(0, "ENDTAB")
    group(0, "ENDSEC")
    group(0, "SECTION"); group(2, "BLOCKS")
    for code in codes:
        group(0, "BLOCK"); group(8, "0"); group(2, "S" + safe(code)); group(70, 0)
        group(10, real(0)); group(20, real(0)); group(30, real(0))
        group(0, "CIRCLE"); group(8, "0"); group(10, real(0)); group(20, real(0)); group(30, real(0))
        group(40, real(0.5))
        group(0, "ENDBLK"); group(8, "0")
    group(0, "ENDSEC")
    group(0, "SECTION"); group(2, "ENTITIES")
    for d, vertices, verses in objects:
        cls = d.get("class")
        x, y = float(d["x"]), float(d["y"])
        layer = safe(layers.get(int(d["layer"]), "0"))
        if cls == "T_Line":
            group(0, "POLYLINE"); group(8, layer); group(66, 1)
            group(10, real(0)); group(20, real(0)); group(30, real(0)); group(70, 0)
            for vx, vy in vertices:
                group(0, "VERTEX"); group(8, layer)
                group(10, real(y + vy)); group(20, real(x + vx)); group(30, real(0))
            group(0, "SEQEND"); group(8, layer)
        elif cls == "T_Text":
            group(0, "TEXT"); group(8, layer)
            group(10, real(y)); group(20, real(x)); group(30, real(0))
            group(40, real(int(d["size"]) / 4)); group(1, d["text"]); group(50, real(float(d["angle"])))
        elif cls == "T_Memo":
            step = int(d["size"]) / 4 * 1.5
            for i, verse in enumerate(verses):
                group(0, "TEXT"); group(8, layer)
                group(10, real(y)); group(20, real(x - i * step)); group(30, real(0))
                group(40, real(int(d["size"]) / 4)); group(1, verse); group(50, real(float(d["angle"])))
        elif cls == "T_Free_Point":
            group(0, "POINT"); group(8, layer)
            group(10, real(y)); group(20, real(x)); group(30, real(float(d["height"])))
            if d["number"]:
                group(0, "TEXT"); group(8, layer)
                group(10, real(y + 0.5)); group(20, real(x + 0.5)); group(30, real(0))
                group(40, real(1.0)); group(1, d["number"])
        elif cls == "T_Symbol":
            group(0, "INSERT"); group(8, layer); group(2, "S" + safe(d["code"]))
            group(10, real(y)); group(20, real(x)); group(30, real(0))
            group(50, real(float(d["angle"]) * 57.29577951308232))
    group(0, "ENDSEC")
    group(0, "EOF")
    with open(sys.argv[2], "wb") as f:
        f.write("".join(out).replace("\n", "\r\n").encode("cp1250", errors="replace"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The EWMAPA drawing with layer definitions (export type 2) of a map, written
from `tvdtool dump --objects` of it by the rules of the format alone: an
independent writer to hold the program's export against.

    ewmapa_oracle.py DUMP.txt OUT.ewm

Lines, symbols and texts (the objects of the sample maps); multi-line texts
and arcs are refused. Reals as C's "%.8f", a value that rounds to zero
without its minus sign; CP1250, CR LF.
"""
import re
import sys

FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)')


def fields(line):
    out = {}
    for k, v in FIELD.findall(line):
        out[k] = v[1:-1] if v.startswith('"') else v
    return out


def fixed(v, n):
    s = "%.*f" % (n, v)
    if s.startswith("-") and set(s[1:]) <= set("0."):
        s = s[1:]
    return s


def base(name):
    i = name.find(" podw.")
    return name if i < 0 else name[:i]


def sub_number(layer):
    i = layer["name"].find(" podw.")
    if i >= 0:
        try:
            return int(layer["name"][i + 6:i + 106].strip())
        except ValueError:
            pass
    return int(layer["sublayer"])


def line_type(code):
    return {0: 1, 1: 3, 2: 3, 4: 2, 10: 4}.get(code, 15)


def text_height(size):
    return {4: 1.0, 9: 1.8, 10: 2.5, 14: 3.5, 20: 5.0, 28: 7.0}.get(size, size / 4)


def keypad(h, v):
    if 0 <= h <= 2 and 0 <= v <= 2:
        return (2 - v) * 3 + 1 + h
    return 7


def definition(layer, kind):
    b = base(layer["name"])
    colour = "%06X" % int(layer["colour"])
    l = ["***", "Typ warstwy=" + kind, "Nazwa warstwy=" + b, "Pełna nazwa warstwy=" + b, "**",
         "Numer podwarstwy=" + layer["sublayer"], "Nazwa podwarstwy=", "Pełna nazwa podwarstwy=",
         "Kolor=" + colour, "Kolor dla wyrysu=" + colour, "Widoczna=" + ("T" if layer["visible"] == "1" else "N"),
         "Nie podlega obcinaniu=N", "Dolny warunek wyświetlania= 0.00000000000000E+0000",
         "Górny warunek wyświetlania= 0.00000000000000E+0000", "Grubość= " + fixed(float(layer["width"]) / 10, 2),
         "Przeskalowanie grubości 1:500= 5.00000000000000E-0001",
         "Przeskalowanie grubości 1:1000= 1.00000000000000E+0000",
         "Przeskalowanie grubości 1:2000= 2.00000000000000E+0000",
         "Przeskalowanie grubości 1:5000= 5.00000000000000E+0000", "Pochylony=T", "Pod kątem=T", "Zatrzask=0",
         "Stała wysokość=N", "Automatyczna grubość=N", "Wysokość w pikselach=N", "Wysokość= 1.00000000000000E+0000",
         "Justyfikacja=5", "Stała justyfikacja=N", "Mnożnik 1:500= 5.00000000000000E-0001",
         "Mnożnik 1:1000= 1.00000000000000E+0000", "Mnożnik 1:2000= 2.00000000000000E+0000",
         "Mnożnik 1:5000= 5.00000000000000E+0000", "Zasłania warstwę=", "Zasłania podwarstwy=",
         "Skalowanie i rastrowe symbole=0"]
    for k in range(1, 8):
        l += ["Nazwa czcionki%d=" % k, "Pogrubienie czcionki%d=N" % k, "Pochylenie czcionki%d=N" % k,
              "Podkreślenie czcionki%d=N" % k, "Przekreślenie czcionki%d=N" % k]
    return l


def main(dump, out):
    layers, objects, scale = [], [], 500
    for raw in open(dump, encoding="utf-8"):
        line = raw.rstrip("\n")
        if line.startswith("scale "):
            scale = int(line.split()[1])
        elif line.startswith("layer "):
            layers.append(fields(line))
        elif line.startswith("object "):
            objects.append(dict(fields(line), vertices_list=[]))
        elif line.startswith("  vertex ") and objects:
            _, _, x, y = line.split()[:4]
            objects[-1]["vertices_list"].append((float(x), float(y)))
    default = {"name": "0", "colour": "0", "width": "1.3", "sublayer": "0", "visible": "1"}
    by_number = {int(l["number"]): l for l in layers}
    by_number[0] = default

    lines = ["mtTypExportu=2"]
    for l in [default] + layers:
        lines += definition(l, "T") + definition(l, "L")
    lines.append("****")
    last = [None, None]
    first = [True]

    def header(obj, code):
        layer = by_number.get(int(obj["layer"]))
        name = "0" if layer is None else base(layer["name"])[:40]
        if [name, code] == last:
            return
        last[:] = [name, code]
        if not first[0]:
            lines.append("**")
        first[0] = False
        lines.append("%s %d" % (name, code))

    def sub(obj):
        layer = by_number.get(int(obj["layer"]))
        return 0 if layer is None else sub_number(layer)

    for o in objects:
        if o["class"] in ("T_Arc", "T_Memo"):
            sys.exit("not a sample map: " + o["class"])
        if o["class"] != "T_Line":
            continue
        header(o, 151)
        s = sub(o)
        t = line_type(int(o["linecode"]))
        kind = t * 16 + (8 if float(o["width"]) >= 5.0 else 0)
        code = "0" if t != 15 else o["linecode"][:20]
        ox, oy = float(o["x"]), float(o["y"])
        v = [(ox + x, oy + y) for x, y in o["vertices_list"]]
        for (x1, y1), (x2, y2) in zip(v, v[1:]):
            lines.append("0 %d %d %s %s %s %s %s %s" % (s, kind, fixed(x1, 8), fixed(y1, 8), fixed(x2, 8),
                                                        fixed(y2, 8), code, fixed(scale / 1000, 2)))
    for o in objects:
        if o["class"] not in ("T_Symbol", "T_Text"):
            continue
        header(o, 249)
        s = sub(o)
        x, y = fixed(float(o["x"]), 8), fixed(float(o["y"]), 8)
        if o["class"] == "T_Symbol":
            codes = (["SLU"] if o["code"] in ("515a", "LAT1") else []) + ([o["code"][:20]] if o["code"] else [])
            for c in codes:
                lines.append('0 %d %s %s %s %s 5 "ţ%s"' % (s, x, y, fixed(scale / 1000, 8),
                                                          fixed(-float(o["angle"]) * 57.29577951308, 8), c))
        else:
            leader = float(o["xo"]) != -999999
            flags = keypad(int(o["horizjust"]), int(o["vertjust"])) + (16 if o["underline"] == "1" else 0) \
                + (32 if leader else 0)
            tail = " %s %s" % (fixed(float(o["xo"]), 8), fixed(float(o["yo"]), 8)) if leader else ""
            lines.append('0 %d %s %s %s %s %d%s "%s"' % (s, x, y, fixed(text_height(int(o["size"])), 8),
                                                        fixed(360 - float(o["angle"]), 8), flags, tail, o["text"]))
    with open(out, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1250"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

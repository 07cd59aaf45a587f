#!/usr/bin/env python3
"""Writes data/MAPY/sample.tvd.txt, the sample map of the README's run
command: a street with the parcels on both sides, buildings, a land-use
boundary, a water main with its hydrants, valves and a manhole, a sewer
manhole, street lamps, leafy and fruit trees in the gardens, the parcel numbers, a few surveyed boundary points with their
marks and arcs, at 1:500 in plane
coordinates of the 2000 system (zone 7). The build turns the UTF-8 text into
the map file proper (Windows-1250, CR LF).

Run from the repository's folder: python3 scripts/make_sample_map.py
"""

import math
import os

X0, Y0 = 5790000.0, 7500000.0  # lower-left corner of the sheet (northing, easting)

# Layers: number, name, colour (red in the low byte), line code, width, visible.
LAYERS = [
    (1, "Działki", 0x000000, 0, 1.3, True),
    (2, "Budynki", 0x0000FF, 0, 2.5, True),
    (3, "Drogi", 0x003380, 0, 1.8, True),
    (4, "Użytki", 0x008000, 106, 1.3, True),
    (5, "Uzbrojenie", 0xFF0000, 1, 1.3, True),
    (6, "Projekt", 0x808080, 2, 1.3, False),
]

LINE_TYPES = [
    (0, "Linia ciągła", ""),
    (1, "Linia przerywana", "20 -10"),
    (2, "Linia przerywana krótka", "10 -5"),
    (106, "Granica użytku gruntowego", "10 -10"),
]

# Symbols of the K-1 table at 1:500 the map places. A map that is opened
# draws its symbols from its own [SYMBOLS] section (the table is read only
# under the RefreshSymbols setting), so their definitions are copied from
# the table into it.
SYMBOL_CODES = ["202", "941", "945", "607", "609", "610", "627", "515a"]


def table_symbols(codes):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "SYMBOLE", "SK1_500.txt")
    found = {}
    with open(path, encoding="utf-8") as f:
        for row in f:
            cells = row.rstrip("\n").split("\t")
            if row.startswith("#") or len(cells) != 6 or cells[0] not in codes:
                continue
            code, _, name, desc, rotate, width = cells
            found[code] = (name, desc, rotate, real(float(width)))
    missing = [c for c in codes if c not in found]
    if missing:
        raise SystemExit("make_sample_map.py: SK1_500.txt lacks " + ", ".join(missing))
    return [(c,) + found[c] for c in codes]


out = []
node_id = 1000


def w(*lines):
    out.extend(str(x) for x in lines)


def real(v):
    return "%.4f" % v


def trailer(x, y, layer, color):
    global node_id
    node_id += 7
    w("`", real(x), real(y), layer, color, 0, node_id, "%.15f" % 45000.5, "~")


def line(points, layer, color, code=0, width=1.3, name="", brush_color=None, brush_style=-1):
    """A line record; points are absolute (northing, easting) offsets from the sheet corner."""
    ox, oy = X0 + points[0][0], Y0 + points[0][1]
    w(2, code, real(width), real(-999999), len(points))
    w(name, 0, color if brush_color is None else brush_color, brush_style)
    for px, py in points:
        w(1, real(X0 + px - ox), real(Y0 + py - oy))
    trailer(ox, oy, layer, color)


def text(x, y, s, layer, color, size=8, angle=0.0, font="Arial"):
    w(4, real(182.0), real(angle), s, font, size, "False", "False", "False", "False")
    w(0, 0, 0, real(-999999), real(-999999), 0, 0, "")
    trailer(X0 + x, Y0 + y, layer, color)


def rect(x1, y1, x2, y2):
    return [(x1, y1), (x1, y2), (x2, y2), (x2, y1), (x1, y1)]


def building(cx, cy, a, b, turn):
    """A rectangle a (along X) by b (along Y) centred at (cx, cy), turned by `turn` degrees."""
    t = math.radians(turn)
    pts = []
    for dx, dy in ((-a / 2, -b / 2), (-a / 2, b / 2), (a / 2, b / 2), (a / 2, -b / 2), (-a / 2, -b / 2)):
        pts.append((cx + dx * math.cos(t) - dy * math.sin(t), cy + dx * math.sin(t) + dy * math.cos(t)))
    return pts


# Header.
w("[VERSION]", 50, "[PARAMETERS]", 500)
w(real(X0 + 20), real(Y0 - 10), real(X0 + 180), real(Y0 + 310))
w(real(X0 + 20), real(Y0 - 10), real(X0 + 180), real(Y0 + 310))
w("", 0, "")

w("[LAYERS]")
for number, name, color, code, width, visible in LAYERS:
    w("[Layer]", number, name, color, code, real(width), 0, 1 if visible else 0)
    w("Arial", 8, "False", "False", "False", "False", 0)
w("[BLOCKS]", "[SYMBOLS]")
for code, name, desc, rotate, width in table_symbols(SYMBOL_CODES):
    w("[Symbol]", code, name, desc, rotate, width)
w("[LINES]")
for code, name, desc in LINE_TYPES:
    w("[Line]", code, name, desc)
w("[OBJECTS]")

# The street: the road parcel is 12 m wide, the carriageway 7 m; the water
# main runs along the axis.
line([(102.5, -5), (102.5, 305)], 3, 0x003380, width=1.8)
line([(109.5, -5), (109.5, 305)], 3, 0x003380, width=1.8)
line([(106, -5), (106, 305)], 5, 0xFF0000, code=1)

# Parcels north of the street (X 112..170) and south of it (X 30..100).
north = [0, 32, 62, 95, 128, 160, 205, 250, 300]
south = [0, 45, 80, 122, 170, 212, 258, 300]
numbers = iter(range(101, 200))
for ys, (x1, x2) in ((north, (112, 170)), (south, (30, 100))):
    for y1, y2 in zip(ys, ys[1:]):
        line(rect(x1, y1, x2, y2), 1, 0x000000)
        text((x1 + x2) / 2 + 6, (y1 + y2) / 2 - 3, "%d/%d" % (next(numbers), 2), 1, 0x000000)

# Houses on most parcels, set back from the street, and a few outbuildings.
houses = [
    (126, 16, 10, 12, 0), (127, 47, 11, 13, 2), (125, 78, 12, 10, 0), (128, 111, 10, 14, -3),
    (126, 144, 11, 11, 0), (127, 182, 12, 16, 1), (126, 227, 10, 13, 0), (129, 275, 14, 18, 0),
    (86, 22, 11, 12, 0), (85, 62, 10, 11, -2), (86, 101, 12, 13, 0), (84, 146, 14, 20, 0),
    (86, 191, 10, 12, 3), (85, 235, 11, 12, 0), (86, 279, 12, 14, 0),
]
for cx, cy, a, b, turn in houses:
    line(building(cx, cy, a, b, turn), 2, 0x0000FF, width=2.5, brush_color=0x0000FF, brush_style=3)
for cx, cy, a, b, turn in ((150, 20, 5, 6, 0), (155, 112, 6, 8, 0), (50, 150, 6, 9, 0), (48, 280, 5, 7, 0)):
    line(building(cx, cy, a, b, turn), 2, 0x0000FF, width=1.8)

# Land-use boundary between the gardens and the arable land in the south.
line([(60, 0), (58, 80), (61, 170), (60, 300)], 4, 0x008000, code=106)

# A planned footpath (layer hidden).
line([(112, 160), (170, 160)], 6, 0x808080, code=2)

text(106, 150, "ul. Lipowa", 3, 0x003380, size=10)

# The Polish letters in both kinds of font: the program's stroke font and a
# screen font (4 mm high at 1:500).
text(175, 20, "Zażółć gęślą jaźń", 3, 0x003380, size=16, font="#Wektorowy")
text(175, 160, "Zażółć gęślą jaźń", 3, 0x003380, size=16)

def free_point(x, y, number, height, code, layer, color, dx=1, dy=1):
    w(0, number, real(height), code, dx, dy, *(["0"] * 8))
    trailer(X0 + x, Y0 + y, layer, color)


def arc(xs, ys, r, start, end, layer, color, code=0, width=1.3):
    """An arc about (xs, ys) counter-clockwise on the map from the point
    `start` to the point `end` (offsets from the centre), every 10 degrees.
    The reader turns an arc record into its polyline, so the map holds the
    polyline itself and reads back as it was written."""
    a0 = math.atan2(start[1], start[0])
    a1 = math.atan2(end[1], end[0])
    sweep = (a0 - a1) % (2 * math.pi) or 2 * math.pi
    n = max(2, int(round(math.degrees(sweep) / 10)))
    pts = [(xs + r * math.cos(a0 - sweep * i / n), ys + r * math.sin(a0 - sweep * i / n)) for i in range(n + 1)]
    line(pts, layer, color, code=code, width=width)


# Surveyed boundary points at the corners of the northern parcels, with
# their heights and codes.
for i, (px, py) in enumerate(((112, 0), (112, 32), (112, 62), (170, 0), (170, 32), (170, 62))):
    free_point(px, py, "%d" % (201 + i), 212.35 + 0.07 * i, "GRD", 1, 0x000000)

# The carriageway ends in a half circle at its eastern end, and a well
# stands in the garden of the last northern parcel.
arc(106, 305, 3.5, (-3.5, 0), (3.5, 0), 3, 0x003380, width=1.8)
arc(150, 230, 0.75, (0, 1), (0, 1), 5, 0xFF0000)


def symbol(x, y, code, layer, color, angle=0.0, number=""):
    """A symbol of the table placed at (x, y), turned by `angle` radians."""
    w(3, number, real(angle), real(0), code)
    trailer(X0 + x, Y0 + y, layer, color)


# The marks of the stabilised boundary points.
for px, py in ((112, 0), (112, 32), (112, 62), (170, 0), (170, 32), (170, 62)):
    symbol(px, py, "202", 1, 0x000000)

# The water main's fittings: valves on the main where the hydrants branch
# off and between them, hydrants in the northern verge, a water manhole; a
# sewer manhole in the southern half of the carriageway; street lamps in
# the southern verge.
for py in (40, 120, 200):
    symbol(106, py, "609", 5, 0xFF0000)
for py in (42, 202):
    line([(106, py), (110.5, py)], 5, 0xFF0000, code=1)
    symbol(110.8, py, "607", 5, 0xFF0000)
symbol(106, 262, "610", 5, 0xFF0000)
symbol(104, 250, "627", 5, 0xFF0000)
for py in (20, 100, 180, 260):
    symbol(101.5, py, "515a", 5, 0xFF0000)

# Trees in the gardens behind the houses: leafy trees and fruit trees, one
# of each side by side at the back of the first northern parcel.
for px, py in ((160, 48), (157, 82), (163, 140), (142, 252), (158, 286), (70, 28), (73, 128), (68, 232), (162, 10)):
    symbol(px, py, "941", 4, 0x008000)
for px, py in ((148, 70), (152, 96), (146, 190), (72, 60), (66, 100), (70, 180), (74, 268), (162, 16)):
    symbol(px, py, "945", 4, 0x008000)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "MAPY", "sample.tvd.txt")
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(out) + "\n")

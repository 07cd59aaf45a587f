#!/usr/bin/env python3
"""Writes data/MAPY/mapa_zas.tvd.txt, the frame of a base-map sheet into
which Mapa > Wstaw w ramkę mapy zas. cuts a sheet of the open map.

The frame is drawn for 1:1000 (one metre of the template is one millimetre
of paper): the 500 x 800 m sheet of that scale has its south-west corner at
the template point X 65, Y 80 (65 mm up and 80 mm right on paper), with a
margin around it for the labels. The program scales the frame to the map's
scale and moves it onto the sheet. Texts whose attribute name is one of the
keys below get their values (the designation, the corner coordinates, the
neighbours' designations, the scale); their attribute is visible so that
they draw as ordinary texts. The build turns the UTF-8 text into the map
file proper (Windows-1250, CR LF).

Run from the repository's folder: python3 scripts/make_sheet_frame.py
"""

import os

out = []
node_id = 100

# Sheet in template metres (northing X, easting Y).
SX0, SY0, SX1, SY1 = 65.0, 80.0, 565.0, 880.0


def w(*lines):
    out.extend(str(x) for x in lines)


def real(v):
    return "%.4f" % v


def trailer(x, y, layer, color):
    global node_id
    node_id += 1
    w("`", real(x), real(y), layer, color, 0, node_id, "%.15f" % 45000.5, "~")


def line(points, width, layer=1, color=0):
    ox, oy = points[0]
    w(2, 0, real(width), real(-999999), len(points))
    w("", 0, color, -1)
    for px, py in points:
        w(1, real(px - ox), real(py - oy))
    trailer(ox, oy, layer, color)


def text(x, y, s, attr="", size=10, bold=False, hj=0, angle=0.0):
    """hj 0 left, 1 centred, 2 right; the text's point is its lower edge."""
    w(4, real(182.0 + hj / 10), real(angle), s, "Arial", size, "True" if bold else "False", "False", "False",
      "False")
    w(0, hj, 0, real(-999999), real(-999999), 0, 1 if attr else 0, attr)
    trailer(x, y, 1, 0)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]


w("[VERSION]", 50, "[PARAMETERS]", 1000)
w(real(0), real(0), real(650), real(960))
w(real(0), real(0), real(650), real(960))
# No coordinate system line: the frame keeps the setting of the map it frames.
w("", "", "")
w("[LAYERS]")
w("[Layer]", 1, "Ramka", 0, 0, real(1.3), 0, 1)
w("Arial", 10, "False", "False", "False", "False", 0)
w("[BLOCKS]", "[SYMBOLS]", "[LINES]")
w("[Line]", 0, "Linia ciągła", "")
w("[OBJECTS]")

# The sheet's edge and the outer frame.
line(rect(SX0, SY0, SX1, SY1), 3.0)
line(rect(20.0, 20.0, 630.0, 940.0), 5.0)

cy = (SY0 + SY1) / 2
cx = (SX0 + SX1) / 2
text(605, cy, "#godlo", "#godlo", size=24, bold=True, hj=1)
text(588, cy, "#g_skal", "#g_skal", size=16, hj=1)
text(605, 30, "MAPA ZASADNICZA", size=16, bold=True)
# Neighbours: above, below, left and right of the sheet.
text(570, cy, "#g_up", "#g_up", size=12, hj=1)
text(50, cy, "#g_down", "#g_down", size=12, hj=1)
text(cx, 70, "#g_left", "#g_left", size=12, hj=2)
text(cx, 890, "#g_righ", "#g_righ", size=12, hj=0)
# Corner coordinates: X beside the corners, Y under and over the sheet.
text(SX0, 25, "#minx", "#minx", size=12)
text(SX1, 25, "#maxx", "#maxx", size=12)
text(55, SY0, "#miny", "#miny", size=12, hj=1)
text(55, SY1, "#maxy", "#maxy", size=12, hj=1)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "MAPY", "mapa_zas.tvd.txt")
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(out) + "\n")

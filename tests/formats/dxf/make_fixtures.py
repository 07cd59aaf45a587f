#!/usr/bin/python3
"""Writes the DXF fixtures of the import tests with ezdxf (Debian's
python3-ezdxf): one drawing per entity kind and one with all of them.

usage: make_fixtures.py OUTDIR
"""
import math
import os
import sys

import ezdxf


def new_doc(encoding="cp1250"):
    doc = ezdxf.new("R2000")
    doc.encoding = encoding
    doc.header["$DWGCODEPAGE"] = "ANSI_1250"
    # A layer of the table with colour, line type and weight.
    doc.layers.add("Granice", color=1, linetype="DASHED", lineweight=50)
    doc.layers.add("Budynki", color=5)
    return doc


def point(msp):
    msp.add_point((100.5, 200.25, 3.5), dxfattribs={"layer": "Granice"})
    msp.add_point((-12.125, 7.0), dxfattribs={"color": 3})


def line(msp):
    msp.add_line((10, 20), (30.5, 40.25), dxfattribs={"layer": "Granice"})
    msp.add_line((0, 0), (5, 5), dxfattribs={"layer": "Nieznana", "linetype": "CONTINUOUS"})
    msp.add_line((1, 1), (2, 3), dxfattribs={"true_color": 0xFF0000, "lineweight": 35})


def lwpolyline(msp):
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True, dxfattribs={"layer": "Budynki"})
    msp.add_lwpolyline([(100, 100), (110, 105), (120, 100)], dxfattribs={"const_width": 0.5})
    msp.add_lwpolyline([(5, 5), (6, 7), (8, 9), (5, 5)], dxfattribs={"elevation": 2.0})


def bulges(msp):
    # A half circle, a quarter arc turning clockwise and a large arc.
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0)], format="xyseb")
    msp.add_lwpolyline([(20, 0, 0, 0, -0.4142135623730951), (30, 10, 0, 0, 0)], format="xyseb")
    msp.add_lwpolyline([(40, 0, 0, 0, 2.5), (44, 3, 0, 0, 0), (50, 3, 0, 0, 0)], format="xyseb")
    msp.add_lwpolyline([(60, 0, 0, 0, 0.5), (70, 0, 0, 0, 0.5), (70, 10, 0, 0, 0)], format="xyseb", close=True)


def polyline(msp):
    msp.add_polyline2d([(0, 0), (3, 4), (6, 0)], dxfattribs={"layer": "Granice"})
    msp.add_polyline3d([(1, 2, 3), (4, 5, 6), (7, 8, 9)], close=True)
    msp.add_polyline2d([(0.5, 0.5), (1.5, 0.5), (1.5, 1.5)], close=True, dxfattribs={"linetype": "DASHED"})


def meshes(msp):
    mesh = msp.add_polymesh(size=(2, 3))
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m * 10.0, n * 10.0, m + n))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])


def text(msp):
    msp.add_text("Zażółć gęślą jaźń", dxfattribs={"height": 2.5, "insert": (10, 20), "rotation": 30})
    t = msp.add_text("%%c200", dxfattribs={"height": 0.1, "layer": "Granice"})
    t.set_placement((50, 60), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("Kąt 45%%d", dxfattribs={"height": 1.0, "insert": (-5, -6)})


def mtext(msp):
    msp.add_mtext("\\A1;{\\fArial|b0|i0;Ala}\\Pma kota", dxfattribs={"insert": (5, 6), "char_height": 2.5})
    msp.add_mtext("Jedna linia", dxfattribs={"insert": (15, 16), "char_height": 1.0, "attachment_point": 5})
    long = "Bardzo długi tekst " * 20 + "koniec"
    msp.add_mtext(long, dxfattribs={"insert": (25, 26), "char_height": 1.0})


def circle_arc(msp):
    msp.add_circle((5, 3), 2.0, dxfattribs={"layer": "Budynki"})
    msp.add_arc((10, 10), 5.0, 0, 90)
    msp.add_arc((5, 3), 4.0, 30, 120, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((5, 3, 0), 1.5, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((2, -4, 7), 1.0, dxfattribs={"extrusion": (0.48, 0.6, 0.64)})


def ellipse(msp):
    msp.add_ellipse((10, 20), major_axis=(6, 8), ratio=0.5)


def blocks(doc, msp):
    blk = doc.blocks.new(name="drzewo", base_point=(1, 1))
    blk.add_circle((1, 1), 0.5)
    blk.add_line((0, 1), (2, 1))
    blk.add_attdef("NR", (1, 2), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("drzewo", (100, 200), dxfattribs={"xscale": 2, "yscale": 3, "rotation": 30})
    ref.add_attrib("NR", "12a", (100, 202), dxfattribs={"height": 0.5})
    ref.add_attrib("UKRYTY", "x", (101, 203), dxfattribs={"height": 0.5, "flags": 1})


def solid_face(msp):
    msp.add_solid([(0, 0), (10, 0), (0, 5), (10, 5)], dxfattribs={"color": 1})
    msp.add_3dface([(20, 0, 0), (30, 0, 0), (30, 5, 1), (20, 5, 1)])


def dimensions(msp):
    d = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0))
    d.render()
    d = msp.add_aligned_dim(p1=(20, 0), p2=(26, 8), distance=2)
    d.render()
    d = msp.add_diameter_dim(center=(50, 50), radius=5, angle=45)
    d.render()
    d = msp.add_angular_dim_3p(base=(70, 10), center=(60, 0), p1=(70, 0), p2=(60, 10))
    d.render()


def hatch(msp):
    h = msp.add_hatch(color=2)
    path = h.paths.add_edge_path()
    path.add_arc((15, 15), 3, 0, 360)


def spline(msp):
    msp.add_spline_control_frame([(0, 0), (2, 3), (5, 3), (7, 0)])


KINDS = {
    "point": point,
    "line": line,
    "lwpolyline": lwpolyline,
    "bulges": bulges,
    "polyline": polyline,
    "meshes": meshes,
    "text": text,
    "mtext": mtext,
    "circle_arc": circle_arc,
    "ellipse": ellipse,
    "solid_face": solid_face,
    "dimensions": dimensions,
    "hatch": hatch,
    "spline": spline,
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in KINDS.items():
        doc = new_doc()
        make(doc.modelspace())
        doc.saveas(os.path.join(out, name + ".dxf"))
    doc = new_doc()
    blocks(doc, doc.modelspace())
    doc.saveas(os.path.join(out, "insert.dxf"))
    # Every kind in one drawing, the texts written in the \U+ form.
    doc = new_doc("cp1252")
    msp = doc.modelspace()
    for make in KINDS.values():
        make(msp)
    blocks(doc, msp)
    doc.saveas(os.path.join(out, "all.dxf"))


if __name__ == "__main__":
    main()

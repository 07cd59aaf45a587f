#!/usr/bin/python3
"""Writes the small DXF fixtures of the placement tests with ezdxf (Debian's
python3-ezdxf) and, beside each, NAME.expected: what ezdxf itself computes
of the same drawing in world coordinates (its OCS class, its multi-insert,
its WIPEOUT outline, its hatch paths, its dimension measurement), one row
a line: a word, then numbers or a text.

usage: make_placed.py [OUTDIR]   (default: the folder of this script)
"""
import math
import os
import sys

import ezdxf
from ezdxf import path as ezpath
from ezdxf.render.mleader import ConnectionSide
from ezdxf.math import Vec2, Vec3


def new_doc():
    doc = ezdxf.new("R2010")
    doc.header["$DWGCODEPAGE"] = "ANSI_1250"
    return doc


def fmt(*values):
    return " ".join(repr(float(v)) for v in values)


def extrusion(doc, msp, rows):
    """INSERTs in planes of their own, and a grid of copies."""
    blk = doc.blocks.new(name="ZNAK")
    blk.add_line((0, 0), (1, 0))
    blk.add_line((0, 0), (0, 2))
    inserts = [
        # A block mirrored by its plane, as CAD programs write it.
        msp.add_blockref("ZNAK", (-600, 500), dxfattribs={"extrusion": (0, 0, -1)}),
        msp.add_blockref("ZNAK", (-600, 500), dxfattribs={"extrusion": (0, 0, -1), "rotation": 30}),
        msp.add_blockref("ZNAK", (120, 340, 7), dxfattribs={"extrusion": (0, 1, 0)}),
        msp.add_blockref("ZNAK", (50, -80, 12), dxfattribs={"extrusion": (0.48, 0.6, 0.64), "rotation": 75}),
        msp.add_blockref("ZNAK", (10, 20), dxfattribs={"rotation": 40, "xscale": 2, "yscale": 3}),
    ]
    grid = msp.add_blockref("ZNAK", (1000, 2000), dxfattribs={"rotation": 30})
    grid.grid(size=(2, 4), spacing=(5, 3))  # 2 rows, 4 columns
    mirrored_grid = msp.add_blockref("ZNAK", (-300, 100), dxfattribs={"extrusion": (0, 0, -1)})
    mirrored_grid.grid(size=(3, 2), spacing=(4, 6))
    # Copies on one place (a spacing of 0) are one.
    flat_grid = msp.add_blockref("ZNAK", (0, -500))
    flat_grid.grid(size=(3, 2), spacing=(0, 8))
    for ins in inserts + [grid, mirrored_grid, flat_grid]:
        for copy in ins.multi_insert() if ins.mcount > 1 else [ins]:
            m = copy.matrix44()
            o = m.transform((0, 0, 0))
            ux = m.transform_direction((1, 0, 0))
            uy = m.transform_direction((0, 1, 0))
            # The world point, the angle of the block's x axis in the
            # drawing's plane, and 1 when the block shows mirrored.
            mirrored = 1 if ux.x * uy.y - ux.y * uy.x < 0 else 0
            rows.append("INSERT " + fmt(o.x, o.y, o.z, math.atan2(ux.y, ux.x), mirrored))


def world_points(doc, msp, rows):
    """POINT, MTEXT, MLINE and WIPEOUT: world points whatever the plane."""
    points = [
        msp.add_point((100, 200), dxfattribs={"extrusion": (0, 0, -1)}),
        msp.add_point((1000, 2000, 50), dxfattribs={"extrusion": (0.2, 0.4, 0.8944271909999159)}),
    ]
    for p in points:
        v = p.dxf.location
        rows.append("POINT " + fmt(v.x, v.y, v.z))
    texts = [
        msp.add_mtext("Dom", dxfattribs={"insert": (-500, 400), "extrusion": (0, 0, -1), "char_height": 2}),
        msp.add_mtext("Działka", dxfattribs={"insert": (5000, 6000, 30), "char_height": 2,
                                             "extrusion": (0.2, 0.4, 0.8944271909999159)}),
    ]
    for t in texts:
        v = t.dxf.insert
        rows.append("MTEXT " + fmt(v.x, v.y))
    ml = msp.add_mline([(100, 100, 0), (400, 100, 0), (400, 300, 0)],
                       dxfattribs={"extrusion": (0.7071067811865476, 0, 0.7071067811865476)})
    rows.append("MLINE " + " ".join(fmt(v.location.x, v.location.y) for v in ml.vertices))
    # A frame of 0.15 m, and one tall, turned frame.
    wipeouts = [
        msp.add_wipeout([(10, 10), (10.15, 10.15)]),
        msp.add_wipeout([(0, 0), (4, 1), (3, 6), (-1, 2)]),
    ]
    for w in wipeouts:
        pts = w.boundary_path_wcs()
        if pts[0].isclose(pts[-1]):
            pts = pts[:-1]
        rows.append("WIPEOUT " + " ".join(fmt(p.x, p.y) for p in pts))


def ellipse_arcs(doc, msp, rows):
    """ELLIPSE arcs, the whole ellipse, planes up and down and tilted."""
    n = (0.48, 0.6, 0.64)
    ellipses = [
        msp.add_ellipse((10, 20), major_axis=(6, 8), ratio=0.5, start_param=0, end_param=math.pi / 2),
        msp.add_ellipse((-40, 15), major_axis=(0, 12), ratio=0.25, start_param=0.5, end_param=2.5,
                        dxfattribs={"extrusion": (0, 0, -1)}),
        # Through the parameter 0.
        msp.add_ellipse((300, 300), major_axis=(20, 0), ratio=0.6, start_param=5.0, end_param=1.0),
        msp.add_ellipse((5, 5, 5), major_axis=(6, -4.8, 0), ratio=0.5, start_param=1.0, end_param=4.0,
                        dxfattribs={"extrusion": n}),
        msp.add_ellipse((0, 0), major_axis=(3, 4), ratio=0.5),
    ]
    for e in ellipses:
        c, m, mi = e.dxf.center, e.dxf.major_axis, e.minor_axis
        s, t = e.start_point, e.end_point
        rows.append("ELLIPSE " + fmt(c.x, c.y, c.z, m.x, m.y, m.z, mi.x, mi.y, mi.z,
                                     e.dxf.start_param, e.dxf.end_param, s.x, s.y, t.x, t.y))


def dimensions(doc, msp, rows):
    """Dimension texts with "<>", the measured value."""
    dims = [
        (msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10.14, 0), text="<> (2C)"), "{} (2C)"),
        (msp.add_aligned_dim(p1=(20, 0), p2=(26, 8), distance=2, text="<>"), "{}"),
        (msp.add_linear_dim(base=(0, 25), p1=(0, 20), p2=(7.5, 20), text="dł. <> m"), "dł. {} m"),
        (msp.add_linear_dim(base=(0, 45), p1=(0, 40), p2=(3, 40), text="stała"), None),
    ]
    for d, shown in dims:
        d.render()
        value = d.dimension.get_measurement()
        text = shown.format("%0.2f" % value) if shown else "stała"
        rows.append("DIMENSION " + text)


def hatches(doc, msp, rows):
    """Hatches: a first edge that is a circular arc gives that arc."""
    def arc_row(h):
        edge = h.paths[0].edges[0]
        ocs = h.ocs()
        elev = h.dxf.elevation.z

        def world(angle):
            a = math.radians(angle)
            return ocs.to_wcs(Vec3(edge.center.x + edge.radius * math.cos(a),
                                   edge.center.y + edge.radius * math.sin(a), elev))

        centre = ocs.to_wcs(Vec3(edge.center.x, edge.center.y, elev))
        # The arc's ends and middle from its angles, which ezdxf keeps
        # counter-clockwise whichever way the edge turns.
        span = (edge.end_angle - edge.start_angle) % 360 or 360
        s, e, m = world(edge.start_angle), world(edge.end_angle), world(edge.start_angle + span / 2)
        # The middle lies on the path ezdxf makes of the hatch.
        path = next(iter(ezpath.from_hatch(h)))
        assert min((p - m).magnitude for p in path.flattening(0.0001)) < 0.01
        rows.append("ARC " + fmt(centre.x, centre.y, edge.radius, s.x, s.y, e.x, e.y, m.x, m.y))

    # A ring of 246 m drawn as an elliptical arc: nothing.
    h = msp.add_hatch(color=3)
    p = h.paths.add_edge_path()
    p.add_ellipse((5000, 6000), major_axis=(246, 0), ratio=0.083, start_angle=0, end_angle=360)
    # A circle.
    h = msp.add_hatch(color=2)
    h.paths.add_edge_path().add_arc((15, 15), 3, 0, 360)
    arc_row(h)
    # Arcs turning either way, one in a plane seen from below.
    h = msp.add_hatch(color=2)
    h.paths.add_edge_path().add_arc((40, 10), 5, 30, 120, ccw=True)
    arc_row(h)
    h = msp.add_hatch(color=2)
    h.paths.add_edge_path().add_arc((60, 10), 5, 30, 120, ccw=False)
    arc_row(h)
    h = msp.add_hatch(color=2, dxfattribs={"extrusion": (0, 0, -1), "elevation": (0, 0, 2)})
    h.paths.add_edge_path().add_arc((80, 10), 4, 10, 100, ccw=True)
    arc_row(h)
    # A polyline path and a path of lines: nothing.
    h = msp.add_hatch(color=4)
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10)], is_closed=True)
    h = msp.add_hatch(color=4)
    p = h.paths.add_edge_path()
    p.add_line((0, 0), (5, 0))
    p.add_line((5, 0), (0, 5))
    p.add_line((0, 5), (0, 0))
    rows.append("LEFTOUT 3 HATCH")


def left_out(doc, msp, rows):
    """What the import leaves out, beside a line it takes."""
    msp.add_line((0, 0), (10, 10))
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_helix(radius=5, pitch=1, turns=3)
    for k in range(2):
        h = msp.add_hatch()
        h.paths.add_polyline_path([(k, 0), (k + 1, 0), (k + 1, 1)], is_closed=True)
    ml = msp.add_multileader_mtext("Standard")
    ml.set_content("Słup 12")
    ml.add_leader_line(ConnectionSide.left, [Vec3(-5, -5)])
    ml.build(insert=Vec2(20, 20))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    # Paper space is not the map: nothing of it is said.
    doc.layout("Layout1").add_line((0, 0), (1, 1))
    rows.append("LEFTOUT 1 TRACE, 1 HELIX, 2 HATCH, 1 MULTILEADER, 1 POLYLINE (siatka ścian)")


def only_hatches(doc, msp, rows):
    for k in range(3):
        h = msp.add_hatch()
        h.paths.add_polyline_path([(k, 0), (k + 1, 0), (k + 1, 1)], is_closed=True)
    rows.append("LEFTOUT 3 HATCH")


FIXTURES = {
    "extrusion": extrusion,
    "world_points": world_points,
    "ellipse_arcs": ellipse_arcs,
    "dimensions": dimensions,
    "hatches": hatches,
    "left_out": left_out,
    "only_hatches": only_hatches,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    for name, make in FIXTURES.items():
        doc = new_doc()
        rows = []
        make(doc, doc.modelspace(), rows)
        doc.saveas(os.path.join(out, name + ".dxf"))
        with open(os.path.join(out, name + ".expected"), "w", encoding="utf-8") as f:
            f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The area two simple outlines share, in exact rational arithmetic.

Reads pairs from stdin, one per line: "x y x y ... | x y x y ..." (each
ring without its closing vertex, coordinates written so that float()
gives back the very double the program holds). Writes one line per pair:
"M area" when the outlines' boundaries meet (the area as a float of the
exact rational), "A" when they do not (apart, or one inside the other).

By Green's theorem the common part's area is half the integral of
x dy - y dx over its boundary: the pieces of each ring strictly inside
the other ring, and the pieces the rings share running the same way
(counted once). No geometry library is used, so the check shares nothing
with the program's overlay engine.
"""
import sys
from fractions import Fraction as F


def ring(text):
    v = [F(float(t)) for t in text.split()]
    pts = list(zip(v[0::2], v[1::2]))
    if area2(pts) < 0:
        pts.reverse()
    return pts


def area2(p):
    return sum(p[i - 1][0] * p[i][1] - p[i][0] * p[i - 1][1] for i in range(len(p)))


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def on_segment(p, a, b):
    return cross(a, b, p) == 0 and min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1])


def edges(p):
    return [(p[i], p[(i + 1) % len(p)]) for i in range(len(p))]


def cuts(a, b, other):
    """Parameters along a-b where the other ring's edges meet it."""
    d = (b[0] - a[0], b[1] - a[1])
    ts = {F(0), F(1)}
    for c, e in edges(other):
        den = d[0] * (e[1] - c[1]) - d[1] * (e[0] - c[0])
        if den != 0:
            t = ((c[0] - a[0]) * (e[1] - c[1]) - (c[1] - a[1]) * (e[0] - c[0])) / den
            u = ((c[0] - a[0]) * d[1] - (c[1] - a[1]) * d[0]) / den
            if 0 <= t <= 1 and 0 <= u <= 1:
                ts.add(t)
        elif cross(a, b, c) == 0:
            # Collinear: the other edge's ends cut this one.
            dd = d[0] * d[0] + d[1] * d[1]
            for q in (c, e):
                t = ((q[0] - a[0]) * d[0] + (q[1] - a[1]) * d[1]) / dd
                if 0 <= t <= 1:
                    ts.add(t)
    return sorted(ts)


def where(p, poly):
    """'in', 'out', or the edge of poly that p lies on."""
    for c, e in edges(poly):
        if on_segment(p, c, e):
            return (c, e)
    inside = False
    for c, e in edges(poly):
        if (c[1] > p[1]) != (e[1] > p[1]):
            x = c[0] + (p[1] - c[1]) * (e[0] - c[0]) / (e[1] - c[1])
            if p[0] < x:
                inside = not inside
    return 'in' if inside else 'out'


def boundary_part(p, q, first):
    s = F(0)
    for a, b in edges(p):
        ts = cuts(a, b, q)
        for t0, t1 in zip(ts, ts[1:]):
            if t0 == t1:
                continue
            u = (a[0] + t0 * (b[0] - a[0]), a[1] + t0 * (b[1] - a[1]))
            v = (a[0] + t1 * (b[0] - a[0]), a[1] + t1 * (b[1] - a[1]))
            m = ((u[0] + v[0]) / 2, (u[1] + v[1]) / 2)
            w = where(m, q)
            keep = w == 'in'
            if isinstance(w, tuple) and first:
                c, e = w
                keep = (v[0] - u[0]) * (e[0] - c[0]) + (v[1] - u[1]) * (e[1] - c[1]) > 0
            if keep:
                s += u[0] * v[1] - v[0] * u[1]
    return s


def boundaries_meet(p, q):
    for a, b in edges(p):
        for c, e in edges(q):
            d1, d2 = cross(c, e, a), cross(c, e, b)
            d3, d4 = cross(a, b, c), cross(a, b, e)
            if ((d1 > 0 > d2) or (d1 < 0 < d2)) and ((d3 > 0 > d4) or (d3 < 0 < d4)):
                return True
            if on_segment(a, c, e) or on_segment(b, c, e) or on_segment(c, a, b) or on_segment(e, a, b):
                return True
    return False


for row in sys.stdin:
    if '|' not in row:
        continue
    left, right = row.split('|')
    a, b = ring(left), ring(right)
    if not boundaries_meet(a, b):
        print('A')
        continue
    area = (boundary_part(a, b, True) + boundary_part(b, a, False)) / 2
    print('M %.17g' % float(area))

#!/usr/bin/env python3
"""The faces of a set of lines, by shapely's polygonize, and the face each
click of a grid lies in.

stdin: "L x y x y ..." one line (polyline) per row; "G x0 y0 nx ny step"
the grid of clicks (x0 + i*step, y0 + j*step), i fastest.
stdout: "F k n x y x y ..." for every face k: its exterior ring, n
vertices without the closing one; then one row per click: the face's k,
"N" when the click lies in no face or on a boundary, "S" when it lies
inside a face but within 4.5 mm of a boundary (the program counts a point
within 4 mm of a side as on it).
"""
import sys
from shapely.geometry import LineString, Point
from shapely.ops import polygonize, unary_union
from shapely.prepared import prep

lines, grid = [], None
for row in sys.stdin:
    f = row.split()
    if not f:
        continue
    if f[0] == 'L':
        v = [float(t) for t in f[1:]]
        lines.append(LineString(list(zip(v[0::2], v[1::2]))))
    elif f[0] == 'G':
        grid = (float(f[1]), float(f[2]), int(f[3]), int(f[4]), float(f[5]))

faces = list(polygonize(unary_union(lines)))
out = []
for k, face in enumerate(faces):
    ring = list(face.exterior.coords)[:-1]
    out.append('F %d %d %s' % (k, len(ring), ' '.join('%r %r' % p for p in ring)))

x0, y0, nx, ny, step = grid
answer = ['N'] * (nx * ny)
for k, face in enumerate(faces):
    inside = prep(face)
    near = prep(face.boundary.buffer(0.0045, 4))
    minx, miny, maxx, maxy = face.bounds
    i0, i1 = max(0, int((minx - x0) / step) - 1), min(nx - 1, int((maxx - x0) / step) + 1)
    j0, j1 = max(0, int((miny - y0) / step) - 1), min(ny - 1, int((maxy - y0) / step) + 1)
    for j in range(j0, j1 + 1):
        for i in range(i0, i1 + 1):
            p = Point(x0 + i * step, y0 + j * step)
            if inside.contains(p):
                answer[j * nx + i] = 'S' if near.contains(p) else str(k)
out.extend(answer)
sys.stdout.write('\n'.join(out) + '\n')

#!/usr/bin/python3
# Reads a DXF file with ezdxf (an independent reader) and prints what the
# export tests check as JSON: the audit's errors, the entities of the model
# space and of every block, and the LTYPE, LAYER and STYLE tables.
import json
import sys

import ezdxf


def vec(v):
    return [float(v[0]), float(v[1]), float(v[2]) if len(v) > 2 else 0.0]


def entity(e):
    t = e.dxftype()
    d = {"type": t, "layer": e.dxf.get("layer"), "color": e.dxf.get("color"),
         "linetype": e.dxf.get("linetype")}
    if t == "POLYLINE":
        d["closed"] = bool(e.is_closed)
        d["w0"] = e.dxf.get("default_start_width", 0.0)
        d["w1"] = e.dxf.get("default_end_width", 0.0)
        d["v"] = [vec(v.dxf.location) for v in e.vertices]
        d["vlayers"] = [v.dxf.get("layer") for v in e.vertices]
    elif t == "LINE":
        d["s"] = vec(e.dxf.start)
        d["e"] = vec(e.dxf.end)
        d["lineweight"] = e.dxf.get("lineweight")
    elif t == "CIRCLE":
        d["c"] = vec(e.dxf.center)
        d["r"] = e.dxf.radius
    elif t == "ARC":
        d["c"] = vec(e.dxf.center)
        d["r"] = e.dxf.radius
        d["a0"] = e.dxf.start_angle
        d["a1"] = e.dxf.end_angle
    elif t == "SOLID":
        d["v"] = [vec(e.dxf.get("vtx%d" % i)) for i in range(4)]
    elif t == "INSERT":
        d["name"] = e.dxf.name
        d["at"] = vec(e.dxf.insert)
    elif t == "TEXT":
        d["text"] = e.dxf.text
    elif t == "POINT":
        d["at"] = vec(e.dxf.location)
    return d


doc = ezdxf.readfile(sys.argv[1], encoding="cp1250")
auditor = doc.audit()
out = {
    "errors": [str(e.message) for e in auditor.errors],
    "entities": [entity(e) for e in doc.modelspace()],
    "blocks": {},
    "ltypes": {},
    "layers": {},
    "styles": {},
}
for b in doc.blocks:
    if b.name.startswith("*"):
        continue
    out["blocks"][b.name] = {"base": vec(b.block.dxf.base_point), "entities": [entity(e) for e in b]}
for lt in doc.linetypes:
    tags = getattr(lt, "pattern_tags", None)
    pairs = [[t.code, t.value] for t in tags.tags] if tags is not None and tags.tags else []
    out["ltypes"][lt.dxf.name] = {"desc": lt.dxf.get("description"), "tags": pairs}
for la in doc.layers:
    out["layers"][la.dxf.name] = {"color": la.dxf.get("color"), "linetype": la.dxf.get("linetype")}
for st in doc.styles:
    out["styles"][st.dxf.name] = {"width": st.dxf.get("width"), "font": st.dxf.get("font")}
json.dump(out, sys.stdout)

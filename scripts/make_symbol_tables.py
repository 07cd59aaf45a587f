#!/usr/bin/env python3
"""Writes the text sources of the symbol tables, data/SYMBOLE/*.txt.

One list of drawings (SYMBOLS below) makes both table families at the four
scale classes:

- SK1_<scale>: the K-1 family, each sign drawn after the conventional sign
  of the K-1 instruction for the object of that code;
- Srm_<scale>: the regulation family. Where the regulation's annex of signs
  for the base map draws an object otherwise than K-1 (utility lines and
  fittings carry the regulation's network labels, buildings their function
  letter without a frame, boundary and control points their own marks ...),
  the entry carries a second drawing; everywhere else both families share
  the K-1 one. Oriented signs stand upright in K-1 and lie on their side in
  the regulation family, which the symbols' quarter-turn follow-up relies on.

Drawings are in the symbol definition language (src/document/render/
SymbolDef.h): tenths of a millimetre on paper at 1:500, a up and b right.
The other scale classes draw them smaller, as the instruction's tables of
sizes do, and with thinner pens.

Codes that the instruction draws alike are listed in ALIKE with the reason;
the table lint accepts equal pictures only for those pairs. Every other pair
of codes must render differently.

The objects the codes stand for follow the instruction's catalogue: the
control points, the boundaries and the divisions of the country and the
texts (111-140, 201-208, 212-216, 231-235, 995-997) as its text names them;
the other chapters (buildings 3xx, structures 4xx, fittings above ground
5xx, utility networks 6xx-7xx, roads and railways 8xx, land use, relief and
water 9xx) by our reading of them, to be set right where the instruction's
text names an object otherwise.

Run from the repository root: python3 scripts/make_symbol_tables.py
"""
import math
import os

HEADER = """# Symbol types of the {family} family at 1:{scale}, written by
# scripts/make_symbol_tables.py (edit the script, not this file).
# Code (symbol code of map symbols), NumCode (the code as a number, 0 for
# letter codes), Name (shown to the user), Desc (drawing definition: commands
# separated by ";", sizes in tenths of a millimetre on paper, a up, b right),
# Rotate (the symbol may be turned when placed), Width (pen width in tenths
# of a millimetre). Fields are separated by tabs; see tools/tvdtables.cpp.
# Lines "# alike: CODE CODE reason" name codes drawn alike on purpose.
{alike}Code:A255\tNumCode:S\tName:A255\tDesc:A255\tRotate:L\tWidth:N
"""

# Size factor of the drawings and of the pens per scale class.
SCALES = {500: 1.0, 1000: 0.8, 2000: 0.7, 5000: 0.6}

# Stroke letters for the labels the signs carry (network letters, building
# functions, area abbreviations): a grid 4 wide, capitals 6 high, small
# letters 4 high, descenders to -2; a polyline ending at its first point is
# closed.
GLYPHS = {
    "a": [[(4, 4), (4, 0), (1, 0), (0, 1), (0, 3), (1, 4), (4, 4)]],
    "b": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 3), (3, 4), (0, 4)]],
    "c": [[(4, 4), (1, 4), (0, 3), (0, 1), (1, 0), (4, 0)]],
    "d": [[(4, 6), (4, 0), (1, 0), (0, 1), (0, 3), (1, 4), (4, 4)]],
    "e": [[(0, 2), (4, 2), (4, 4), (0, 4), (0, 0), (4, 0)]],
    "g": [[(4, 4), (4, -2), (0, -2)], [(4, 0), (0, 0), (0, 4), (4, 4)]],
    "h": [[(0, 6), (0, 0)], [(0, 4), (4, 4), (4, 0)]],
    "i": [[(2, 0), (2, 4)], [(2, 5), (2, 6)]],
    "j": [[(3, 4), (3, -2), (0, -2)], [(3, 5), (3, 6)]],
    "k": [[(0, 6), (0, 0)], [(4, 4), (0, 1)], [(2, 2), (4, 0)]],
    "l": [[(2, 6), (2, 0)]],
    "m": [[(0, 0), (0, 4), (4, 4), (4, 0)], [(2, 4), (2, 0)]],
    "n": [[(0, 0), (0, 4), (4, 4), (4, 0)]],
    "o": [[(0, 0), (0, 4), (4, 4), (4, 0), (0, 0)]],
    "p": [[(0, -2), (0, 4), (4, 4), (4, 0), (0, 0)]],
    "r": [[(0, 0), (0, 4)], [(0, 3), (1, 4), (4, 4)]],
    "s": [[(4, 4), (0, 4), (0, 2), (4, 2), (4, 0), (0, 0)]],
    "t": [[(1, 6), (1, 0), (4, 0)], [(0, 4), (3, 4)]],
    "u": [[(0, 4), (0, 0), (4, 0), (4, 4)]],
    "w": [[(0, 4), (1, 0), (2, 3), (3, 0), (4, 4)]],
    "x": [[(0, 0), (4, 4)], [(0, 4), (4, 0)]],
    "z": [[(0, 4), (4, 4), (0, 0), (4, 0)]],
    "A": [[(0, 0), (2, 6), (4, 0)], [(1, 3), (3, 3)]],
    "B": [[(0, 0), (0, 6), (3, 6), (3, 3), (0, 3)], [(3, 3), (4, 3), (4, 0), (0, 0)]],
    "I": [[(2, 0), (2, 6)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [[(0, 0), (0, 6), (4, 6), (4, 0), (0, 0)]],
    "P": [[(0, 0), (0, 6), (4, 6), (4, 3), (0, 3)]],
    "R": [[(0, 0), (0, 6), (4, 6), (4, 3), (0, 3), (4, 0)]],
    "S": [[(4, 6), (0, 6), (0, 3), (4, 3), (4, 0), (0, 0)]],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 0), (4, 0), (4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (1, 0), (2, 4), (3, 0), (4, 6)]],
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
    "1": [[(1, 5), (2, 6), (2, 0)]],
    "2": [[(0, 6), (4, 6), (4, 3), (0, 3), (0, 0), (4, 0)]],
    "/": [[(0, 0), (4, 6)]],
    ".": [[(1, 0), (1, 1)]],
}


class Def:
    """Builds one definition at a size factor k; `turn` lays the drawing
    a quarter clockwise (up becomes right)."""

    def __init__(self, k=1.0, turn=False):
        self.k = k
        self.turn = turn
        self.cmds = []

    def p(self, a, b):
        a, b = int(round(a * self.k)), int(round(b * self.k))
        if self.turn:
            a, b = -b, a
        return f"{a},{b}"

    def line(self, a1, b1, a2, b2):
        self.cmds.append(f"linia {self.p(a1, b1)} {self.p(a2, b2)}")
        return self

    def _ellipse(self, kw, r, a=0, b=0, start=None, end=None):
        p1, p2 = self.p(a - r, b - r), self.p(a + r, b + r)
        s = self.p(*(start or (a, b + r)))
        e = self.p(*(end or (a, b + r)))
        self.cmds.append(f"{kw} {p1} {p2} {s} {e}")
        return self

    def circle(self, r, a=0, b=0):
        return self._ellipse("łuk", r, a, b)

    def disc(self, r, a=0, b=0):
        return self._ellipse("włuk", r, a, b)

    def blank(self, r, a=0, b=0):
        return self._ellipse("tłuk", r, a, b)

    def arc(self, r, start, end, a=0, b=0):
        """Counter-clockwise on the map from the ray through `start` to the
        ray through `end` (offsets from the centre)."""
        return self._ellipse("łuk", r, a, b, (a + start[0], b + start[1]), (a + end[0], b + end[1]))

    def pie(self, r, start, end, a=0, b=0):
        return self._ellipse("włuk", r, a, b, (a + start[0], b + start[1]), (a + end[0], b + end[1]))

    def dot(self, a=0, b=0):
        self.cmds.append(f"punkt {self.p(a, b)}")
        return self

    def _poly(self, kw, pts):
        pts = list(pts)
        self.cmds.append(f"{kw} {len(pts)} " + " ".join(self.p(a, b) for a, b in pts))
        return self

    def poly(self, *pts):
        """A closed outline."""
        pts = list(pts)
        if pts[0] != pts[-1]:
            pts.append(pts[0])
        return self._poly("poly", pts)

    def path(self, *pts):
        """An open polyline: an outline that runs back over itself."""
        pts = list(pts)
        if len(pts) == 2:
            return self.line(*pts[0], *pts[1])
        return self._poly("poly", pts + pts[-2::-1])

    def fill(self, *pts):
        pts = list(pts)
        if pts[0] != pts[-1]:
            pts.append(pts[0])
        return self._poly("wpoly", pts)

    def blank_poly(self, *pts):
        pts = list(pts)
        if pts[0] != pts[-1]:
            pts.append(pts[0])
        return self._poly("tpoly", pts)

    def rect(self, a1, b1, a2, b2):
        return self.poly((a1, b1), (a1, b2), (a2, b2), (a2, b1))

    def label(self, text, a, b, u=2.0):
        """Stroke letters; (a, b) is the lower left corner of the first."""
        for i, ch in enumerate(text):
            for stroke in GLYPHS[ch]:
                pts = [(a + y * u, b + (x + 5 * i) * u) for x, y in stroke]
                if len(pts) > 2 and pts[0] == pts[-1]:
                    self.poly(*pts)
                else:
                    self.path(*pts)
        return self

    def centred(self, text, a=0, b=0, u=2.0, caps=False):
        """Letters centred on (a, b) (small letters on their x-height)."""
        width = (5 * len(text) - 1) * u
        height = (6 if caps else 4) * u
        return self.label(text, a - height / 2, b - width / 2, u)

    def text(self):
        return ";".join(self.cmds)


# ---------------------------------------------------------------------------
# Building blocks of the signs.

def triangle(h, a=0.0):
    """Equilateral, apex up, centroid at (a, 0); h is the apex height."""
    return [(a + h, 0), (a - h / 2, -0.866 * h), (a - h / 2, 0.866 * h)]


def square(h):
    return [(h, -h), (h, h), (-h, h), (-h, -h)]


def bowtie(d, h, filled):
    """A valve: two triangles meeting tip to tip across the pipe."""
    first, second = ((h, -h), (-h, -h), (0, 0)), ((h, h), (-h, h), (0, 0))
    (d.fill if filled else d.poly)(*first)
    (d.fill if filled else d.poly)(*second)
    return d


def dashes(d, a, pattern, b0=-15, b1=15):
    """A line sample along b at height a: pattern is a list of lengths,
    positive drawn, negative skipped, 0 a dot; repeated over the sample."""
    b, i = b0, 0
    while b < b1:
        step = pattern[i % len(pattern)]
        if step == 0:
            d.dot(a, b)
            b += 2
        elif step > 0:
            d.line(a, b, a, min(b + step, b1))
            b += step
        else:
            b -= step
        i += 1
    return d


def manhole(d, letter, r=9):
    """A manhole of a utility network: its ring with the network letter."""
    return d.circle(r).centred(letter, 0, 0, 1.6)


# Network lines: the sample line with the network letter over it and the
# mark of the kind of line.
LINE_KINDS = {
    "magistralny": lambda d: d.line(-1, -15, -1, 15).line(1, -15, 1, 15),
    "rozdzielczy": lambda d: d.line(0, -15, 0, 15),
    "przyłącze": lambda d: d.line(0, -15, 0, 10).circle(3, 0, 13),
    "nieczynny": lambda d: d.line(0, -15, 0, 15).line(-3, -11, 3, -5).line(3, -11, -3, -5).line(-3, 5, 3, 11).line(3, 5, -3, 11),
    "projektowany": lambda d: dashes(d, 0, [6, -3]),
    "w rurze ochronnej": lambda d: d.line(0, -15, 0, 15).line(-3, -8, -3, 8).line(3, -8, 3, 8),
    "w kanale": lambda d: d.line(0, -15, 0, 15).rect(-4, -10, 4, 10),
    "nadziemny": lambda d: d.line(0, -15, 0, 15).rect(-2, -12, 2, -8).rect(-2, 8, 2, 12),
    "napowietrzny": lambda d: d.line(0, -15, 0, 15).circle(2, 0, -10).circle(2, 0, 10),
    "kablowy": lambda d: d.line(0, -15, 0, 15).line(-2, -15, 2, -15).line(-2, 15, 2, 15),
    "światłowodowy": lambda d: dashes(d, 0, [2, -2]),
}


def network_line(letter, kind, ticks=0, label_rm=None):
    """K-1 draws a utility line with its network letter; ticks count the
    voltage or pressure class."""
    def k1(d, lab=letter):
        LINE_KINDS[kind](d)
        d.centred(lab, 7.5, -4 if ticks else 0, 1.6)
        for i in range(ticks):
            d.line(-3, 4 + 3 * i, 3, 6 + 3 * i)
        return d
    rm = (lambda d: k1(d, label_rm)) if label_rm else None
    return k1, rm


def box_label(text, caps=True, frame=True):
    """Areas and their names: the abbreviation the map writes in them."""
    def draw(d):
        width = (5 * len(text) - 1) * 2.0
        if frame:
            d.rect(-9, -width / 2 - 3, 9, width / 2 + 3)
        return d.centred(text, 0, 0, 2.0, caps)
    return draw


def building(letter):
    def draw(d):
        return d.rect(-8, -11, 8, 11).centred(letter, 0, 0, 2.0)
    return draw


def building_rm(letter):
    # The regulation writes the function letter without a frame, with a
    # corner of the building hatched.
    def draw(d):
        return d.path((-8, -11), (-8, 11), (8, 11)).line(-8, 5, -2, 11).centred(letter, 0, -2, 2.0)
    return draw


def boundary(pattern, mark=None):
    def draw(d):
        dashes(d, 0, pattern)
        if mark:
            mark(d)
        return d
    return draw


# ---------------------------------------------------------------------------
# The signs. Each entry: code, name, K-1 drawing, regulation drawing (None:
# as K-1), rotate, pen width in tenths of a millimetre at 1:500.

S = []


def sign(code, name, k1, rm=None, rotate=False, width=1.3):
    S.append((code, name, k1, rm, rotate, width))


# Control points.
sign("111", "Punkt osnowy podstawowej poziomej", lambda d: d.poly(*triangle(20)).poly(*triangle(12)).dot(), width=1.8)
sign("112", "Punkt osnowy podstawowej wysokościowej", lambda d: d.circle(10).line(0, -10, 0, 10).pie(10, (0, -10), (0, 10)), width=1.8)
sign("113", "Punkt osnowy podstawowej XYH", lambda d: d.poly(*triangle(20)).circle(5, -1).pie(5, (0, -5), (0, 5), -1), width=1.8)
sign("121", "Punkt szczegółowej osnowy poziomej", lambda d: d.poly(*triangle(15)).dot())
sign("122", "Punkt szczegółowej osnowy wysokościowej", lambda d: d.circle(7).pie(7, (0, -7), (0, 7)))
sign("123", "Punkt osnowy szczegółowej XYH", lambda d: d.poly(*triangle(15)).disc(3, -1))
sign("131", "Punkt osnowy pomiarowej poziomej", lambda d: d.circle(7).dot(),
     lambda d: d.circle(7).line(0, -10, 0, 10).line(-10, 0, 10, 0))
sign("140", "Punkt roboczy", lambda d: d.poly(*triangle(8)))

# Boundaries and the divisions of the country.
sign("201", "Punkt granicy państwa stabilizowany trwale", lambda d: d.circle(15), lambda d: d.circle(15).disc(4), width=3.5)
sign("202", "Punkt graniczny stabilizowany trwale", lambda d: d.circle(5), lambda d: d.circle(6).circle(3), width=1.8)
sign("203", "Punkt załamania granicy działki niestabilizowany", lambda d: d.disc(2), lambda d: d.circle(3))
sign("204", "Państwo", box_label("RP"))
sign("205", "Województwo", box_label("woj", False))
sign("206", "Powiat, miasto", box_label("pow", False))
sign("207", "Gmina, dzielnica", box_label("gm", False))
sign("208", "Obręb", box_label("obr", False))
sign("209", "Działka ewidencyjna", lambda d: d.label("1", 1, -7, 1.6).label("2", 1, 1, 1.6).line(0, -9, 0, 9).label("2", -11, -3, 1.6))
sign("210", "Użytek gruntowy", box_label("R", True, False))
sign("211", "Kontur klasyfikacyjny", box_label("IV", True, False))
sign("212", "Granica państwa", boundary([8, -2, 0, -2], lambda d: d.line(-3, -3, 3, 3).line(-3, 3, 3, -3)), boundary([8, -2, 0, -2, 0, -2]), width=2.5)
sign("213", "Granica województwa", boundary([8, -2, 0, -2, 0, -2, 0, -2]), boundary([8, -3, 2, -3]), width=1.8)
sign("214", "Granica powiatu, miasta", boundary([8, -2, 0, -2, 0, -2]), boundary([8, -2, 0, -2]), width=1.8)
sign("215", "Granica gminy, dzielnicy", boundary([8, -2, 0, -2]), boundary([6, -3]))
sign("216", "Granica obrębu", boundary([6, -2, 2, -2]), boundary([4, -2, 0, -2]))
sign("217", "Granica działki ewidencyjnej", lambda d: d.line(0, -11, 0, 11).circle(3, 0, -14).circle(3, 0, 14))
sign("218", "Granica użytku gruntowego", boundary([4, -4]), boundary([3, -2, 0, -2]))
sign("219", "Granica konturu klasyfikacyjnego", boundary([0, -1]))
sign("231", "Symbol poboczny granicy państwa", lambda d: d.line(0, -12, 0, 12).disc(3, 0, -6).disc(3, 0, 6))
sign("232", "Symbol poboczny granicy województwa", lambda d: d.line(0, -12, 0, 12).disc(3, 0, -6).circle(3, 0, 6))
sign("233", "Symbol poboczny granicy powiatu, miasta", lambda d: d.line(0, -12, 0, 12).disc(3))
sign("234", "Symbol poboczny granicy gminy, dzielnicy", lambda d: d.line(0, -12, 0, 12).circle(3, 0, -6).circle(3, 0, 6))
sign("235", "Symbol poboczny granicy obrębu", lambda d: d.line(0, -12, 0, 12).circle(3))
sign("238", "Punkt graniczny o położeniu spornym", lambda d: d.circle(5).line(-8, -8, 8, 8).line(-8, 8, 8, -8),
     lambda d: d.circle(5).line(-6, -9, 6, -9).line(-6, 9, 6, 9))
sign("240", "Rejon urbanistyczny", box_label("RU"))
sign("241", "Blok zabudowy", box_label("BZ"))
sign("242", "Rejon statystyczny", box_label("RS"))
sign("243", "Obwód spisowy", box_label("OS"))
sign("250", "Granica rejonu urbanistycznego", boundary([10, -2, 2, -2]))
sign("251", "Granica bloku zabudowy", boundary([10, -4]))
sign("252", "Granica rejonu statystycznego", boundary([3, -2, 3, -2, 0, -2], lambda d: d.line(0, 0, 4, 0)))
sign("253", "Granica obwodu spisowego", boundary([2, -3]))
sign("256", "Granica terenu zamkniętego", boundary([8, -3], lambda d: d.line(0, -4, 5, -4).line(0, 8, 5, 8)))
sign("257", "Granica rezerwatu przyrody", boundary([8, -3], lambda d: d.circle(2, 4, -3).circle(2, 4, 9)))
sign("258", "Granica parku narodowego lub krajobrazowego", boundary([8, -3], lambda d: d.disc(2, 4, -3).disc(2, 4, 9)))
sign("259", "Granica strefy ochronnej", boundary([8, -3], lambda d: d.line(0, -4, -5, -4).line(0, 8, -5, 8)))
sign("264", "Numer porządkowy budynku (punkt adresowy)", lambda d: d.circle(10).centred("12", 0, 0, 1.6, True))
sign("265", "Nazwa ulicy", box_label("ul.", False, False))
sign("266", "Nazwa miejscowości", box_label("ms", False, False))
sign("270", "Granica pasa drogowego", lambda d: d.line(0, -15, 0, 15).line(0, -10, -4, -10).line(0, 0, -4, 0).line(0, 10, -4, 10))

# Buildings and their parts.
sign("310", "Budynek mieszkalny", building("m"), building_rm("m"))
sign("311", "Budynek przemysłowy", building("p"), building_rm("p"))
sign("312", "Budynek transportu i łączności", building("t"), building_rm("t"))
sign("313", "Budynek handlowo-usługowy", building("h"), building_rm("h"))
sign("314", "Budynek gospodarczy", building("g"), building_rm("g"))
sign("320", "Budynek w budowie", lambda d: d.path((-8, -5), (-8, -11), (-2, -11)).path((2, -11), (8, -11), (8, -5)).path((8, 5), (8, 11), (2, 11)).path((-2, 11), (-8, 11), (-8, 5)))
sign("324", "Ruina budynku", lambda d: d.path((-8, -4), (-8, -11), (8, -11), (8, 2)).line(-8, 4, -8, 11).line(-8, 11, 4, 11).line(-4, -7, 4, 3))
sign("325", "Fundament budynku", lambda d: d.rect(-8, -11, 8, 11).rect(-4, -7, 4, 7))
sign("332", "Taras naziemny", lambda d: d.rect(-6, -11, 6, 11).dot(0, -6).dot(0, 0).dot(0, 6))
sign("334", "Podpora (słup podcienia)", lambda d: d.fill(*square(4)))
sign("335", "Podpora kratowa", lambda d: d.rect(-4, -10, 4, 10).line(-4, -10, 4, 10).line(-4, 10, 4, -10))
sign("342", "Wiata", lambda d: d.rect(-8, -11, 8, 11).line(-8, -11, 8, 11))
sign("346", "Podest", lambda d: d.rect(-5, -11, 5, 11).line(-5, 0, 5, 0))
sign("348", "Podcień", lambda d: d.rect(-8, -11, 8, 11).path((-4, -7), (-4, 7), (4, 7), (4, -7)))
sign("350", "Przejście przez budynek", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).line(-7, -15, 7, -15).line(-7, 15, 7, 15))
sign("352", "Łącznik nadziemny (galeria)", lambda d: dashes(dashes(d, -4, [5, -3]), 4, [5, -3]))
sign("354", "Mur", lambda d: d.line(0, -15, 0, 15).line(-4, -15, -4, 15).line(0, -15, -4, -15).line(0, 15, -4, 15), width=1.8)
sign("356", "Balkon", lambda d: d.line(0, -10, 0, 10).path((0, -10), (-6, -10), (-6, 10), (0, 10)).line(-3, -10, -3, 10))
sign("358", "Weranda", lambda d: d.rect(-6, -11, 6, 11).rect(-6, -11, 6, -5).rect(-6, 5, 6, 11))
sign("360", "Kontur nawisu budynku", boundary([3, -3]))
sign("362", "Komin na budynku", lambda d: d.poly(*square(7)).circle(4))
sign("364", "Szklarnia", lambda d: d.rect(-8, -11, 8, 11).line(-8, -5, 8, -5).line(-8, 0, 8, 0).line(-8, 5, 8, 5))
sign("365", "Zbiornik naziemny", lambda d: d.circle(12).circle(8))
sign("366", "Silos", lambda d: d.circle(10).line(-7, -7, 7, 7).line(-7, 7, 7, -7))
sign("368", "Budynek zabytkowy", lambda d: d.rect(-8, -11, 8, 11).fill(*triangle(5)))

# Engineering structures.
WINGS = lambda d: d.line(-4, -15, -8, -19).line(4, -15, 8, -19).line(-4, 15, -8, 19).line(4, 15, 8, 19)
sign("401", "Wiadukt", lambda d: WINGS(d.line(-4, -15, -4, 15).line(4, -15, 4, 15)).line(-4, 0, 4, 0))
sign("402", "Estakada", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).fill((-4, -8), (-6, -8), (-6, -5), (-4, -5)).fill((-4, 5), (-6, 5), (-6, 8), (-4, 8)))
sign("403", "Kładka dla pieszych", lambda d: WINGS(d.line(-4, -15, -4, 15).line(4, -15, 4, 15)).line(0, -12, 0, 12))
sign("406", "Przepust", lambda d: WINGS(dashes(dashes(d, -4, [5, -3]), 4, [5, -3])))
sign("407", "Przejście podziemne", lambda d: dashes(dashes(d, -4, [5, -3]), 4, [5, -3]).line(-4, -15, 4, -15).line(-4, -11, 4, -11))
sign("408", "Wiadukt kolejowy", lambda d: WINGS(d.line(-4, -15, -4, 15).line(4, -15, 4, 15)).line(0, -15, 0, 15).line(-2, -8, 2, -8).line(-2, 8, 2, 8))
sign("409", "Nasyp kolejowy", lambda d: d.line(0, -15, 0, 15).line(0, -12, -6, -12).line(0, -6, -3, -6).line(0, 0, -6, 0).line(0, 6, -3, 6).line(0, 12, -6, 12))
sign("410", "Przeprawa promowa", lambda d: dashes(d, 0, [4, -3]).fill((0, 15), (-3, 9), (3, 9)).fill((0, -15), (-3, -9), (3, -9)))
sign("411", "Bród", lambda d: dashes(dashes(d, -4, [0, -1]), 4, [0, -1]))
sign("412", "Śluza", lambda d: d.line(-6, -15, -6, 15).line(6, -15, 6, 15).poly((-6, -6), (6, 6), (6, -6), (-6, 6)))
sign("413", "Jaz", lambda d: d.line(0, -15, 0, 15).fill((0, -12), (-5, -9), (0, -6)).fill((0, 0), (-5, 3), (0, 6)))
sign("420", "Zapora wodna", lambda d: d.line(0, -15, 0, 15).line(-3, -15, -3, 15).fill((-3, -10), (-8, -7), (-3, -4)).fill((-3, 4), (-8, 7), (-3, 10)), width=1.8)
sign("422", "Nabrzeże", lambda d: d.line(0, -15, 0, 15).line(0, -12, -4, -14).line(0, -6, -4, -8).line(0, 0, -4, -2).line(0, 6, -4, 4).line(0, 12, -4, 10))
sign("423", "Pomost", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).line(-4, -10, 4, -10).line(-4, -3, 4, -3).line(-4, 3, 4, 3).line(-4, 10, 4, 10))
sign("424", "Falochron", lambda d: d.path((0, -15), (4, -10), (-4, -5), (4, 0), (-4, 5), (4, 10), (0, 15)))
sign("425", "Tunel", lambda d: dashes(dashes(d, -5, [7, -3]), 5, [7, -3]))
sign("426", "Kanał wodny obudowany", lambda d: d.line(-5, -15, -5, 15).line(5, -15, 5, 15).line(-5, -15, 5, -15).line(-5, 15, 5, 15).line(0, -10, 0, 10))
sign("427", "Wał przeciwpowodziowy", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).line(-4, -10, -1, -10).line(4, -10, 1, -10).line(-4, 0, -1, 0).line(4, 0, 1, 0).line(-4, 10, -1, 10).line(4, 10, 1, 10))
sign("428", "Rurociąg nadziemny na podporach", lambda d: d.line(0, -15, 0, 15).line(-4, -8, 4, -8).line(-4, 8, 4, 8))
sign("430", "Przystań", lambda d: d.line(0, -15, 0, 15).path((0, -4), (-6, -4), (-6, 4), (0, 4)).circle(2, 4))
sign("432", "Pochylnia (slip)", lambda d: d.line(-5, -15, -5, 15).line(5, -15, 5, 15).line(-5, -10, 5, -14).line(-5, 0, 5, -4).line(-5, 10, 5, 6))
sign("433", "Dok", lambda d: d.path((6, -15), (-6, -15), (-6, 15), (6, 15)).line(-3, -12, -3, 12))
sign("440", "Schron", lambda d: d.rect(-6, -10, 6, 10).fill((-6, -10), (6, -10), (6, -6), (-6, -6)).fill((-6, 6), (6, 6), (6, 10), (-6, 10)))
sign("449", "Maszt", lambda d: d.disc(3).line(-12, 0, 12, 0).line(0, -12, 0, 12))
sign("450", "Most", lambda d: WINGS(d.line(-4, -15, -4, 15).line(4, -15, 4, 15)).line(-4, -9, 4, -5).line(-4, -3, 4, 1).line(-4, 5, 4, 9))
sign("451", "Komin przemysłowy", lambda d: d.circle(10).circle(5).dot())
sign("452", "Wieża", lambda d: d.poly(*square(9)).disc(4))
sign("453", "Wieża ciśnień", lambda d: d.poly(*square(9)).circle(5).line(-9, 0, 9, 0))
sign("456", "Chłodnia kominowa", lambda d: d.circle(12).circle(8).circle(4))
sign("457", "Zbiornik podziemny", lambda d: d.circle(9).line(-2, -9, -2, 9).line(-5, -7, -5, 7).line(2, -8, 2, 8))
sign("458", "Zbiornik naziemny na paliwo", lambda d: d.circle(10).centred("P", 0, 0, 1.6, True))
sign("460", "Maszt antenowy", lambda d: d.line(-10, 0, 10, 0).path((10, -6), (10, 0), (4, 6)).line(-10, -5, -10, 5))
sign("471", "Dystrybutor paliwa", lambda d: d.rect(-8, -4, 8, 4).line(4, 4, 4, 8).line(4, 8, -4, 8))
sign("472", "Waga pomostowa", lambda d: d.rect(-6, -12, 6, 12).line(-6, -12, 6, 12).line(-6, 12, 6, -12))
sign("473", "Kanał rewizyjny", lambda d: d.rect(-3, -12, 3, 12).line(0, -12, 0, 12))
sign("474", "Basen", lambda d: d.rect(-7, -12, 7, 12).path((0, -9), (2, -6), (0, -3), (2, 0), (0, 3), (2, 6), (0, 9)))

# Fittings above ground: poles, lamps, cabinets, small architecture.
sign("501", "Słup betonowy", lambda d: d.circle(6).fill(*square(3)), lambda d: d.circle(6).fill(*triangle(4)))
sign("502", "Słup drewniany", lambda d: d.circle(6).line(-6, 0, 6, 0), lambda d: d.circle(6).line(-4, -4, 4, 4))
sign("503", "Słup stalowy rurowy", lambda d: d.circle(6).circle(3), lambda d: d.circle(6).disc(3))
sign("504", "Słup kratowy", lambda d: d.poly(*square(7)).line(-7, -7, 7, 7).line(-7, 7, 7, -7))
sign("505", "Słup z transformatorem", lambda d: d.disc(4).poly(*square(11)))
sign("506", "Słup z odłącznikiem", lambda d: d.circle(6).line(6, 0, 12, 0).line(12, -4, 12, 4))
sign("507", "Maszt oświetleniowy", lambda d: d.circle(6).dot().line(6, -6, 10, -10).line(6, 6, 10, 10).line(8, 0, 12, 0))
sign("508", "Maszt flagowy", lambda d: d.disc(2).line(0, 0, 12, 0).fill((12, 0), (8, 0), (10, 6)))
sign("509", "Odciąg słupa", lambda d: d.disc(2).line(0, 0, -10, 8).line(-10, 4, -10, 12))
sign("510", "Szafka elektroenergetyczna", lambda d: d.rect(-5, -9, 5, 9).line(-5, -9, 5, 9), lambda d: d.rect(-5, -9, 5, 9).centred("e", 0, 0, 1.2))
sign("511", "Szafka telekomunikacyjna", lambda d: d.rect(-5, -9, 5, 9).line(-5, 0, 5, 0), lambda d: d.rect(-5, -9, 5, 9).centred("t", 0, 0, 1.2))
sign("512", "Szafka oświetleniowa", lambda d: d.rect(-5, -9, 5, 9).line(-5, -9, 5, 9).line(-5, 9, 5, -9))
sign("513", "Kabina telefoniczna", lambda d: d.rect(-6, -6, 6, 6).centred("t", 0, 0, 1.4))
sign("514", "Słup ogłoszeniowy", lambda d: d.circle(8).poly(*square(4)))
sign("515a", "Latarnia", lambda d: d.circle(5).dot().line(5, 5, 10, 10).line(5, -5, 10, -10).line(-5, 5, -10, 10).line(-5, -5, -10, -10),
     lambda d: d.circle(6).line(-6, 0, 6, 0).line(0, -6, 0, 6))
# Oriented signs: upright in K-1, lying in the regulation family.
sign("516", "Wejście do budynku", lambda d: d.line(-15, 0, 8, 0).fill((15, 0), (5, -5), (5, 5)), rotate=True)
sign("517", "Wjazd do budynku", lambda d: d.line(-15, -4, 8, -4).line(-15, 4, 8, 4).poly((15, 0), (6, -8), (6, 8)), rotate=True)
sign("518", "Schody zewnętrzne", lambda d: d.line(-15, -5, 15, -5).line(-15, 5, 15, 5).line(-10, -5, -10, 5).line(-3, -5, -3, 5).line(4, -5, 4, 5).path((8, -3), (13, 0), (8, 3)), rotate=True)
sign("521", "Przejście pod budynkiem", lambda d: d.line(-15, -3, 10, -3).line(-15, 3, 10, 3).line(-15, -6, -15, 6).path((10, -6), (16, 0), (10, 6)), rotate=True)
sign("522", "Podjazd dla niepełnosprawnych", lambda d: d.poly((15, 0), (-15, -5), (-15, 5)).line(-15, 0, 10, 0), rotate=True)
sign("523", "Wejście do piwnicy", lambda d: d.line(-15, 0, 8, 0).poly((15, 0), (5, -5), (5, 5)).line(-15, -5, -15, 5), rotate=True)
sign("526", "Rampa", lambda d: d.poly((15, -4), (15, 4), (-15, 4), (-15, -4)).line(15, -4, -15, 4).fill((15, -4), (15, 4), (9, 4)), rotate=True)
sign("531", "Zdrój uliczny", lambda d: d.circle(6).line(6, 0, 12, 0).line(12, 0, 12, 5))
sign("532", "Studnia", lambda d: d.circle(10).disc(3), lambda d: d.circle(10).circle(4))
sign("533", "Pompa ręczna", lambda d: d.circle(6).line(0, 6, 0, 14).line(0, 14, 4, 17))
sign("534", "Fontanna", lambda d: d.circle(10).line(0, 0, 7, 0).line(0, 0, 5, -5).line(0, 0, 5, 5))
sign("535", "Zbiornik wody", lambda d: d.circle(10).path((0, -6), (2, -3), (0, 0), (2, 3), (0, 6)))
sign("536", "Ujęcie wody", lambda d: d.circle(8).disc(3).line(-8, 0, -14, 0))
sign("537", "Studnia głębinowa", lambda d: d.circle(10).circle(6).disc(2))
sign("538", "Transformator słupowy", lambda d: d.disc(5).rect(-10, -10, 10, 10).line(-10, 0, -14, 0))
sign("539", "Stacja transformatorowa wnętrzowa", lambda d: d.rect(-8, -8, 8, 8).path((5, -3), (0, 3), (0, -3), (-5, 3)))
sign("540", "Zbiornik paliwa podziemny", lambda d: d.circle(9).dot(0, -4).dot(0, 4).centred("P", 0, 0, 1.2, True))
sign("541", "Wlew do zbiornika", lambda d: d.circle(5).disc(2).line(5, 0, 10, 0))
sign("542", "Odpowietrznik zbiornika", lambda d: d.circle(5).line(5, 0, 12, 0).path((9, -3), (12, 0), (9, 3)))
sign("544", "Pojemnik na odpady", lambda d: d.rect(-6, -6, 6, 6).line(6, -8, 6, 8))
sign("546", "Kosz uliczny", lambda d: d.poly((5, -5), (5, 5), (-5, 3), (-5, -3)))
sign("561", "Obelisk", lambda d: d.poly((12, 0), (-8, -5), (-8, 5)).line(-8, -8, -8, 8))
sign("562", "Tablica pamiątkowa", lambda d: d.rect(-5, -9, 5, 9).line(0, -6, 0, 6))
sign("563", "Grób (mogiła)", lambda d: d.rect(-10, -5, 10, 5).line(2, -3, 2, 3).line(-1, 0, 6, 0))
sign("564", "Kopiec", lambda d: d.circle(10).circle(5).line(5, 0, 10, 0).line(-5, 0, -10, 0))
sign("567", "Ławka", lambda d: d.line(0, -10, 0, 10).line(-4, -10, -4, 10).line(0, -10, -4, -10).line(0, 10, -4, 10).line(-4, -10, -7, -10).line(-4, 10, -7, 10))
sign("568", "Piaskownica", lambda d: d.rect(-8, -8, 8, 8).dot(-3, -3).dot(3, 3).dot(-3, 3).dot(3, -3))
sign("569", "Huśtawka", lambda d: d.path((-8, -10), (8, -6), (8, 6), (-8, 10)).line(8, 0, -4, 0))
sign("570", "Trzepak", lambda d: d.path((-8, -10), (4, -10), (4, 10), (-8, 10)))
sign("574", "Tablica informacyjna", lambda d: d.rect(4, -8, 10, 8).line(4, 0, -10, 0))
sign("575", "Gablota", lambda d: d.rect(-4, -10, 4, 10).line(-4, -10, 4, 10).line(-4, -6, -10, -6).line(-4, 6, -10, 6))
sign("581", "Sygnalizator świetlny", lambda d: d.rect(-10, -4, 10, 4).circle(3, 6).circle(3).circle(3, -6))
sign("582", "Znak drogowy", lambda d: d.circle(6, 6, 0).line(0, 0, -12, 0))
sign("583", "Słupek drogowy (pachołek)", lambda d: d.fill(*square(3)).poly(*square(6)))
sign("584", "Słupek kilometrowy", lambda d: d.rect(-4, -6, 4, 6).centred("km", 0, 0, 1.0))
sign("585", "Słupek hektometrowy", lambda d: d.rect(-3, -5, 3, 5).dot())
sign("586", "Przystanek autobusowy", lambda d: d.circle(8).centred("A", 0, 0, 1.4, True))
sign("587", "Wiata przystankowa", lambda d: d.rect(-5, -12, 5, 12).line(-5, -12, 5, 12).circle(3, 0, 16))
sign("588", "Parkometr", lambda d: d.rect(-4, -4, 4, 4).centred("P", 8, 0, 1.0, True))
sign("589", "Zapora drogowa (szlaban)", lambda d: d.disc(3, 0, -12).line(0, -12, 0, 12).line(-2, 12, 2, 12))
sign("590", "Bariera ochronna", lambda d: d.line(0, -15, 0, 15).line(0, -12, -3, -12).line(0, -4, -3, -4).line(0, 4, -3, 4).line(0, 12, -3, 12).line(-3, -15, -3, 15))
sign("591", "Lustro drogowe", lambda d: d.arc(8, (0, -8), (0, 8)).line(0, 0, -10, 0).line(0, -8, 0, 8))
sign("592", "Próg zwalniający", lambda d: d.rect(-3, -12, 3, 12).line(-3, -6, 3, -2).line(-3, 2, 3, 6))
sign("593", "Stojak rowerowy", lambda d: d.arc(5, (0, 5), (0, -5), 0, -6).arc(5, (0, 5), (0, -5), 0, 6).line(0, -12, 0, 12))
sign("594", "Punkt poboru opłat", lambda d: d.rect(-6, -6, 6, 6).centred("z", 0, 0, 1.4))
sign("595", "Pylon reklamowy", lambda d: d.rect(-3, -9, 3, 9).fill((-3, -9), (3, -9), (3, -3), (-3, -3)))
sign("596", "Kiosk", lambda d: d.rect(-6, -9, 6, 9).path((6, -9), (10, 0), (6, 9)))

# Utility networks: lines with the network letter, then their fittings.
WATER = [
    ("601", "Przewód wodociągowy magistralny", "magistralny", 0),
    ("602", "Przewód wodociągowy rozdzielczy", "rozdzielczy", 0),
    ("603", "Przyłącze wodociągowe", "przyłącze", 0),
    ("604", "Przewód wodociągowy nieczynny", "nieczynny", 0),
    ("605", "Przewód wodociągowy projektowany", "projektowany", 0),
    ("606", "Przewód wodociągowy w rurze ochronnej", "w rurze ochronnej", 0),
]
for code, name, kind, ticks in WATER:
    sign(code, name, *network_line("w", kind, ticks))
sign("607", "Hydrant nadziemny", lambda d: d.circle(8).line(8, 0, 15, 0).line(15, -5, 15, 5).dot(),
     lambda d: d.circle(8).fill((5, -3), (5, 3), (-3, 0)).line(8, 0, 14, 0))
sign("608", "Hydrant podziemny", lambda d: d.circle(8).line(-8, 0, 8, 0).line(0, -8, 0, 8),
     lambda d: d.circle(8).line(-6, -6, 6, 6).line(-6, 6, 6, -6))
sign("609", "Zasuwa wodociągowa", lambda d: bowtie(d, 6, True), lambda d: bowtie(d, 6, True).line(6, 0, -6, 0), rotate=True)
sign("610", "Studzienka wodociągowa", lambda d: manhole(d, "w"), lambda d: manhole(d, "w", 10).circle(7))
sign("611", "Komora wodociągowa", lambda d: d.rect(-9, -9, 9, 9).centred("w", 0, 0, 1.6))
sign("612", "Wodomierz", lambda d: d.circle(7).line(-7, -7, 7, 7).centred("w", 0, 10, 1.2))
sign("613", "Zawór wodociągowy", lambda d: d.poly(*triangle(8)).line(-4, 0, 8, 0), rotate=True)
sign("614", "Odpowietrznik wodociągowy", lambda d: d.circle(5).poly((13, 0), (7, -4), (7, 4)))
sign("615", "Przepompownia wody", lambda d: d.rect(-8, -8, 8, 8).circle(5).centred("w", 0, 0, 1.0))
sign("616", "Zbiornik wody podziemny", lambda d: d.circle(10).line(-10, 0, 10, 0).centred("w", 3, 0, 1.0))

SEWER = [
    ("621", "Kanał ogólnospławny", "rozdzielczy", 0, "kg"),
    ("622", "Kanał sanitarny", "rozdzielczy", 1, "ks"),
    ("623", "Kanał deszczowy", "rozdzielczy", 2, "kd"),
    ("624", "Przykanalik", "przyłącze", 0, None),
    ("625", "Kanał nieczynny", "nieczynny", 0, None),
    ("626", "Kanał projektowany", "projektowany", 0, None),
]
for code, name, kind, ticks, rm in SEWER:
    sign(code, name, *network_line("k", kind, ticks, rm))
sign("627", "Studzienka kanalizacyjna", lambda d: manhole(d, "k"), lambda d: manhole(d, "k", 10).circle(7))
sign("628", "Wpust uliczny (krata ściekowa)", lambda d: d.rect(-4, -6, 4, 6).line(0, -6, 0, 6), lambda d: d.fill((-4, -6), (4, -6), (4, 6), (-4, 6)), rotate=True)
sign("629", "Komora kanalizacyjna", lambda d: d.rect(-9, -9, 9, 9).centred("k", 0, 0, 1.6))
sign("630", "Wylot kanału", lambda d: d.line(-12, 0, 4, 0).poly((12, 0), (4, -6), (4, 6)), rotate=True)
sign("631", "Osadnik", lambda d: d.circle(9).path((5, -6), (-4, 0), (5, 6)))
sign("632", "Przepompownia ścieków", lambda d: d.rect(-8, -8, 8, 8).circle(5).centred("k", 0, 0, 1.0))
sign("633", "Zbiornik bezodpływowy", lambda d: d.rect(-7, -10, 7, 10).line(-7, -10, 7, 10).line(-7, 10, 7, -10))
sign("634", "Separator", lambda d: d.circle(9).line(0, -9, 0, 9).line(-9, 0, 9, 0).circle(3))

HEAT = [
    ("641", "Przewód ciepłowniczy magistralny", "magistralny"),
    ("642", "Przewód ciepłowniczy rozdzielczy", "rozdzielczy"),
    ("643", "Przyłącze ciepłownicze", "przyłącze"),
    ("644", "Przewód ciepłowniczy w kanale", "w kanale"),
    ("645", "Przewód ciepłowniczy nadziemny", "nadziemny"),
    ("646", "Przewód ciepłowniczy nieczynny", "nieczynny"),
    ("647", "Przewód ciepłowniczy projektowany", "projektowany"),
]
for code, name, kind in HEAT:
    sign(code, name, *network_line("c", kind, 0, "cw" if kind == "magistralny" else None))
sign("648", "Komora ciepłownicza", lambda d: d.rect(-9, -9, 9, 9).centred("c", 0, 0, 1.6))
sign("649", "Studzienka ciepłownicza", lambda d: manhole(d, "c"), lambda d: manhole(d, "c", 10).circle(7))
sign("650", "Zasuwa ciepłownicza", lambda d: bowtie(d, 6, False).line(-6, 0, 6, 0), rotate=True)
sign("651", "Kompensator", lambda d: d.line(0, -12, 0, -4).path((0, -4), (8, -4), (8, 4), (0, 4)).line(0, 4, 0, 12), rotate=True)
sign("652", "Punkt stały przewodu ciepłowniczego", lambda d: d.line(0, -12, 0, 12).fill((-4, -3), (4, -3), (4, 3), (-4, 3)), rotate=True)
sign("653", "Węzeł cieplny", lambda d: d.circle(9).centred("c", 0, 0, 1.6).line(-9, 0, -14, 0))
sign("654", "Odwodnienie przewodu ciepłowniczego", lambda d: d.circle(5).line(-5, 0, -12, 0).line(-12, -3, -12, 3))
sign("655", "Odpowietrzenie przewodu ciepłowniczego", lambda d: d.circle(5).line(5, 0, 12, 0).path((9, -3), (12, 0), (9, 3)).dot())
sign("656", "Wymiennikownia", lambda d: d.rect(-8, -8, 8, 8).line(-8, -8, 8, 8).centred("c", 3, -4, 1.0))

GAS = [
    ("661", "Gazociąg wysokiego ciśnienia", "rozdzielczy", 3, "gw"),
    ("662", "Gazociąg średniego ciśnienia", "rozdzielczy", 2, "gs"),
    ("663", "Gazociąg niskiego ciśnienia", "rozdzielczy", 1, "gn"),
    ("664", "Przyłącze gazowe", "przyłącze", 0, None),
    ("665", "Gazociąg nieczynny", "nieczynny", 0, None),
    ("666", "Gazociąg projektowany", "projektowany", 0, None),
]
for code, name, kind, ticks, rm in GAS:
    sign(code, name, *network_line("g", kind, ticks, rm))
sign("667", "Zasuwa gazowa", lambda d: bowtie(d, 6, False), lambda d: bowtie(d, 6, False).disc(2), rotate=True)
sign("668", "Kurek główny", lambda d: d.poly(*triangle(7)).disc(2, -1), rotate=True)
sign("669", "Stacja redukcyjna gazu", lambda d: d.rect(-8, -10, 8, 10).centred("g", 0, 0, 1.6).line(-8, -10, 8, -4))
sign("670", "Odwadniacz gazowy", lambda d: d.circle(6).line(-6, 0, -12, 0).centred("g", 0, 0, 1.0))
sign("671", "Sączek węchowy", lambda d: d.circle(3).line(3, 0, 10, 0).line(-3, 0, -10, 0))
sign("672", "Rura ochronna z wywiewką", lambda d: d.line(-3, -12, -3, 12).line(3, -12, 3, 12).line(3, 12, 10, 12).line(10, 9, 10, 15))
sign("673", "Zbiornik gazu", lambda d: d.poly(*square(10)).circle(6).centred("g", 0, 0, 1.2))
sign("674", "Studzienka gazowa", lambda d: manhole(d, "g"), lambda d: manhole(d, "g", 10).circle(7))
sign("675", "Punkt pomiarowy ochrony katodowej", lambda d: d.poly(*square(5)).line(5, 0, 12, 0).dot())
sign("676", "Szafka gazowa z kurkiem", lambda d: d.rect(-5, -9, 5, 9).fill((-5, -9), (5, -9), (0, 0)))

OTHER = [
    ("681", "Rurociąg naftowy", "n", "rozdzielczy"),
    ("682", "Przewód specjalny", "s", "rozdzielczy"),
    ("683", "Przewód niezidentyfikowany", "z", "projektowany"),
    ("684", "Przewód technologiczny", "i", "rozdzielczy"),
    ("685", "Kanał zbiorczy (tunel uzbrojenia)", "u", "w kanale"),
]
for code, name, letter, kind in OTHER:
    sign(code, name, *network_line(letter, kind))
sign("686", "Studzienka przewodu specjalnego", lambda d: manhole(d, "s"))
sign("687", "Zasuwa rurociągu naftowego", lambda d: bowtie(d, 6, True).centred("n", 10, 0, 1.0), rotate=True)
sign("688", "Rura ochronna", lambda d: d.line(-3, -12, -3, 12).line(3, -12, 3, 12).line(-5, -12, 5, -12).line(-5, 12, 5, 12))

POWER = [
    ("701", "Linia elektroenergetyczna napowietrzna wysokiego napięcia", "napowietrzny", 3, "eW"),
    ("702", "Linia elektroenergetyczna napowietrzna średniego napięcia", "napowietrzny", 2, "eS"),
    ("703", "Linia elektroenergetyczna napowietrzna niskiego napięcia", "napowietrzny", 1, "eN"),
    ("704", "Kabel elektroenergetyczny wysokiego napięcia", "kablowy", 3, "eW"),
    ("705", "Kabel elektroenergetyczny średniego napięcia", "kablowy", 2, "eS"),
    ("706", "Kabel elektroenergetyczny niskiego napięcia", "kablowy", 1, "eN"),
    ("707", "Kabel oświetleniowy", "rozdzielczy", 0, "eo"),
    ("708", "Przyłącze elektroenergetyczne", "przyłącze", 0, None),
    ("709", "Kabel elektroenergetyczny nieczynny", "nieczynny", 0, None),
    ("710", "Kabel elektroenergetyczny projektowany", "projektowany", 0, None),
]
for code, name, kind, ticks, rm in POWER:
    sign(code, name, *network_line("e", kind, ticks, rm))
sign("711", "Stacja transformatorowa", lambda d: d.rect(-8, -10, 8, 10).path((6, -4), (0, 4), (0, -4), (-6, 4)).line(-8, -10, -8, 10))
sign("712", "Złącze kablowe", lambda d: d.rect(-5, -9, 5, 9).centred("Z", 0, 0, 1.2, True))
sign("713", "Studzienka elektroenergetyczna", lambda d: manhole(d, "e"), lambda d: manhole(d, "e", 10).circle(7))
sign("714", "Mufa kablowa elektroenergetyczna", lambda d: d.line(0, -12, 0, 12).poly((0, -6), (4, 0), (0, 6), (-4, 0)), rotate=True)
sign("715", "Uziom", lambda d: d.line(6, 0, -4, 0).line(-4, -6, -4, 6).line(-7, -4, -7, 4).line(-10, -2, -10, 2))
sign("716", "Słup z urządzeniem oświetleniowym i sterowaniem", lambda d: d.circle(6).disc(2).line(6, 0, 10, 0).rect(10, -3, 14, 3))

TELECOM = [
    ("721", "Kabel telekomunikacyjny magistralny", "magistralny", None),
    ("722", "Kabel telekomunikacyjny rozdzielczy", "rozdzielczy", None),
    ("723", "Przyłącze telekomunikacyjne", "przyłącze", None),
    ("724", "Kanalizacja kablowa", "w kanale", "tk"),
    ("725", "Linia telekomunikacyjna napowietrzna", "napowietrzny", None),
    ("726", "Kabel telekomunikacyjny nieczynny", "nieczynny", None),
    ("727", "Kabel telekomunikacyjny projektowany", "projektowany", None),
    ("728", "Kabel światłowodowy", "światłowodowy", "ts"),
]
for code, name, kind, rm in TELECOM:
    sign(code, name, *network_line("t", kind, 0, rm))
sign("729", "Studzienka telekomunikacyjna", lambda d: d.poly(*square(9)).centred("t", 0, 0, 1.6), lambda d: manhole(d, "t", 10).poly(*square(7)))
sign("730", "Szafa kablowa telekomunikacyjna", lambda d: d.rect(-5, -9, 5, 9).centred("t", 0, 0, 1.2).line(-5, -9, -5, 9).line(-3, -9, -3, 9))
sign("731", "Mufa telekomunikacyjna", lambda d: d.line(0, -12, 0, 12).poly((0, -6), (4, 0), (0, 6), (-4, 0)).dot(0, 0), rotate=True)
sign("732", "Słupek oznaczeniowy kabla", lambda d: d.disc(2).line(0, 0, 8, 0).centred("t", 11, 0, 0.8))
sign("733", "Skrzynka kablowa", lambda d: d.rect(-4, -7, 4, 7).line(-4, -7, 4, 7).line(-4, 7, 4, -7).line(-4, 0, 4, 0))
sign("734", "Wieża telekomunikacyjna", lambda d: d.poly(*triangle(12)).line(12, 0, 16, 0).circle(3, 16))
sign("735", "Przepust kablowy", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).line(0, -15, 0, 15).line(-4, -15, 4, -15).line(-4, 15, 4, 15))
sign("736", "Antena telekomunikacyjna", lambda d: d.arc(8, (0, -8), (0, 8), 4).line(4, 0, -8, 0).line(-8, -5, -8, 5))

# Roads and railways.
sign("801", "Oś drogi", boundary([9, -2, 1, -2]))
sign("811", "Krawężnik", lambda d: d.line(0, -15, 0, 15).line(-2, -15, -2, 15))
sign("812", "Krawędź jezdni nieutwardzonej", boundary([5, -2]))
sign("813", "Obrzeże chodnika", lambda d: d.line(0, -15, 0, 15).dot(-3, -10).dot(-3, 0).dot(-3, 10))
sign("814", "Ścieżka rowerowa", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).circle(3, 0, -5).circle(3, 0, 5))
sign("818", "Tor kolejowy normalnotorowy", lambda d: d.line(-3, -15, -3, 15).line(3, -15, 3, 15).fill((-3, -13), (3, -13), (3, -3), (-3, -3)).fill((-3, 3), (3, 3), (3, 13), (-3, 13)), width=1.3)
sign("819", "Tor kolejowy wąskotorowy", lambda d: d.line(-2, -15, -2, 15).line(2, -15, 2, 15).rect(-2, -13, 2, -3).rect(-2, 3, 2, 13))
sign("820", "Krawędź peronu", lambda d: d.line(0, -15, 0, 15).line(0, -12, -3, -12).line(0, -9, -3, -9).line(0, -6, -3, -6).line(0, -3, -3, -3).line(0, 0, -3, 0).line(0, 3, -3, 3).line(0, 6, -3, 6).line(0, 9, -3, 9).line(0, 12, -3, 12))
sign("821", "Tor tramwajowy", lambda d: d.line(-2, -15, -2, 15).line(2, -15, 2, 15).line(-4, -8, 4, -8).line(-4, 8, 4, 8))
sign("822", "Bocznica kolejowa", lambda d: d.line(-2, -15, -2, 15).line(2, -15, 2, 15).line(2, 0, 10, 12))
sign("823", "Rozjazd kolejowy (zwrotnica)", lambda d: d.line(0, -12, 0, 12).line(0, 0, 8, 12).disc(2))
sign("824", "Kozioł oporowy", lambda d: d.line(0, -12, 0, 6).line(-6, 6, 6, 6).line(-6, 9, 6, 9))
sign("826", "Przejazd kolejowy", lambda d: d.line(-3, -15, -3, 15).line(3, -15, 3, 15).line(-10, -6, 10, -6).line(-10, 6, 10, 6))
sign("827", "Rogatka kolejowa", lambda d: d.disc(3, 0, -12).line(0, -12, 0, 12).line(-2, 0, 2, 0).line(-2, 12, 2, 12))
sign("828", "Semafor", lambda d: d.line(-10, 0, 6, 0).circle(4, 10).line(-10, -4, -10, 4))
sign("830", "Przejście dla pieszych", lambda d: d.rect(-10, -12, 10, -8).rect(-10, -2, 10, 2).rect(-10, 8, 10, 12))
sign("831", "Próg zwalniający na jezdni", lambda d: d.line(-10, 0, 10, 0).arc(4, (-4, 0), (4, 0), 0, 0))
sign("849", "Parking", lambda d: d.rect(-9, -7, 9, 7).centred("P", 0, 0, 2.0, True))
sign("850", "Jezdnia drogi", lambda d: d.line(-5, -15, -5, 15).line(5, -15, 5, 15), width=1.8)
sign("851", "Chodnik", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).dot(0, -8).dot(0, 0).dot(0, 8))
sign("852", "Droga gruntowa", lambda d: dashes(dashes(d, -4, [6, -3]), 4, [6, -3]))
sign("854", "Ścieżka", lambda d: dashes(dashes(d, -2, [4, -3]), 2, [4, -3]))
sign("856", "Schody terenowe", lambda d: d.rect(-5, -15, 5, 15).line(-5, -8, 5, -8).line(-5, -1, 5, -1).line(-5, 6, 5, 6))
sign("858", "Zatoka autobusowa", lambda d: d.line(0, -15, 0, 15).path((0, -10), (-5, -6), (-5, 6), (0, 10)).centred("A", -2, 0, 0.8, True))
sign("860", "Słupek graniczny pasa drogowego", lambda d: d.fill(*square(4)).line(-4, -8, -4, 8))

# Land use, fences, relief, water, vegetation.
sign("901", "Ogrodzenie trwałe", lambda d: d.line(0, -15, 0, 15).disc(2, 0, -8).disc(2, 0, 8), width=1.8)
sign("902", "Ogrodzenie nietrwałe", lambda d: d.line(0, -15, 0, 15).line(-2, -10, 2, -6).line(2, -10, -2, -6).line(-2, 6, 2, 10).line(2, 6, -2, 10))
sign("903", "Żywopłot", lambda d: d.arc(3, (0, -3), (0, 3), 2, -9).arc(3, (0, -3), (0, 3), 2, -3).arc(3, (0, 3), (0, -3), -2, 3).arc(3, (0, 3), (0, -3), -2, 9))
sign("905", "Brama", lambda d: d.line(0, -15, 0, -6).line(0, 6, 0, 15).fill(*[(a + 0, b - 6) for a, b in square(2)]).fill(*[(a, b + 6) for a, b in square(2)]).arc(12, (0, 12), (8.5, 8.5), 0, -6))
sign("907", "Furtka", lambda d: d.line(0, -15, 0, -4).line(0, 4, 0, 15).disc(2, 0, -4).disc(2, 0, 4).line(0, -4, 6, 2))
sign("908", "Mur ogrodzeniowy", lambda d: d.line(-2, -15, -2, 15).line(2, -15, 2, 15).line(-2, -15, 2, -15).line(-2, 15, 2, 15).disc(2, 0, 0), width=1.8)
sign("909", "Słupek ogrodzenia", lambda d: d.fill(*square(3)).line(0, -10, 0, -3).line(0, 3, 0, 10))
sign("911", "Skarpa nieumocniona", lambda d: d.line(0, -15, 0, 15).line(0, -12, -10, -12).line(0, -6, -5, -6).line(0, 0, -10, 0).line(0, 6, -5, 6).line(0, 12, -10, 12))
sign("913", "Skarpa umocniona", lambda d: d.line(0, -15, 0, 15).line(-10, -15, -10, 15).line(0, -12, -10, -12).line(0, -6, -5, -6).line(0, 0, -10, 0).line(0, 6, -5, 6).line(0, 12, -10, 12))
sign("915", "Wykop", lambda d: d.line(0, -15, 0, 15).fill((0, -12), (-6, -9), (0, -6)).fill((0, 6), (-6, 9), (0, 12)))
sign("917", "Nasyp", lambda d: d.line(0, -15, 0, 15).poly((0, -12), (-6, -9), (0, -6)).poly((0, 6), (-6, 9), (0, 12)))
sign("918", "Wał ziemny", lambda d: d.line(0, -15, 0, 15).line(0, -10, 5, -10).line(0, -10, -5, -10).line(0, 0, 5, 0).line(0, 0, -5, 0).line(0, 10, 5, 10).line(0, 10, -5, 10))
sign("921", "Rów", lambda d: d.line(-3, -15, -3, 15).line(3, -15, 3, 15).line(0, -12, 0, -8).line(0, 8, 0, 12))
sign("922", "Rów melioracyjny", lambda d: d.line(0, -15, 0, 15).path((0, -4), (-4, 0), (0, 4)))
sign("925", "Ciek (rzeka, potok)", lambda d: d.path((0, -15), (3, -8), (0, -1), (3, 6), (0, 13)).path((-5, -15), (-2, -8), (-5, -1), (-2, 6), (-5, 13)))
sign("926", "Kanał wodny", lambda d: d.line(-4, -15, -4, 15).line(4, -15, 4, 15).path((0, -10), (2, -5), (0, 0), (2, 5), (0, 10)))
sign("929", "Staw", lambda d: d.circle(12).path((0, -6), (2, -3), (0, 0), (2, 3), (0, 6)).path((-5, -6), (-3, -3), (-5, 0), (-3, 3), (-5, 6)))
sign("930", "Zbiornik wodny (jezioro)", lambda d: d.rect(-9, -12, 9, 12).path((2, -8), (4, -4), (2, 0), (4, 4), (2, 8)).path((-4, -8), (-2, -4), (-4, 0), (-2, 4), (-4, 8)))
sign("935", "Źródło", lambda d: d.circle(5).path((-5, 0), (-9, 3), (-13, 0), (-17, 3)))
sign("936", "Wodospad", lambda d: d.line(6, -10, 6, 10).line(6, -6, -8, -6).line(6, 0, -8, 0).line(6, 6, -8, 6))
sign("937", "Bagno", lambda d: d.line(0, -12, 0, -4).line(0, 4, 0, 12).line(-5, -8, -5, 0).line(-5, 6, -5, 12).line(5, -2, 5, 6))
sign("940", "Las", lambda d: d.circle(6, 4, -8).circle(6, 4, 8).line(-2, -8, -8, -8).line(-2, 8, -8, 8))
sign("941", "Drzewo liściaste", lambda d: d.circle(12).dot().line(-12, 0, -18, 0),
     lambda d: d.circle(12).disc(3))
sign("943", "Drzewo iglaste", lambda d: d.circle(12).path((-5, -6), (6, 0), (-5, 6)).line(-12, 0, -18, 0),
     lambda d: d.circle(12).poly(*triangle(7)))
sign("945", "Drzewo owocowe", lambda d: d.circle(12).line(-12, 0, -18, 0).line(0, -5, 0, 5).line(-5, 0, 5, 0),
     lambda d: d.circle(12).circle(4).dot())
sign("946", "Krzew", lambda d: d.circle(7).dot(3, 0).dot(-2, -3).dot(-2, 3))
sign("947", "Grupa drzew", lambda d: d.circle(8, 5, -7).circle(8, 5, 7).circle(8, -7, 0).dot(5, -7).dot(5, 7).dot(-7, 0))
sign("949", "Sad", lambda d: d.circle(5).line(-5, 0, -9, 0).circle(5, 0, 14).line(-5, 14, -9, 14))
sign("950", "Ogród", lambda d: d.arc(6, (0, -6), (0, 6)).line(0, -6, 0, 6).line(0, 0, -8, 0).line(-8, -4, -8, 4))
sign("951", "Park", lambda d: d.circle(6, 0, -8).circle(6, 0, 8).line(-6, -8, -10, -8).line(-6, 8, -10, 8).line(-10, -12, -10, 12))
sign("952", "Droga leśna", lambda d: dashes(dashes(d, -4, [8, -4]), 4, [8, -4]).circle(3, 0, 0))
sign("953", "Łąka", lambda d: d.line(0, -6, 6, -2).line(0, 0, 6, 0).line(0, 6, 6, 2))
sign("954", "Pastwisko", lambda d: d.line(0, -6, 6, -2).line(0, 0, 6, 0).line(0, 6, 6, 2).line(-3, -6, -3, 6))
sign("955", "Grunt orny", lambda d: d.line(-4, -8, -4, 8).line(0, -8, 0, 8).line(4, -8, 4, 8))
sign("956", "Krawędź urwiska", lambda d: d.path((0, -15), (5, -12), (0, -9), (5, -6), (0, -3), (5, 0), (0, 3), (5, 6), (0, 9), (5, 12), (0, 15)))
sign("957", "Wąwóz", lambda d: d.path((0, -15), (5, -12), (0, -9), (5, -6), (0, -3), (5, 0), (0, 3), (5, 6), (0, 9), (5, 12), (0, 15)).path((-3, -12), (-6, -6), (-3, 0), (-6, 6), (-3, 12)))
sign("958", "Nieużytek", lambda d: d.line(0, -5, 0, 5).line(0, -5, 5, -5))
sign("959", "Zadrzewienie", lambda d: d.circle(6).circle(6, 0, 15).dot().dot(0, 15))
sign("960", "Trzcinowisko", lambda d: d.line(-6, 0, 6, 0).line(-6, 0, 4, -5).line(-6, 0, 4, 5).line(-6, -10, -6, 10))
sign("961", "Winnica", lambda d: d.line(-8, -6, 8, -6).line(-8, 6, 8, 6).disc(2, 0, -6).disc(2, 0, 6))
sign("964", "Cmentarz", lambda d: d.line(-8, 0, 8, 0).line(3, -4, 3, 4).line(-8, -6, -8, 6))
sign("965", "Grób wojenny", lambda d: d.line(-8, 0, 8, 0).line(3, -5, 3, 5).poly(*square(10)))
sign("967", "Boisko sportowe", lambda d: d.rect(-8, -12, 8, 12).line(-8, 0, 8, 0).circle(4))
sign("968", "Kort tenisowy", lambda d: d.rect(-6, -12, 6, 12).line(-6, 0, 6, 0).line(-3, -12, -3, 12).line(3, -12, 3, 12))
sign("970", "Warstwica zasadnicza", lambda d: d.path((0, -15), (3, -7), (2, 0), (-1, 7), (0, 15)), width=1.8)
sign("971", "Warstwica pomocnicza", lambda d: d.path((0, -15), (3, -7), (2, 0)).path((-1, 7), (0, 15)))
sign("972", "Punkt wysokościowy (kota)", lambda d: d.disc(2).line(0, 4, 0, 8))
sign("991", "Punkt pomiaru szczegółu", lambda d: d.poly(*square(3)).dot())
sign("992", "Kierunek spadku", lambda d: d.line(-15, 0, 10, 0).line(15, 0, 7, -4).line(15, 0, 7, 4), rotate=True)
sign("993", "Kierunek przepływu wody", lambda d: d.line(-15, 0, 15, 0).fill((15, 0), (7, -4), (7, 4)).line(-15, -4, -15, 4), rotate=True)
sign("994", "Punkt kontrolny", lambda d: d.poly(*triangle(6)).circle(9))
sign("995", "Tekst dodatkowy duży", lambda d: d.centred("Tx", 0, 0, 2.0, True))
sign("996", "Tekst dodatkowy mały", lambda d: d.label("t", -4, -2, 1.6).line(-6, -6, -6, 6))
sign("997", "Odnośnik", lambda d: d.line(-10, -10, 8, 8).path((3, 8), (8, 8), (8, 3)))

# Codes the program itself places.
sign("PNN", "Pomnik", lambda d: d.poly((-8, -8), (-8, 8), (14, 4), (14, -4)).disc(3, 18, 0), rotate=True)
sign("PSN", "Posąg", lambda d: d.poly((-8, -6), (-8, 6), (14, 0)).line(14, 0, 20, 0), rotate=True)
sign("PWN", "Kapliczka", lambda d: d.poly((-10, -5), (-10, 5), (8, 5), (8, -5)).line(8, 0, 18, 0).line(14, -4, 14, 4), rotate=True)
sign("PLT", "Krzyż przydrożny", lambda d: d.line(-15, 0, 15, 0).line(6, -6, 6, 6), rotate=True)
sign("LAT1", "Latarnia na słupie", lambda d: d.circle(5).dot().line(5, 5, 10, 10).line(5, -5, 10, -10).line(-5, 5, -10, 10).line(-5, -5, -10, -10).poly(*square(7)),
     lambda d: d.circle(6).line(-6, 0, 6, 0).line(0, -6, 0, 6).poly(*square(8)))
sign("SLU", "Słup latarni", lambda d: d.disc(7).blank(3), lambda d: d.disc(7).blank(3).dot())
sign("1811", "Punkt wysokościowy terenu", lambda d: d.dot().line(0, -4, 0, 4).line(-4, 0, 4, 0))
sign("1812", "Punkt wysokościowy na budowli", lambda d: d.disc(3).line(-5, -5, -5, 5))
sign("HEKT", "Znak hektometrowy", lambda d: d.line(0, -8, 0, 8).disc(3), rotate=True)
sign("KTOK02", "Kierunek toku wody (ciek okresowy)", lambda d: d.line(0, -12, 0, 12).poly((0, 12), (-4, 4), (4, 4)), rotate=True)
sign("KTOK04", "Kierunek toku wody (ciek stały)", lambda d: d.line(0, -12, 0, 12).fill((0, 12), (-4, 4), (4, 4)), rotate=True)
# End symbols of the line signatures (drawn at both ends of a line, turned
# with its end segments).
sign("SUPE01", "Zakończenie przewodu elektroenergetycznego niskiego napięcia", lambda d: d.disc(5), rotate=True)
sign("SUPE02", "Zakończenie przewodu elektroenergetycznego średniego napięcia", lambda d: d.circle(5).dot(), rotate=True)
sign("SUPE03", "Zakończenie przewodu elektroenergetycznego wysokiego napięcia", lambda d: d.fill(*square(5)), rotate=True)
sign("SUPE04", "Zakończenie przewodu oświetleniowego", lambda d: d.line(-6, -6, 6, 6).line(-6, 6, 6, -6), rotate=True)
sign("SUPT01", "Zakończenie przewodu telekomunikacyjnego", lambda d: d.fill(*triangle(7)), rotate=True)
sign("SUSM05_01", "Zakończenie przewodu sygnalizacyjnego", lambda d: d.pie(6, (0, 6), (0, -6)).line(0, -6, 0, 6), rotate=True)

# Oriented codes: the symbol object keeps their direction across families
# by the orientation of the definition.
ORIENTED = {"516", "517", "518", "521", "522", "523", "526", "992", "993", "PNN", "PSN", "PWN", "PLT"}

# Codes drawn alike on purpose, with the reason: (code, code, why). The
# signs above give every code a picture of its own, so none is listed.
ALIKE = []
# ---------------------------------------------------------------------------


def write_table(family, prefix, scale, k, regulation):
    rows = []
    for code, name, k1, rm, rotate, width in S:
        draw = rm if (regulation and rm is not None) else k1
        d = Def(k, turn=regulation and code in ORIENTED)
        draw(d)
        desc = d.text()
        assert len(desc) <= 255, (code, len(desc), desc)
        num = int(code) if code.isdigit() else 0
        # K-1 draws nothing thinner than 0.13 mm.
        pen = max(1.3, round(width * k, 1))
        rows.append(f"{code}\t{num}\t{name}\t{desc}\t{rotate}\t{pen}")
    alike = "".join(f"# alike: {a} {b} {why}\n" for a, b, why in ALIKE)
    path = os.path.join("data", "SYMBOLE", f"{prefix}_{scale}.txt")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER.format(family=family, scale=scale, alike=alike))
        f.write("\n".join(rows) + "\n")


def main():
    codes = [s[0] for s in S]
    assert len(codes) == len(set(c.upper() for c in codes)), "repeated code"
    for scale, k in SCALES.items():
        write_table("K-1", "SK1", scale, k, False)
        write_table("regulation", "Srm", scale, k, True)


if __name__ == "__main__":
    main()

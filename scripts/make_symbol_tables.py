#!/usr/bin/env python3
"""Writes the text sources of the symbol tables, data/SYMBOLE/*.txt.

The tables are our own drawings of the common symbols of a survey base map
in the symbol definition language (see src/document/render/SymbolDef.h):
sizes in tenths of a millimetre on paper, a up and b to the right. One list
of symbols is drawn for two table families:

- SK1_<scale>: the K-1 family;
- Srm_<scale>: the regulation family, whose oriented symbols (entrances,
  stairs, monuments ...) are drawn lying on their side, so that the
  symbols' quarter-turn follow-up between the families has something to do.

Symbols keep their size on paper at 1:500 and 1:1000 and shrink at 1:2000
and 1:5000, where the map is more crowded.

Run from the repository root: python3 scripts/make_symbol_tables.py
"""
import os

HEADER = """# Symbol types of the {family} family at 1:{scale}, written by
# scripts/make_symbol_tables.py (edit the script, not this file).
# Code (symbol code of map symbols), NumCode (the code as a number, 0 for
# letter codes), Name (shown to the user), Desc (drawing definition: commands
# separated by ";", sizes in tenths of a millimetre on paper, a up, b right),
# Rotate (the symbol may be turned when placed), Width (pen width in tenths
# of a millimetre). Fields are separated by tabs; see tools/tvdtables.cpp.
Code:A255\tNumCode:S\tName:A255\tDesc:A255\tRotate:L\tWidth:N
"""

SCALES = {500: 1.0, 1000: 1.0, 2000: 0.8, 5000: 0.6}


class Def:
    """Builds one definition at a size factor; k scales every length."""

    def __init__(self, k=1.0, turn=False):
        self.k = k
        self.turn = turn
        self.cmds = []

    def p(self, a, b):
        a, b = int(round(a * self.k)), int(round(b * self.k))
        if self.turn:  # a quarter turn clockwise: up becomes right
            a, b = -b, a
        return f"{a},{b}"

    def line(self, a1, b1, a2, b2):
        self.cmds.append(f"linia {self.p(a1, b1)} {self.p(a2, b2)}")
        return self

    def _ellipse(self, kw, r, a=0, b=0, ra=None, from_=None, to=None):
        ra = r if ra is None else ra
        p1, p2 = self.p(a - ra, b - r), self.p(a + ra, b + r)
        s = self.p(*(from_ or (a, b + r)))
        e = self.p(*(to or (a, b + r)))
        self.cmds.append(f"{kw} {p1} {p2} {s} {e}")
        return self

    def circle(self, r, a=0, b=0):
        return self._ellipse("łuk", r, a, b)

    def disc(self, r, a=0, b=0):
        return self._ellipse("włuk", r, a, b)

    def blank(self, r, a=0, b=0):
        return self._ellipse("tłuk", r, a, b)

    def arc(self, r, start, end, a=0, b=0):
        return self._ellipse("łuk", r, a, b, from_=start, to=end)

    def pie(self, r, start, end, a=0, b=0):
        return self._ellipse("włuk", r, a, b, from_=start, to=end)

    def dot(self, a=0, b=0):
        self.cmds.append(f"punkt {self.p(a, b)}")
        return self

    def _poly(self, kw, pts, close=True):
        pts = list(pts)
        if close and pts[0] != pts[-1]:
            pts.append(pts[0])
        self.cmds.append(f"{kw} {len(pts)} " + " ".join(self.p(a, b) for a, b in pts))
        return self

    def poly(self, *pts):
        return self._poly("poly", pts)

    def polyline(self, *pts):
        return self._poly("poly", pts, close=False)

    def fill(self, *pts):
        return self._poly("wpoly", pts)

    def blank_poly(self, *pts):
        return self._poly("tpoly", pts)

    def text(self):
        return ";".join(self.cmds)


def square(h):
    return [(h, -h), (h, h), (-h, h), (-h, -h)]


def triangle(h):
    # Equilateral, apex up, centroid at the origin: h is the apex height.
    return [(h, 0), (-h / 2, -0.866 * h), (-h / 2, 0.866 * h)]


# Each entry: code, name, drawing (a function of a Def), rotate, width.
# Oriented codes draw taller than wide in the K-1 family.
SYMBOLS = [
    # Control points.
    ("101", "Punkt osnowy poziomej I klasy", lambda d: d.poly(*triangle(20)).poly(*triangle(12)).dot(), False, 1.8),
    ("102", "Punkt osnowy poziomej II klasy", lambda d: d.poly(*triangle(18)).dot(), False, 1.8),
    ("103", "Punkt osnowy poziomej szczegółowej", lambda d: d.poly(*triangle(15)).dot(), False, 1.3),
    ("104", "Punkt osnowy wysokościowej", lambda d: d.circle(10).pie(10, (0, 10), (0, -10)), False, 1.3),
    ("105", "Punkt osnowy pomiarowej", lambda d: d.circle(8).dot(), False, 1.3),
    ("106", "Znak wysokościowy ścienny (reper)", lambda d: d.circle(9).line(0, -9, 0, 9).disc(3), False, 1.3),
    ("107", "Punkt osnowy grawimetrycznej", lambda d: d.poly(*square(10)).circle(6).dot(), False, 1.3),
    # Boundary points.
    ("201", "Punkt graniczny stabilizowany", lambda d: d.circle(6), False, 1.3),
    ("202", "Punkt graniczny niestabilizowany", lambda d: d.circle(4).dot(), False, 1.3),
    ("203", "Punkt graniczny stabilizowany słupem", lambda d: d.poly(*square(6)).dot(), False, 1.3),
    ("204", "Punkt graniczny sporny", lambda d: d.circle(6).line(-8, -8, 8, 8).line(-8, 8, 8, -8), False, 1.3),
    ("205", "Punkt załamania granicy państwa", lambda d: d.disc(7).blank(3), False, 1.3),
    # Trees and shrubs.
    ("301", "Drzewo liściaste", lambda d: d.circle(15).dot(), False, 1.3),
    ("302", "Drzewo iglaste", lambda d: d.circle(15).poly(*triangle(8)), False, 1.3),
    ("303", "Krzew", lambda d: d.circle(8).dot(3, 0).dot(-2, -3).dot(-2, 3), False, 1.3),
    ("304", "Drzewo pomnikowe", lambda d: d.circle(18).circle(12).disc(3), False, 1.3),
    ("305", "Drzewo owocowe", lambda d: d.circle(15).disc(4), False, 1.3),
    ("306", "Grupa krzewów", lambda d: d.circle(7, 0, -8).circle(7, 0, 8).circle(7, 10, 0), False, 1.3),
    ("307", "Pień drzewa (wycięte)", lambda d: d.circle(10).line(-10, 0, 10, 0), False, 1.3),
    # Utility fittings.
    ("401", "Hydrant nadziemny", lambda d: d.circle(10).disc(4).line(10, 0, 18, 0).line(18, -6, 18, 6), False, 1.3),
    ("402", "Hydrant podziemny", lambda d: d.circle(10).line(-10, 0, 10, 0).line(0, -10, 0, 10), False, 1.3),
    ("403", "Zasuwa wodociągowa", lambda d: d.fill((6, -10), (-6, -10), (0, 0)).fill((6, 10), (-6, 10), (0, 0)), True, 1.3),
    ("404", "Zasuwa gazowa", lambda d: d.poly((6, -10), (-6, -10), (0, 0)).poly((6, 10), (-6, 10), (0, 0)), True, 1.3),
    ("405", "Studzienka kanalizacyjna", lambda d: d.circle(12).dot(), False, 1.3),
    ("406", "Studzienka telekomunikacyjna", lambda d: d.poly(*square(10)).line(-10, -10, 10, 10), True, 1.3),
    ("407", "Studzienka wodociągowa", lambda d: d.circle(12).disc(4), False, 1.3),
    ("408", "Wpust uliczny", lambda d: d.fill((5, -8), (5, 8), (-5, 8), (-5, -8)), True, 1.3),
    ("409", "Słup energetyczny betonowy", lambda d: d.disc(6), False, 1.3),
    ("410", "Słup energetyczny drewniany", lambda d: d.circle(6), False, 1.3),
    ("411", "Słup kratowy", lambda d: d.poly(*square(8)).line(-8, -8, 8, 8).line(-8, 8, 8, -8), True, 1.3),
    ("412", "Latarnia", lambda d: d.circle(10).disc(4), False, 1.3),
    ("413", "Latarnia na słupie energetycznym", lambda d: d.disc(10).blank(4), False, 1.3),
    ("414", "Szafka energetyczna", lambda d: d.poly((6, -10), (6, 10), (-6, 10), (-6, -10)).line(-6, -10, 6, 10), True, 1.3),
    ("415", "Szafka gazowa", lambda d: d.poly((6, -10), (6, 10), (-6, 10), (-6, -10)).fill((6, -10), (6, 10), (0, 0)), True, 1.3),
    ("416", "Studnia", lambda d: d.circle(12).line(0, -12, 0, 12), False, 1.3),
    ("417", "Zawór odcinający", lambda d: d.poly(*triangle(10)).dot(), True, 1.3),
    ("418", "Odpowietrznik", lambda d: d.circle(6).line(6, 0, 14, 0), True, 1.3),
    ("419", "Transformator słupowy", lambda d: d.disc(6).poly((12, -12), (12, 12), (-12, 12), (-12, -12)), True, 1.3),
    # Buildings' marks (the oriented ones point upwards here).
    ("511", "Komin wolnostojący", lambda d: d.circle(10).circle(5), False, 1.3),
    ("512", "Maszt", lambda d: d.disc(3).line(-12, 0, 12, 0).line(0, -12, 0, 12), False, 1.3),
    ("513", "Wieża", lambda d: d.poly(*square(10)).disc(4), False, 1.3),
    ("516", "Wejście do budynku", lambda d: d.line(-15, 0, 8, 0).fill((15, 0), (5, -5), (5, 5)), True, 1.3),
    ("517", "Wjazd do budynku", lambda d: d.line(-15, -4, 8, -4).line(-15, 4, 8, 4).fill((15, 0), (6, -8), (6, 8)), True, 1.3),
    ("518", "Schody zewnętrzne", lambda d: d.polyline((-15, -6), (-15, 6)).polyline((-5, -6), (-5, 6)).polyline((5, -6), (5, 6)).line(-15, 0, 15, 0), True, 1.3),
    ("521", "Przejście pod budynkiem", lambda d: d.line(-15, -3, 15, -3).line(-15, 3, 15, 3), True, 1.3),
    ("522", "Podjazd dla niepełnosprawnych", lambda d: d.poly((15, 0), (-15, -5), (-15, 5)), True, 1.3),
    ("523", "Wejście do piwnicy", lambda d: d.line(-15, 0, 8, 0).poly((15, 0), (5, -5), (5, 5)), True, 1.3),
    ("526", "Rampa", lambda d: d.poly((15, -4), (15, 4), (-15, 4), (-15, -4)).line(15, -4, -15, 4), True, 1.3),
    ("992", "Kierunek spadku", lambda d: d.line(-15, 0, 10, 0).line(15, 0, 7, -4).line(15, 0, 7, 4), True, 1.3),
    ("993", "Kierunek przepływu", lambda d: d.line(-15, 0, 15, 0).fill((15, 0), (7, -4), (7, 4)).line(-15, -4, -15, 4), True, 1.3),
    ("PNN", "Pomnik", lambda d: d.poly((-8, -8), (-8, 8), (14, 4), (14, -4)).disc(3, 18, 0), True, 1.3),
    ("PSN", "Posąg", lambda d: d.poly((-8, -6), (-8, 6), (14, 0)).line(14, 0, 20, 0), True, 1.3),
    ("PWN", "Kapliczka", lambda d: d.poly((-10, -5), (-10, 5), (8, 5), (8, -5)).line(8, 0, 18, 0).line(14, -4, 14, 4), True, 1.3),
    ("PLT", "Krzyż przydrożny", lambda d: d.line(-15, 0, 15, 0).line(6, -6, 6, 6), True, 1.3),
    # Heights and marks that the program places itself.
    ("1811", "Punkt wysokościowy terenu", lambda d: d.dot().line(0, -4, 0, 4).line(-4, 0, 4, 0), False, 1.3),
    ("1812", "Punkt wysokościowy na budowli", lambda d: d.disc(3), False, 1.3),
    ("HEKT", "Znak hektometrowy", lambda d: d.line(0, -8, 0, 8).disc(3), True, 1.3),
    ("KTOK02", "Kierunek toku wody (ciek okresowy)", lambda d: d.line(0, -12, 0, 12).poly((0, 12), (-4, 4), (4, 4)), True, 1.3),
    ("KTOK04", "Kierunek toku wody (ciek stały)", lambda d: d.line(0, -12, 0, 12).fill((0, 12), (-4, 4), (4, 4)), True, 1.3),
    # End symbols of line signatures (drawn at the ends of a line, turned
    # with its last segment).
    ("SUPE01", "Zakończenie przewodu elektroenergetycznego niskiego napięcia", lambda d: d.disc(5), True, 1.3),
    ("SUPE02", "Zakończenie przewodu elektroenergetycznego średniego napięcia", lambda d: d.circle(5).dot(), True, 1.3),
    ("SUPE03", "Zakończenie przewodu elektroenergetycznego wysokiego napięcia", lambda d: d.fill(*square(5)), True, 1.3),
    ("SUPE04", "Zakończenie przewodu oświetleniowego", lambda d: d.line(-6, -6, 6, 6).line(-6, 6, 6, -6), True, 1.3),
    ("SUPT01", "Zakończenie przewodu telekomunikacyjnego", lambda d: d.fill(*triangle(7)), True, 1.3),
    ("SUSM05_01", "Zakończenie przewodu sygnalizacyjnego", lambda d: d.pie(6, (0, 6), (0, -6)).line(0, -6, 0, 6), True, 1.3),
    # Land use and other marks.
    ("601", "Sad", lambda d: d.circle(6).dot(), False, 1.3),
    ("602", "Łąka", lambda d: d.line(0, -6, 6, -2).line(0, 0, 6, 0).line(0, 6, 6, 2), False, 1.3),
    ("603", "Pastwisko", lambda d: d.line(0, -6, 6, -2).line(0, 0, 6, 0).line(0, 6, 6, 2).line(-3, -6, -3, 6), False, 1.3),
    ("604", "Nieużytek", lambda d: d.line(0, -5, 0, 5).line(0, -5, 5, -5), False, 1.3),
    ("605", "Zadrzewienie", lambda d: d.circle(8).circle(8, 0, 18), False, 1.3),
    ("701", "Tablica informacyjna", lambda d: d.poly((10, -8), (10, 8), (4, 8), (4, -8)).line(4, 0, -10, 0), True, 1.3),
    ("702", "Znak drogowy", lambda d: d.circle(6, 6, 0).line(0, 0, -12, 0), True, 1.3),
    ("703", "Pachołek graniczny drogi", lambda d: d.fill(*square(4)), False, 1.3),
    ("704", "Kosz uliczny", lambda d: d.circle(5).line(-5, 0, 5, 0), False, 1.3),
]


def write_table(family, prefix, scale, k, turn_oriented):
    oriented = {"516", "517", "518", "521", "522", "523", "526", "992", "993", "PNN", "PSN", "PWN", "PLT"}
    rows = []
    for code, name, draw, rotate, width in SYMBOLS:
        d = Def(k, turn=turn_oriented and code in oriented)
        draw(d)
        desc = d.text()
        assert len(desc) <= 255, (code, len(desc))
        num = int(code) if code.isdigit() else 0
        rows.append(f"{code}\t{num}\t{name}\t{desc}\t{rotate}\t{width}")
    path = os.path.join("data", "SYMBOLE", f"{prefix}_{scale}.txt")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER.format(family=family, scale=scale))
        f.write("\n".join(rows) + "\n")


def main():
    for scale, k in SCALES.items():
        write_table("K-1", "SK1", scale, k, False)
        write_table("regulation", "Srm", scale, k, True)


if __name__ == "__main__":
    main()

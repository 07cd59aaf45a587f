#!/usr/bin/env python3
"""Writes the text sources of the line tables, data/LINIE/*.txt.

One list of line types, each named by what it maps on a survey base map, is
written for two table families:

- LK1: the K-1 family, one table for every scale;
- lrm500 ... lrm5000: the regulation family, one table per scale.

A type is drawn either by a dash pattern (blank-separated whole numbers in
tenths of a millimetre on paper: a dash, then a gap written negative) or, with
an empty pattern, by the drawn signature of its code (ticks, teeth, circles,
rails ...; src/document/render/Signatures.cpp) or as a plain line.

The regulation draws a number of lines otherwise than K-1: the boundaries,
the utility lines, the half and quarter contours (codes 1097 and 1 there) and
some edges. Those rows carry a REG pattern. Its tables follow the scale: at
1:2000 and 1:5000 short dashes and dots are lengthened so that they are still
seen as dashes on a crowded sheet.

Run: python3 scripts/make_line_tables.py [FOLDER] (data/LINIE by default)
"""
import os
import sys

HEADER = """# Line types of the {family}.
# Written by scripts/make_line_tables.py (edit the script, not this file).
# Code (line code of map lines), Name (shown to the user), Desc (dash
# pattern: blank-separated whole numbers in tenths of a millimetre on paper,
# a positive number a dash, a negative one a gap). An empty Desc means the
# line is drawn by the signature of its code, or as a plain line.
# Fields are separated by tabs; see tools/tvdtables.cpp for the format.
Code:S\tName:A255\tDesc:A255
"""

SIG = ""    # drawn by the signature of the code
PLAIN = ""  # a plain line

# (code, name, K-1 pattern, regulation pattern or None when it is the same)
# Rows keep the order of the combo box: general lines, boundaries,
# buildings, transport, structures, fences and vegetation, water and
# terrain, utilities.
LINES = [
    # General lines. The exchange formats map their own styles onto these
    # codes (0 to 15), and the contour wizard draws contours with 0, 4, 14.
    (0, "Linia ciągła (krawędź, obrys, granica działki)", PLAIN, None),
    (1, "Krawędź niewyraźna, obiekt niepomierzony (przerywana)", "20 -10",
     "10 -10"),  # the regulation's quarter contour
    (2, "Obiekt podziemny, przykryty (przerywana krótka)", "10 -5", None),
    (3, "Obiekt projektowany (przerywana długa)", "40 -10", None),
    (4, "Warstwica ćwiartkowa", "10 -10", None),
    (5, "Granica roślinności, upraw (kropkowa)", "3 -7", None),
    (6, "Oś drogi, oś symetrii (kreska-kropka)", "25 -5 3 -5", None),
    (7, "Granica administracyjna niższego rzędu (kreska-dwie kropki)", "25 -5 3 -5 3 -5", None),
    (8, "Granica strefy ochronnej (kreska-trzy kropki)", "25 -5 3 -5 3 -5 3 -5", None),
    (9, "Granica terenu specjalnego (dwie kreski-kropka)", "20 -5 20 -5 3 -5", None),
    (10, "Oś toru, oś cieku (kreska długa-kreska krótka)", "40 -5 10 -5", None),
    (11, "Zasięg zjawiska okresowego (kropkowa gęsta)", "2 -4", None),
    (12, "Linia konstrukcyjna, pomocnicza (przerywana rzadka)", "10 -20", None),
    (13, "Krawędź nawierzchni nieutwardzonej (przerywana bardzo krótka)", "5 -5", None),
    (14, "Warstwica połówkowa", "30 -10", None),
    (15, "Oś linii przesyłowej (kreska-kropka długa)", "50 -8 3 -8", None),
    (1097, "Warstwica połówkowa (wzór rozporządzenia)", "30 -10", "20 -5"),

    # Boundaries.
    (101, "Granica państwa", "50 -10 10 -10 10 -10", "40 -8 3 -8 3 -8 3 -8"),
    (102, "Granica województwa", "40 -10 3 -10 3 -10", "40 -8 3 -8 3 -8"),
    (103, "Granica powiatu", "40 -10 3 -10", "30 -8 10 -8"),
    (104, "Granica gminy", "30 -8 3 -8 3 -8", "30 -8 3 -8"),
    (105, "Granica obrębu ewidencyjnego", "30 -8 3 -8", "20 -6 3 -6"),
    (106, "Granica użytku gruntowego", "10 -10", "15 -8"),
    (107, "Granica konturu klasyfikacyjnego", "3 -8", "3 -5"),
    (108, "Granica działki sporna", "20 -10", "20 -5 3 -5"),
    (109, "Granica obszaru chronionego", "20 -5 3 -5 3 -5 3 -5", None),
    (110, "Granica strefy ochronnej ujęcia wody", "15 -10", None),
    (111, "Granica terenu zamkniętego", "40 -10 10 -10", "30 -5 10 -5 10 -5"),
    (112, "Granica zasięgu opracowania", "60 -10 10 -10", None),
    (113, "Granica działki ewidencyjnej", PLAIN, None),
    (114, "Granica jednostki rejestrowej", "40 -10", None),

    # Buildings and their parts.
    (201, "Obrys budynku projektowanego", "20 -10", "30 -10"),
    (202, "Obrys budynku w budowie", "30 -15", "30 -10 3 -10"),
    (203, "Obrys części podziemnej budynku", "10 -10", "10 -5"),
    (204, "Obrys nadwieszenia, podcienia", "15 -5", None),
    (205, "Rzut okapu dachu", "5 -5", "3 -5"),
    (206, "Fundament, ruina budynku", "10 -5 3 -5", None),
    (1392, "Ściana budynku z podcieniem (grubsza linia z przerywaną)", SIG, None),
    (1311, "Rampa, taras przy budynku", SIG, None),
    (3014, "Schody terenowe (krawędź stopni)", SIG, None),
    (3954, "Podest, ganek", SIG, None),

    # Roads and railways.
    (301, "Krawędź drogi nieutwardzonej", "20 -10", "15 -5"),
    (302, "Ścieżka", "10 -10", "10 -5"),
    (303, "Droga polna", "30 -10", None),
    (304, "Oś drogi", "40 -10 5 -10", None),
    (305, "Granica pasa drogowego", "30 -5 3 -5 3 -5", None),
    (1053, "Krawędź jezdni", PLAIN, None),
    (425, "Droga gruntowa (obie krawędzie)", SIG, None),
    (3064, "Droga gruntowa wąska, dojazd", SIG, None),
    (1001, "Krawężnik obustronny, pas rozdziału", SIG, None),
    (1002, "Krawężnik obniżony, zjazd", SIG, None),
    (1003, "Krawężnik", SIG, None),
    (1008, "Obrzeże chodnika", SIG, None),
    (1303, "Opornik, obrzeże trawnika", SIG, None),
    (3151, "Tor kolejowy normalnotorowy", SIG, None),
    (5155, "Bocznica kolejowa", SIG, None),
    (6248, "Tor kolei wąskotorowej", SIG, None),
    (6249, "Tor kolei przemysłowej", SIG, None),
    (3128, "Tor tramwajowy", SIG, None),
    (3100, "Tor kolejowy zelektryfikowany", SIG, None),
    (428, "Kolej linowa, wyciąg", SIG, None),
    (7257, "Przejazd kolejowy, rogatka", SIG, None),

    # Structures.
    (354, "Ściana, mur (linia wielokrotna z DXF)", SIG, None),
    (3540, "Mur", SIG, None),
    (3354, "Ściana oporowa", SIG, None),
    (850, "Przepust, kanał kryty", SIG, None),
    (3074, "Kładka dla pieszych", SIG, None),
    (952, "Kanał technologiczny", SIG, None),
    (450, "Most", SIG, None),
    (3045, "Wiadukt", SIG, None),
    (3449, "Estakada", SIG, None),
    (3067, "Pomost, molo", SIG, None),
    (414, "Tunel, przejście podziemne", SIG, None),
    (3037, "Mur z filarami", SIG, None),
    (3038, "Pergola, zadaszenie ażurowe", SIG, None),
    (3039, "Ogrodzenie ze słupkami murowanymi", SIG, None),
    (6255, "Balustrada, poręcz", SIG, None),
    (9011, "Barierka ochronna drogi", SIG, None),
    (3967, "Linia niedrukowana (krawędź pomocnicza)", SIG, None),

    # Fences and vegetation.
    (6251, "Ogrodzenie trwałe", SIG, None),
    (3066, "Ogrodzenie nietrwałe (siatka, drut)", SIG, None),
    (901, "Ogrodzenie trwałe na podmurówce", SIG, None),
    (3901, "Ogrodzenie na cokole", SIG, None),
    (9010, "Ogrodzenie metalowe", SIG, None),
    (9001, "Ogrodzenie z bramą, furtką", SIG, None),
    (6252, "Ogrodzenie na murze oporowym", SIG, None),
    (6250, "Ogrodzenie z prefabrykatów", SIG, None),
    (6256, "Ogrodzenie z drutu kolczastego", SIG, None),
    (956, "Ogrodzenie drewniane, płot", SIG, None),
    (957, "Zasieki", SIG, None),
    (3092, "Zasieki (kod map starszych)", SIG, None),
    (1324, "Żywopłot", SIG, None),
    (6258, "Szpaler drzew, rząd krzewów", SIG, None),
    (903, "Granica zadrzewienia, zakrzewienia", SIG, None),
    (501, "Linia brzegowa zmienna", "10 -5", None),
    (502, "Rów okresowy", "20 -5 3 -5", None),
    (503, "Granica lasu, zadrzewienia", "3 -5", "5 -5"),
    (504, "Granica upraw, roślinności", "2 -6", "3 -6"),
    (505, "Krawędź skarpy niewyraźnej", "15 -5 3 -5", None),

    # Terrain and water.
    (820, "Skarpa umocniona", SIG, None),
    (3819, "Nabrzeże umocnione", SIG, None),
    (2000, "Skarpa nieumocniona", SIG, None),
    (7955, "Nasyp", SIG, None),
    (7956, "Wykop", SIG, None),
    (3035, "Wał ziemny, grobla", SIG, None),
    (2001, "Urwisko, krawędź wyrobiska", SIG, None),
    (2002, "Kierunek spadku terenu", SIG, None),
    (2003, "Wyrobisko, dół", SIG, None),
    (2004, "Wał przeciwpowodziowy", SIG, None),
    (2007, "Zapora ziemna", SIG, None),
    (2005, "Kierunek przepływu wody", SIG, None),
    (2006, "Kierunek przepływu wody (przeciwny)", SIG, None),
    (2008, "Osuwisko, krawędź osuwiska", SIG, None),
    (2009, "Krawędź terenu zniszczonego, hałdy", SIG, None),
    (2205, "Rów melioracyjny", SIG, None),
    (3040, "Brzeg umocniony faszyną", SIG, None),
    (2283, "Oś cieku z kierunkiem przepływu", "40 -5", None),
    (2284, "Oś rowu z kierunkiem przepływu", "20 -5", None),
    (6253, "Górna krawędź skarpy", SIG, None),
    (6254, "Dolna krawędź skarpy niewyraźnej", SIG, None),
    (6259, "Granica terenu podmokłego", SIG, None),
    (6260, "Brzeg stromy, podcięty", SIG, None),
    (9012, "Krawędź terenu z rzadkimi kreskami (stok łagodny)", SIG, None),
    (9013, "Obwałowanie, krawędź nasypu z rowem", SIG, None),

    # Utilities. Existing lines are plain lines in the colour of their
    # network; the regulation draws them with the network's dash.
    (1102, "Przewód wodociągowy", PLAIN, None),
    (1103, "Przewód kanalizacyjny", PLAIN, "40 -5"),
    (1104, "Przewód gazowy", PLAIN, "40 -5 5 -5"),
    (1174, "Kabel elektroenergetyczny", PLAIN, "20 -3"),
    (1186, "Kabel telekomunikacyjny", PLAIN, "20 -3 3 -3"),
    (1142, "Przewód napowietrzny (linia między słupami)", PLAIN, None),
    (10201, "Linia elektroenergetyczna napowietrzna niskiego napięcia", SIG, None),
    (10202, "Linia elektroenergetyczna napowietrzna średniego napięcia", SIG, None),
    (10203, "Linia elektroenergetyczna napowietrzna wysokiego napięcia", SIG, None),
    (10204, "Linia elektroenergetyczna napowietrzna najwyższego napięcia", SIG, None),
    (10205, "Linia telekomunikacyjna napowietrzna", SIG, None),
    (10301, "Odciąg słupa, linka odciągowa", SIG, None),
    (401, "Przewód wodociągowy projektowany", "30 -10", "20 -10"),
    (402, "Przewód kanalizacyjny projektowany", "30 -10 5 -10", "20 -10 3 -10"),
    (403, "Przewód gazowy projektowany", "30 -10 5 -10 5 -10", "20 -10 3 -10 3 -10"),
    (404, "Przewód ciepłowniczy projektowany", "20 -5 5 -5", "20 -10 10 -10"),
    (405, "Kabel elektroenergetyczny projektowany", "15 -5", "10 -10"),
    (406, "Kabel telekomunikacyjny projektowany", "15 -5 3 -5", "10 -10 3 -10"),
    (407, "Przewód niezidentyfikowany", "10 -5 3 -5 3 -5", "10 -5 3 -5"),
    (408, "Przewód nieczynny", "5 -5", None),
    (409, "Przewód według dokumentacji (niepomierzony)", "20 -20", "10 -20"),
    (6257, "Rurociąg naziemny na podporach", SIG, None),
    (7601, "Strefa kontrolowana gazociągu wysokoprężnego", SIG, None),
    (7602, "Strefa ochronna linii elektroenergetycznej", SIG, None),
    (7603, "Pas techniczny sieci", SIG, None),
]

# Names that differ in the regulation family: its contour wizard draws the
# quarter contours with code 1 and the half contours with 1097.
REG_NAMES = {
    1: "Warstwica ćwiartkowa; krawędź niewyraźna (przerywana)",
    4: "Warstwica ćwiartkowa (wzór K-1)",
    14: "Warstwica połówkowa (wzór K-1)",
    1097: "Warstwica połówkowa",
}

# Families: K-1 draws every scale from one table.
TABLES = [("LK1", "K-1 standard family (one table for every scale)", None)] + [
    (f"lrm{s}", f"ministerial regulation family at 1:{s}", s) for s in (500, 1000, 2000, 5000)
]


def for_scale(pattern, scale):
    """Short dashes and dots are lengthened on the small scales."""
    if not pattern or scale not in (2000, 5000):
        return pattern
    out = []
    for word in pattern.split():
        v = int(word)
        if 0 < v <= 5:
            v += 1 if scale == 2000 else 2
        out.append(str(v))
    return " ".join(out)


def rows(scale):
    for code, name, k1, reg in LINES:
        if scale is None:
            yield code, name, k1
        else:
            yield code, REG_NAMES.get(code, name), for_scale(k1 if reg is None else reg, scale)


def check():
    codes = [row[0] for row in LINES]
    dup = {c for c in codes if codes.count(c) > 1}
    assert not dup, f"codes twice: {sorted(dup)}"
    for code, name, k1, reg in LINES:
        assert -32768 <= code <= 32767, code
        assert name and "\t" not in name, code
        for p in (k1, reg):
            if p:
                assert all(w.lstrip("-").isdigit() and int(w) != 0 for w in p.split()), (code, p)


def main():
    check()
    root = sys.argv[1] if len(sys.argv) > 1 else \
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "LINIE")
    for name, family, scale in TABLES:
        text = HEADER.format(family=family)
        for code, title, pattern in rows(scale):
            text += f"{code}\t{title}\t{pattern}\n"
        with open(os.path.join(root, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()

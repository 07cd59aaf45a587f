#!/usr/bin/env python3
"""Writes the text sources of the K-1 hint tables, data/SYMBOLE/k1.txt and
data/SYMBOLE/prm.txt.

A hint record tells the code browser how to start drawing one object of the
base map: the symbol (KODN, else KODL, looked up in the family's symbol
tables), the line (KodLinii, a code of the family's line tables, with the
pen width at each scale), the text (Tekst with its height at each scale and
its style), the layer of each and the colour.

One list (ENTRIES below) makes both families:
- k1: the K-1 instruction's object codes and letter codes, grouped by its
  chapters;
- prm: the same objects as the regulation on the base map names them:
  its object-class abbreviations as letter codes, its group names and the
  network labels it writes along utility lines.
Both families colour the utility networks alike (water blue, sewers brown,
heating violet, gas yellow, power red, telecommunication orange, other and
unidentified lines black), the vegetation green, water blue and relief
brown.

IDs are stable: each entry carries its own, never reused; a new entry takes
the next free number. The custom tool bar stores IDs in users' settings.

Widths are hundredths of a millimetre on paper and must be one of the
program's line widths (13, 18, 25, 35, 50, 70, 100, 200, 300, 400); heights
are tenths of a millimetre. Sizes per scale 1:500, 1:1000, 1:2000, 1:5000.

Run from the repository root: python3 scripts/make_hint_tables.py
"""
import os

HEADER = """# K-1 hint table of the {family} family, written by
# scripts/make_hint_tables.py (edit the script, not this file).
# ID (stable record number), KODL (letter code), KODN (numeric code), Grupa,
# Opis (shown in the browser's list), KodLinii (line type), Gr500..Gr5000
# (line width in hundredths of a millimetre), Wys500..Wys5000 (text height
# in tenths of a millimetre, 0: 2.5 mm), Styl (1 italic, 2 underline,
# 8 oblique), Tekst, Warstwa_S/_L/_T (layers), Kolor ("R G B").
# Fields are separated by tabs; see tools/tvdtables.cpp.
ID:+\tKODL:A16\tKODN:A8\tGrupa:A20\tOpis:A40\tKodLinii:I\tGr500:S\tGr1000:S\tGr2000:S\tGr5000:S\tWys500:S\tWys1000:S\tWys2000:S\tWys5000:S\tStyl:S\tTekst:A20\tWarstwa_S:A20\tWarstwa_L:A20\tWarstwa_T:A20\tKolor:A20
"""

# Pen widths per scale class.
W = {
    "admin": (50, 35, 25, 18),
    "parcel": (25, 18, 18, 13),
    "building": (35, 25, 18, 13),
    "structure": (25, 18, 13, 13),
    "thin": (18, 13, 13, 13),
    "main": (25, 18, 13, 13),
    "road": (25, 18, 13, 13),
    "rail": (35, 25, 18, 13),
    "contour": (13, 13, 13, 13),
    "index": (25, 18, 18, 13),
    None: (0, 0, 0, 0),
}
# Text heights per scale class.
H = {
    "label": (25, 20, 18, 15),
    "number": (20, 18, 15, 15),
    "street": (40, 35, 30, 25),
    "place": (50, 45, 40, 35),
    "water": (35, 30, 25, 25),
    "network": (20, 18, 15, 15),
    "height": (18, 15, 15, 15),
    None: (0, 0, 0, 0),
}

COLOUR = {
    "black": "0 0 0",
    "water": "0 0 255",
    "sewer": "128 64 0",
    "heat": "160 0 160",
    "gas": "200 160 0",
    "power": "255 0 0",
    "tele": "255 128 0",
    "green": "0 128 0",
    "blue": "0 0 255",
    "relief": "128 64 0",
    "admin": "128 0 128",
}

# Groups: key -> (K-1 name, regulation name); at most 20 characters.
GROUPS = {
    "osn": ("Osnowa", "Osnowa geodezyjna"),
    "gra": ("Granice", "Ewidencja gruntów"),
    "bud": ("Budynki", "Budynki"),
    "bdw": ("Budowle", "Budowle i urządzenia"),
    "obt": ("Obiekty terenowe", "Obiekty terenowe"),
    "wod": ("Sieć wodociągowa", "Uzbrojenie: woda"),
    "kan": ("Sieć kanalizacyjna", "Uzbrojenie: kanał."),
    "cie": ("Sieć ciepłownicza", "Uzbrojenie: ciepło"),
    "gaz": ("Sieć gazowa", "Uzbrojenie: gaz"),
    "ene": ("Sieć energetyczna", "Uzbrojenie: energia"),
    "tel": ("Telekomunikacja", "Uzbrojenie: telekom."),
    "inn": ("Inne przewody", "Uzbrojenie: inne"),
    "kom": ("Komunikacja", "Transport"),
    "ogr": ("Ogrodzenia", "Ogrodzenia"),
    "wody": ("Wody", "Wody"),
    "ros": ("Roślinność", "Pokrycie terenu"),
    "rze": ("Rzeźba terenu", "Rzeźba terenu"),
    "opi": ("Opisy", "Opisy"),
}

# Layers by group (the same names in both families).
LAYER = {
    "osn": "OSNOWA", "gra": "EWIDENCJA", "bud": "BUDYNKI", "bdw": "BUDOWLE",
    "obt": "OBIEKTY", "wod": "WODOCIAGI", "kan": "KANALIZACJA",
    "cie": "CIEPLOWNICTWO", "gaz": "GAZ", "ene": "ENERGETYKA",
    "tel": "TELEKOMUNIKACJA", "inn": "PRZEWODY_INNE", "kom": "KOMUNIKACJA",
    "ogr": "OGRODZENIA", "wody": "WODY", "ros": "ROSLINNOSC",
    "rze": "RZEZBA", "opi": "OPISY",
}
GROUP_COLOUR = {
    "wod": "water", "kan": "sewer", "cie": "heat", "gaz": "gas", "ene": "power",
    "tel": "tele", "ros": "green", "wody": "blue", "rze": "relief",
    "gra": "black", "osn": "black", "bud": "black", "bdw": "black",
    "obt": "black", "inn": "black", "kom": "black", "ogr": "black",
    "opi": "black",
}


def E(id, kodn, kodl, rmkodl, grp, opis, line=None, width=None, text="",
      height=None, styl=0, rmtext=None, colour=None):
    """One hint record. kodn or kodl names the symbol; line is the line
    type (None: no line); text the text written with it (rmtext: what the
    regulation writes instead, when it differs)."""
    return dict(id=id, kodn=kodn, kodl=kodl, rmkodl=rmkodl, grp=grp,
                opis=opis, line=line, width=width, text=text,
                rmtext=text if rmtext is None else rmtext, height=height,
                styl=styl, colour=colour)


ENTRIES = [
    # Control points.
    E(1, "111", "OSN_PP", "PZPO01", "osn", "Punkt osnowy podstawowej poziomej", text="", height="number"),
    E(2, "112", "OSN_PW", "PZPO02", "osn", "Punkt osnowy podstawowej wysokościowej", height="number"),
    E(3, "113", "OSN_PXYH", "PZPO03", "osn", "Punkt osnowy podstawowej XYH", height="number"),
    E(4, "121", "OSN_SZ", "PZSO01", "osn", "Punkt osnowy szczegółowej poziomej", height="number"),
    E(5, "122", "OSN_SW", "PZSO02", "osn", "Punkt osnowy szczegółowej wysokościowej", height="number"),
    E(6, "123", "OSN_SXYH", "PZSO03", "osn", "Punkt osnowy szczegółowej XYH", height="number"),
    E(7, "131", "OSN_POM", "PZPM01", "osn", "Punkt osnowy pomiarowej", height="number"),
    E(8, "140", "PKT_ROB", "PZPM02", "osn", "Punkt roboczy", height="number"),
    # Boundaries and land records.
    E(10, "201", "GR_PANST", "PRPG01", "gra", "Punkt granicy państwa"),
    E(11, "202", "GR_PKT", "EGPG01", "gra", "Punkt graniczny stabilizowany", height="number"),
    E(12, "203", "GR_PKT_N", "EGPG02", "gra", "Punkt graniczny niestabilizowany", height="number"),
    E(13, "238", "GR_SPOR", "EGPG03", "gra", "Punkt graniczny o położeniu spornym"),
    E(14, "212", "GR_PAN", "PRGP01", "gra", "Granica państwa", line=101, width="admin", colour="admin"),
    E(15, "213", "GR_WOJ", "PRGW01", "gra", "Granica województwa", line=102, width="admin", colour="admin"),
    E(16, "214", "GR_POW", "PRGPW1", "gra", "Granica powiatu, miasta", line=103, width="admin", colour="admin"),
    E(17, "215", "GR_GM", "PRGG01", "gra", "Granica gminy, dzielnicy", line=104, width="admin", colour="admin"),
    E(18, "216", "GR_OBR", "EGOB01", "gra", "Granica obrębu", line=105, width="admin"),
    E(19, "217", "GR_DZ", "EGDE01", "gra", "Granica działki ewidencyjnej", line=113, width="parcel"),
    E(20, "209", "DZ_NR", "EGDE02", "gra", "Numer działki ewidencyjnej", text="", height="label", styl=2),
    E(21, "218", "GR_UZ", "EGUZ01", "gra", "Granica użytku gruntowego", line=106, width="thin"),
    E(22, "210", "UZ_OZN", "EGUZ02", "gra", "Oznaczenie użytku gruntowego", text="R", height="label"),
    E(23, "219", "GR_KL", "EGKL01", "gra", "Granica konturu klasyfikacyjnego", line=107, width="thin"),
    E(24, "211", "KL_OZN", "EGKL02", "gra", "Oznaczenie konturu klasyfikacyjnego", text="IIIa", height="label"),
    E(25, "256", "GR_TZ", "PRTZ01", "gra", "Granica terenu zamkniętego", line=111, width="parcel"),
    E(26, "259", "GR_STR", "PRSO01", "gra", "Granica strefy ochronnej", line=8, width="thin"),
    E(27, "270", "GR_PAS", "KUPD01", "gra", "Granica pasa drogowego", line=305, width="thin"),
    E(28, "264", "ADR_NR", "ADPA01", "gra", "Numer porządkowy budynku", text="", height="number"),
    # Buildings (the function letter written inside the outline).
    E(30, "310", "BUD_M", "BUBD01", "bud", "Budynek mieszkalny", line=0, width="building", text="m", height="label"),
    E(31, "311", "BUD_P", "BUBD02", "bud", "Budynek przemysłowy", line=0, width="building", text="p", height="label"),
    E(32, "312", "BUD_K", "BUBD03", "bud", "Budynek transportu i łączności", line=0, width="building", text="k", height="label"),
    E(33, "313", "BUD_H", "BUBD04", "bud", "Budynek handlowo-usługowy", line=0, width="building", text="h", height="label"),
    E(34, "314", "BUD_G", "BUBD05", "bud", "Budynek gospodarczy", line=0, width="building", text="g", height="label"),
    E(35, "320", "BUD_BUD", "BUBD06", "bud", "Budynek w budowie", line=202, width="building", text="W", height="label"),
    E(36, "324", "BUD_RU", "BUBD07", "bud", "Ruina budynku", line=206, width="thin"),
    E(37, "325", "BUD_FUN", "BUBD08", "bud", "Fundament budynku", line=206, width="thin"),
    E(38, "348", "BUD_PODC", "BUIB01", "bud", "Podcień", line=204, width="thin"),
    E(39, "356", "BUD_BALK", "BUIB02", "bud", "Balkon", line=204, width="thin"),
    E(40, "358", "BUD_WER", "BUIB03", "bud", "Weranda", line=0, width="thin"),
    E(41, "332", "BUD_TAR", "BUIB04", "bud", "Taras naziemny", line=1311, width="thin"),
    E(42, "364", "SZKLARN", "BUSZ01", "bud", "Szklarnia", line=0, width="thin"),
    E(43, "368", "BUD_ZAB", "BUBD09", "bud", "Budynek zabytkowy", line=0, width="building"),
    E(44, "362", "KOMIN_B", "BUIB05", "bud", "Komin na budynku"),
    # Structures.
    E(50, "450", "MOST", "BUMO01", "bdw", "Most", line=450, width="structure"),
    E(51, "401", "WIADUKT", "BUWD01", "bdw", "Wiadukt", line=3045, width="structure"),
    E(52, "402", "ESTAKADA", "BUES01", "bdw", "Estakada", line=3449, width="structure"),
    E(53, "403", "KLADKA", "BUKL01", "bdw", "Kładka dla pieszych", line=3074, width="structure"),
    E(54, "406", "PRZEPUST", "BUPR01", "bdw", "Przepust", line=850, width="thin"),
    E(55, "425", "TUNEL", "BUTU01", "bdw", "Tunel", line=414, width="structure"),
    E(56, "354", "MUR", "BUMU01", "bdw", "Mur", line=3540, width="structure"),
    E(57, "422", "NABRZEZE", "BUNA01", "bdw", "Nabrzeże", line=3819, width="structure"),
    E(58, "423", "POMOST", "BUPO01", "bdw", "Pomost", line=3067, width="thin"),
    E(59, "427", "WAL_PP", "BUWA01", "bdw", "Wał przeciwpowodziowy", line=2004, width="thin"),
    E(60, "428", "RUR_NADZ", "BURN01", "bdw", "Rurociąg nadziemny na podporach", line=6257, width="thin"),
    E(61, "451", "KOMIN_P", "BUKO01", "bdw", "Komin przemysłowy"),
    E(62, "452", "WIEZA", "BUWI01", "bdw", "Wieża"),
    E(63, "453", "WIEZA_C", "BUWI02", "bdw", "Wieża ciśnień"),
    E(64, "460", "MASZT_A", "BUMA01", "bdw", "Maszt antenowy"),
    E(65, "474", "BASEN", "BUBA01", "bdw", "Basen", line=0, width="thin"),
    # Objects in the terrain.
    E(70, "501", "SLUP_B", "SUSL01", "obt", "Słup betonowy"),
    E(71, "502", "SLUP_D", "SUSL02", "obt", "Słup drewniany"),
    E(72, "504", "SLUP_K", "SUSL03", "obt", "Słup kratowy"),
    E(73, "509", "ODCIAG", "SUSL04", "obt", "Odciąg słupa", line=10301, width="thin"),
    E(74, "", "LAT1", "LAT1", "obt", "Latarnia na słupie"),
    E(75, "516", "WEJ", "BUWE01", "obt", "Wejście do budynku"),
    E(76, "518", "SCHODY", "BUSC01", "obt", "Schody zewnętrzne", line=3014, width="thin"),
    E(77, "532", "STUDNIA", "BUST01", "obt", "Studnia"),
    E(78, "544", "POJ_ODP", "OBPO01", "obt", "Pojemnik na odpady"),
    E(79, "", "PNN", "PNN", "obt", "Pomnik"),
    E(80, "", "PLT", "PLT", "obt", "Krzyż przydrożny"),
    E(81, "", "PWN", "PWN", "obt", "Kapliczka"),
    E(82, "567", "LAWKA", "OBLA01", "obt", "Ławka"),
    E(83, "574", "TABL_INF", "OBTA01", "obt", "Tablica informacyjna"),
    # Water supply.
    E(90, "601", "W_MAG", "SUPW01", "wod", "Przewód wodociągowy magistralny", line=1102, width="main", text="wm", height="network", rmtext="w"),
    E(91, "602", "W_ROZ", "SUPW02", "wod", "Przewód wodociągowy rozdzielczy", line=1102, width="thin", text="w", height="network"),
    E(92, "603", "W_PRZ", "SUPW03", "wod", "Przyłącze wodociągowe", line=1102, width="thin", text="w", height="network"),
    E(93, "605", "W_PROJ", "SUPW04", "wod", "Przewód wodociągowy projektowany", line=401, width="thin", text="w", height="network"),
    E(94, "607", "HYDR_N", "SUUW01", "wod", "Hydrant nadziemny"),
    E(95, "608", "HYDR_P", "SUUW02", "wod", "Hydrant podziemny"),
    E(96, "609", "ZAS_W", "SUUW03", "wod", "Zasuwa wodociągowa"),
    E(97, "610", "STUDZ_W", "SUUW04", "wod", "Studzienka wodociągowa"),
    E(98, "612", "WODOMIER", "SUUW05", "wod", "Wodomierz"),
    # Sewers.
    E(100, "621", "K_OGOL", "SUPK01", "kan", "Kanał ogólnospławny", line=1103, width="main", text="k", height="network", rmtext="ko"),
    E(101, "622", "K_SAN", "SUPK02", "kan", "Kanał sanitarny", line=1103, width="main", text="ks", height="network"),
    E(102, "623", "K_DESZ", "SUPK03", "kan", "Kanał deszczowy", line=1103, width="main", text="kd", height="network"),
    E(103, "624", "K_PRZ", "SUPK04", "kan", "Przykanalik", line=1103, width="thin", text="k", height="network"),
    E(104, "626", "K_PROJ", "SUPK05", "kan", "Kanał projektowany", line=402, width="thin", text="k", height="network"),
    E(105, "627", "STUDZ_K", "SUUK01", "kan", "Studzienka kanalizacyjna"),
    E(106, "628", "WPUST", "SUUK02", "kan", "Wpust uliczny"),
    E(107, "633", "SZAMBO", "SUUK03", "kan", "Zbiornik bezodpływowy", line=0, width="thin"),
    # Heating.
    E(110, "641", "C_MAG", "SUPC01", "cie", "Przewód ciepłowniczy magistralny", line=1102, width="main", text="cm", height="network", rmtext="c"),
    E(111, "642", "C_ROZ", "SUPC02", "cie", "Przewód ciepłowniczy rozdzielczy", line=1102, width="thin", text="c", height="network"),
    E(112, "643", "C_PRZ", "SUPC03", "cie", "Przyłącze ciepłownicze", line=1102, width="thin", text="c", height="network"),
    E(113, "644", "C_KAN", "SUPC04", "cie", "Przewód ciepłowniczy w kanale", line=952, width="thin", text="c", height="network"),
    E(114, "647", "C_PROJ", "SUPC05", "cie", "Przewód ciepłowniczy projektowany", line=404, width="thin", text="c", height="network"),
    E(115, "648", "KOMORA_C", "SUUC01", "cie", "Komora ciepłownicza", line=0, width="thin"),
    # Gas.
    E(120, "661", "G_WYS", "SUPG01", "gaz", "Gazociąg wysokiego ciśnienia", line=1104, width="main", text="gw", height="network"),
    E(121, "662", "G_SRED", "SUPG02", "gaz", "Gazociąg średniego ciśnienia", line=1104, width="thin", text="gs", height="network"),
    E(122, "663", "G_NISK", "SUPG03", "gaz", "Gazociąg niskiego ciśnienia", line=1104, width="thin", text="gn", height="network"),
    E(123, "664", "G_PRZ", "SUPG04", "gaz", "Przyłącze gazowe", line=1104, width="thin", text="g", height="network"),
    E(124, "666", "G_PROJ", "SUPG05", "gaz", "Gazociąg projektowany", line=403, width="thin", text="g", height="network"),
    E(125, "667", "ZAS_G", "SUUG01", "gaz", "Zasuwa gazowa"),
    E(126, "669", "STAC_RED", "SUUG02", "gaz", "Stacja redukcyjna gazu", line=0, width="thin"),
    E(127, "676", "SZAF_G", "SUUG03", "gaz", "Szafka gazowa z kurkiem"),
    # Power.
    E(130, "701", "E_WN", "SUPE05", "ene", "Linia napowietrzna wysokiego napięcia", line=10203, width="thin", text="eWN", height="network"),
    E(131, "702", "E_SN", "SUPE06", "ene", "Linia napowietrzna średniego napięcia", line=10202, width="thin", text="eSN", height="network"),
    E(132, "703", "E_NN", "SUPE07", "ene", "Linia napowietrzna niskiego napięcia", line=10201, width="thin", text="eNN", height="network"),
    E(133, "704", "EK_WN", "SUPE08", "ene", "Kabel wysokiego napięcia", line=1174, width="thin", text="eWN", height="network"),
    E(134, "705", "EK_SN", "SUPE09", "ene", "Kabel średniego napięcia", line=1174, width="thin", text="eSN", height="network"),
    E(135, "706", "EK_NN", "SUPE10", "ene", "Kabel niskiego napięcia", line=1174, width="thin", text="eNN", height="network"),
    E(136, "707", "EK_OSW", "SUPE11", "ene", "Kabel oświetleniowy", line=1174, width="thin", text="eo", height="network"),
    E(137, "710", "EK_PROJ", "SUPE12", "ene", "Kabel elektroenergetyczny projektowany", line=405, width="thin", text="e", height="network"),
    E(138, "711", "STAC_TR", "SUUE01", "ene", "Stacja transformatorowa", line=0, width="thin"),
    E(139, "712", "ZLACZE", "SUUE02", "ene", "Złącze kablowe"),
    E(140, "", "SUPE01", "SUPE01", "ene", "Zakończenie przewodu niskiego napięcia"),
    # Telecommunication.
    E(150, "721", "T_MAG", "SUPT02", "tel", "Kabel telekomunikacyjny magistralny", line=1186, width="main", text="tm", height="network", rmtext="t"),
    E(151, "722", "T_ROZ", "SUPT03", "tel", "Kabel telekomunikacyjny rozdzielczy", line=1186, width="thin", text="t", height="network"),
    E(152, "724", "T_KANAL", "SUPT04", "tel", "Kanalizacja kablowa", line=952, width="thin", text="tk", height="network"),
    E(153, "725", "T_NAPOW", "SUPT05", "tel", "Linia telekomunikacyjna napowietrzna", line=10205, width="thin", text="t", height="network"),
    E(154, "727", "T_PROJ", "SUPT06", "tel", "Kabel telekomunikacyjny projektowany", line=406, width="thin", text="t", height="network"),
    E(155, "728", "T_SWIAT", "SUPT07", "tel", "Kabel światłowodowy", line=1186, width="thin", text="tś", height="network"),
    E(156, "729", "STUDZ_T", "SUUT01", "tel", "Studzienka telekomunikacyjna"),
    E(157, "730", "SZAF_T", "SUUT02", "tel", "Szafa kablowa telekomunikacyjna"),
    # Other lines.
    E(160, "681", "N_RUR", "SUPN01", "inn", "Rurociąg naftowy", line=1102, width="main", text="n", height="network"),
    E(161, "683", "P_NIEZ", "SUPI01", "inn", "Przewód niezidentyfikowany", line=407, width="thin", text="?", height="network"),
    E(162, "685", "TUN_UZB", "SUPI02", "inn", "Kanał zbiorczy (tunel uzbrojenia)", line=952, width="thin"),
    E(163, "688", "RURA_OCH", "SUPI03", "inn", "Rura ochronna", line=2, width="thin"),
    # Transport.
    E(170, "801", "OS_DR", "SKDR01", "kom", "Oś drogi", line=304, width="thin"),
    E(171, "811", "KRAWEZN", "SKJZ01", "kom", "Krawężnik", line=1003, width="road"),
    E(172, "850", "JEZDNIA", "SKJZ02", "kom", "Krawędź jezdni", line=1053, width="road"),
    E(173, "851", "CHODNIK", "SKCH01", "kom", "Obrzeże chodnika", line=1008, width="thin"),
    E(174, "852", "DR_GRUNT", "SKDR02", "kom", "Droga gruntowa", line=425, width="thin"),
    E(175, "854", "SCIEZKA", "SKDR03", "kom", "Ścieżka", line=302, width="thin"),
    E(176, "814", "SC_ROW", "SKDR04", "kom", "Ścieżka rowerowa", line=1303, width="thin"),
    E(177, "818", "TOR_N", "SKTR01", "kom", "Tor kolejowy normalnotorowy", line=3151, width="rail"),
    E(178, "819", "TOR_W", "SKTR02", "kom", "Tor kolejowy wąskotorowy", line=6248, width="rail"),
    E(179, "821", "TOR_TRAM", "SKTR03", "kom", "Tor tramwajowy", line=3128, width="rail"),
    E(180, "822", "BOCZNICA", "SKTR04", "kom", "Bocznica kolejowa", line=5155, width="rail"),
    E(181, "826", "PRZEJAZD", "SKTR05", "kom", "Przejazd kolejowy", line=7257, width="thin"),
    E(182, "582", "ZNAK_D", "OBZD01", "kom", "Znak drogowy"),
    E(183, "581", "SYGNAL", "OBZD02", "kom", "Sygnalizator świetlny"),
    E(184, "", "HEKT", "HEKT", "kom", "Znak hektometrowy"),
    E(185, "586", "PRZYST", "OBPA01", "kom", "Przystanek autobusowy"),
    E(186, "830", "PRZ_PIE", "SKPP01", "kom", "Przejście dla pieszych", line=0, width="thin"),
    E(187, "265", "ULICA", "ADUL01", "kom", "Nazwa ulicy", text="ul. ", height="street", styl=8),
    # Fences.
    E(190, "901", "OGR_T", "BUOG01", "ogr", "Ogrodzenie trwałe", line=6251, width="thin"),
    E(191, "902", "OGR_N", "BUOG02", "ogr", "Ogrodzenie nietrwałe", line=3066, width="thin"),
    E(192, "908", "MUR_OGR", "BUOG03", "ogr", "Mur ogrodzeniowy", line=3901, width="thin"),
    E(193, "903", "ZYWOPLOT", "BUOG04", "ogr", "Żywopłot", line=1324, width="thin", colour="green"),
    E(194, "905", "BRAMA", "BUOG05", "ogr", "Brama"),
    E(195, "907", "FURTKA", "BUOG06", "ogr", "Furtka"),
    # Water.
    E(200, "925", "CIEK", "OTCK01", "wody", "Ciek (rzeka, potok)", line=2283, width="thin", text="", height="water", styl=1),
    E(201, "921", "ROW", "OTRW01", "wody", "Rów", line=2284, width="thin"),
    E(202, "922", "ROW_MEL", "OTRW02", "wody", "Rów melioracyjny", line=2205, width="thin"),
    E(203, "929", "STAW", "OTZB01", "wody", "Staw", line=0, width="thin", text="", height="water", styl=1),
    E(204, "930", "JEZIORO", "OTZB02", "wody", "Zbiornik wodny (jezioro)", line=0, width="thin", text="", height="water", styl=1),
    E(205, "935", "ZRODLO", "OTZR01", "wody", "Źródło"),
    E(206, "937", "BAGNO", "PTBG01", "wody", "Bagno", line=6259, width="thin"),
    E(207, "", "KTOK04", "KTOK04", "wody", "Kierunek toku wody (ciek stały)"),
    # Vegetation and land use.
    E(210, "941", "DRZ_L", "PTRZ01", "ros", "Drzewo liściaste"),
    E(211, "943", "DRZ_I", "PTRZ02", "ros", "Drzewo iglaste"),
    E(212, "945", "DRZ_O", "PTRZ03", "ros", "Drzewo owocowe"),
    E(213, "946", "KRZEW", "PTRZ04", "ros", "Krzew"),
    E(214, "940", "LAS", "PTLZ01", "ros", "Las", line=503, width="thin", text="Ls", height="label"),
    E(215, "949", "SAD", "PTUT01", "ros", "Sad", line=504, width="thin", text="S", height="label"),
    E(216, "950", "OGROD", "PTUT02", "ros", "Ogród", line=504, width="thin"),
    E(217, "951", "PARK", "PTZB01", "ros", "Park", line=504, width="thin"),
    E(218, "953", "LAKA", "PTTR01", "ros", "Łąka", line=504, width="thin", text="Ł", height="label"),
    E(219, "954", "PASTW", "PTTR02", "ros", "Pastwisko", line=504, width="thin", text="Ps", height="label"),
    E(220, "955", "GR_ORNY", "PTUT03", "ros", "Grunt orny", line=504, width="thin", text="R", height="label"),
    E(221, "958", "NIEUZYT", "PTNZ01", "ros", "Nieużytek", line=504, width="thin", text="N", height="label"),
    E(222, "959", "ZADRZEW", "PTLZ02", "ros", "Zadrzewienie", line=903, width="thin"),
    E(223, "964", "CMENTARZ", "PTCM01", "ros", "Cmentarz", line=0, width="thin"),
    # Relief.
    E(230, "970", "WARST_Z", "RZWA01", "rze", "Warstwica zasadnicza", line=0, width="contour"),
    E(231, "971", "WARST_P", "RZWA02", "rze", "Warstwica połówkowa", line=14, width="contour"),
    E(232, "972", "KOTA", "RZPW01", "rze", "Punkt wysokościowy (kota)", text="", height="height"),
    E(233, "911", "SKARPA_N", "RZSK01", "rze", "Skarpa nieumocniona", line=2000, width="thin"),
    E(234, "913", "SKARPA_U", "RZSK02", "rze", "Skarpa umocniona", line=820, width="thin"),
    E(235, "915", "WYKOP", "RZWY01", "rze", "Wykop", line=7956, width="thin"),
    E(236, "917", "NASYP", "RZNA01", "rze", "Nasyp", line=7955, width="thin"),
    E(237, "956", "URWISKO", "RZUR01", "rze", "Krawędź urwiska", line=2001, width="thin"),
    E(238, "918", "WAL_Z", "RZWZ01", "rze", "Wał ziemny", line=3035, width="thin"),
    E(239, "992", "SPADEK", "RZKS01", "rze", "Kierunek spadku", line=2002, width="thin"),
    # Texts.
    E(250, "995", "TEKST_D", "OPIS01", "opi", "Tekst dodatkowy duży", height="place"),
    E(251, "996", "TEKST_M", "OPIS02", "opi", "Tekst dodatkowy mały", height="label"),
    E(252, "266", "MIEJSC", "ADMS01", "opi", "Nazwa miejscowości", height="place", styl=2),
    E(253, "997", "ODNOSNIK", "OPIS03", "opi", "Odnośnik", height="label"),
]


def record(e, regulation):
    grp = GROUPS[e["grp"]][1 if regulation else 0]
    kodl = e["rmkodl"] if regulation else e["kodl"]
    widths = W[e["width"]] if e["line"] is not None else W[None]
    heights = H[e["height"]]
    text = e["rmtext"] if regulation else e["text"]
    layer = LAYER[e["grp"]]
    colour = COLOUR[e["colour"] or GROUP_COLOUR[e["grp"]]]
    cells = [
        str(e["id"]), kodl.upper(), e["kodn"], grp, e["opis"],
        "" if e["line"] is None else str(e["line"]),
        *[str(w) if w else "" for w in widths],
        *[str(h) if h else "" for h in heights],
        str(e["styl"]), text,
        layer, layer if e["line"] is not None else "",
        layer if e["height"] is not None else "",
        colour,
    ]
    return "\t".join(cells)


def check():
    ids, codes = set(), set()
    for e in ENTRIES:
        assert e["id"] not in ids, e["id"]
        ids.add(e["id"])
        assert len(e["opis"]) <= 40, e["opis"]
        for g in GROUPS[e["grp"]]:
            assert len(g) <= 20, g


def main():
    check()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for name, family, regulation in (("k1", "K-1", False), ("prm", "regulation", True)):
        path = os.path.join(root, "data", "SYMBOLE", name + ".txt")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(HEADER.format(family=family))
            for e in ENTRIES:
                f.write(record(e, regulation) + "\n")


if __name__ == "__main__":
    main()

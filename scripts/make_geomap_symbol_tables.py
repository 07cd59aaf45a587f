#!/usr/bin/env python3
"""Writes data/SYMBOLE/Sym2Gmap.tkd.txt and its inverse Gmap2num.tkd.txt.

The GEO-MAP import makes a symbol only of an object whose code begins with
"1", and the export writes only symbols whose code is an integer, so every
symbol code of our K-1 catalogue gets such a code, one of its own:

- a code that is already an integer beginning with "1" keeps itself (1811
  and 1812 are the height points the import labels with their height);
- any other integer code n of three digits becomes 10000 + n (202 -> 10202),
  five digits, so it meets none of the kept ones;
- a letter code gets the next free number from 19001 on. Numbers already
  given in the current table are kept, so adding a code to the catalogue
  renumbers nothing.

Run it after adding symbol codes to the catalogue and commit both tables;
the recoding-tables lint test fails while a code is missing.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGUE = os.path.join(ROOT, "data", "SYMBOLE", "SK1_500.txt")
EXPORT = os.path.join(ROOT, "data", "SYMBOLE", "Sym2Gmap.tkd.txt")
IMPORT = os.path.join(ROOT, "data", "SYMBOLE", "Gmap2num.tkd.txt")


def catalogue_codes():
    codes, header = [], True
    with open(CATALOGUE, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if header:
                header = False
                continue
            codes.append(line.split("\t")[0])
    return codes


def current_letter_codes():
    given = {}
    if os.path.exists(EXPORT):
        with open(EXPORT, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2 and parts[1].startswith("19"):
                    given[parts[0].upper()] = int(parts[1])
    return given


def main():
    given = current_letter_codes()
    free = max(list(given.values()) + [19000]) + 1
    pairs = []
    for code in catalogue_codes():
        if re.fullmatch(r"1[0-9]*", code):
            target = int(code)
        elif re.fullmatch(r"[0-9]{3}", code):
            target = 10000 + int(code)
        elif code.upper() in given:
            target = given[code.upper()]
        else:
            target, free = free, free + 1
            given[code.upper()] = target
        pairs.append((code, str(target)))
    targets = [t for _, t in pairs]
    assert len(set(targets)) == len(targets), "two symbol codes share a GEO-MAP code"
    with open(EXPORT, "w", encoding="utf-8", newline="\n") as f:
        f.writelines(f"{code} {target}\n" for code, target in pairs)
    with open(IMPORT, "w", encoding="utf-8", newline="\n") as f:
        f.writelines(f"{target} {code}\n" for code, target in pairs)


if __name__ == "__main__":
    main()

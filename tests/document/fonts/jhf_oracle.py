#!/usr/bin/env python3
"""Reads a Hershey .jhf font on its own and prints, per glyph of the vector
font built from it, the drawn segments in font units (x from the glyph's
left bound, y downwards from the baseline at the foot of "H") and the
advance. The letters of Windows-1250 made of a Latin letter and a mark are
listed with the segments and advance of their base letter, found by the
Unicode decomposition of the letter (an accented i stands on a dotless i).

Output lines: CODE ADVANCE x1 y1 x2 y2 ...   (one line per glyph)
"""
import sys
import unicodedata

# Letters with a stroke have no decomposition.
STROKED = {'Ł': 'L', 'ł': 'l', 'Đ': 'D', 'đ': 'd'}


def composed_letters():
    """Windows-1250 code -> base letter, for the letters with a mark."""
    out = {}
    for code in range(0x80, 0x100):
        try:
            ch = bytes([code]).decode('cp1250')
        except UnicodeDecodeError:
            continue
        dec = unicodedata.decomposition(ch)
        if ch in STROKED:
            out[code] = STROKED[ch]
        elif dec and not dec.startswith('<'):
            base = chr(int(dec.split()[0], 16))
            if base.isalpha():
                out[code] = base
    return out


def parse(path):
    lines = open(path, 'rb').read().decode('ascii').split('\n')
    glyphs = []
    i = 0
    while i < len(lines):
        rec = lines[i].rstrip('\r')
        i += 1
        if not rec.strip():
            continue
        count = int(rec[5:8])
        while len(rec) < 8 + 2 * count and i < len(lines):
            rec += lines[i].rstrip('\r')
            i += 1
        pairs = [rec[8 + 2 * k: 10 + 2 * k] for k in range(count)]
        left, right = ord(pairs[0][0]) - 82, ord(pairs[0][1]) - 82
        polys, cur = [], []
        for p in pairs[1:]:
            if p == ' R':
                if cur:
                    polys.append(cur)
                cur = []
            else:
                cur.append((ord(p[0]) - 82, ord(p[1]) - 82))
        if cur:
            polys.append(cur)
        glyphs.append((left, right, polys))
    return glyphs


def main():
    glyphs = parse(sys.argv[1])
    baseline = max(y for poly in glyphs[ord('H') - 32][2] for _, y in poly)

    def describe(ch, dotless=False):
        left, right, polys = glyphs[ord(ch) - 32]
        if dotless:
            polys = polys[1:]
        segs = []
        xs = [0, right - left]
        for poly in polys:
            for (x1, y1), (x2, y2) in zip(poly, poly[1:]):
                segs.append((x1 - left, y1 - baseline, x2 - left, y2 - baseline))
            xs += [x - left for x, _ in poly]
        advance = max(xs) - min(xs)
        return advance, segs

    letters = composed_letters()
    for code in list(range(33, 127)) + sorted(letters):
        if code < 127:
            advance, segs = describe(chr(code))
        else:
            advance, segs = describe(letters[code], letters[code] == 'i')
        flat = ' '.join('%d %d %d %d' % s for s in segs)
        print(code, advance, flat)


if __name__ == '__main__':
    main()

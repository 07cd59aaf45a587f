#!/usr/bin/env python3
"""Reads a Hershey .jhf font on its own and prints, per glyph of the vector
font built from it, the drawn segments in font units (x from the glyph's
left bound, y downwards from the baseline at the foot of "H") and the
advance. Polish letters of Windows-1250 are listed with the segments and
advance of their base letter.

Output lines: CODE ADVANCE x1 y1 x2 y2 ...   (one line per glyph)
"""
import sys

POLISH_BASES = {
    0xA5: 'A', 0xB9: 'a', 0xC6: 'C', 0xE6: 'c', 0xCA: 'E', 0xEA: 'e',
    0xA3: 'L', 0xB3: 'l', 0xD1: 'N', 0xF1: 'n', 0xD3: 'O', 0xF3: 'o',
    0x8C: 'S', 0x9C: 's', 0x8F: 'Z', 0x9F: 'z', 0xAF: 'Z', 0xBF: 'z',
}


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

    def describe(ch):
        left, right, polys = glyphs[ord(ch) - 32]
        segs = []
        xs = [0, right - left]
        for poly in polys:
            for (x1, y1), (x2, y2) in zip(poly, poly[1:]):
                segs.append((x1 - left, y1 - baseline, x2 - left, y2 - baseline))
            xs += [x - left for x, _ in poly]
        advance = max(xs) - min(xs)
        return advance, segs

    for code in list(range(33, 127)) + sorted(POLISH_BASES):
        advance, segs = describe(chr(code) if code < 127 else POLISH_BASES[code])
        flat = ' '.join('%d %d %d %d' % s for s in segs)
        print(code, advance, flat)


if __name__ == '__main__':
    main()

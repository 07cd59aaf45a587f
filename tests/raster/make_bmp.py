#!/usr/bin/env python3
"""Writes a BMP file of random pixels for the raster tests, independently of
the program's own code: make_bmp.py BITS WIDTH HEIGHT SEED OUT [rle|rlemixed|topdown].

rle: 8-bit run-length code of runs alone; rlemixed: 8- or 4-bit code of
runs and literal stretches (absolute mode), the pixels drawn in stretches
of one colour so that both occur."""
import random
import struct
import sys

bits, width, height, seed = (int(a) for a in sys.argv[1:5])
out = sys.argv[5]
mode = sys.argv[6] if len(sys.argv) > 6 else ""
rnd = random.Random(seed)

colours = 1 << bits if bits <= 8 else 0
palette = b"".join(bytes((rnd.randrange(256), rnd.randrange(256), rnd.randrange(256), 0)) for _ in range(colours))
stride = (width * bits + 31) // 32 * 4

rows = []  # top row first
for _ in range(height):
    if bits == 24:
        rows.append(bytes(rnd.randrange(256) for _ in range(width * 3)))
    else:
        if mode == "rlemixed":
            idx = []
            while len(idx) < width:
                idx += [rnd.randrange(colours)] * rnd.choice((1, 1, 2, 3, 7, 300))
            idx = idx[:width]
        else:
            idx = [rnd.randrange(colours) for _ in range(width)]
        rows.append(idx)


def packed(row):
    if bits == 24:
        data = bytearray(row)
    else:
        data = bytearray()
        per = 8 // bits
        for i in range(0, width, per):
            v = 0
            for k in range(per):
                v <<= bits
                if i + k < width:
                    v |= row[i + k]
            data.append(v)
    return bytes(data) + b"\0" * (stride - len(data))


if mode == "rle":
    assert bits == 8
    body = bytearray()
    for row in reversed(rows):
        i = 0
        while i < width:
            j = i
            while j < width and j - i < 255 and row[j] == row[i]:
                j += 1
            body += bytes((j - i, row[i]))
            i = j
        body += b"\0\0"
    body += b"\0\1"
    compression = 1
elif mode == "rlemixed":
    assert bits in (4, 8)
    body = bytearray()

    def literal(pixels):
        out = bytearray((0, len(pixels)))
        if bits == 8:
            data = bytes(pixels)
        else:
            padded = pixels + [0] * (len(pixels) % 2)
            data = bytes(padded[k] << 4 | padded[k + 1] for k in range(0, len(padded), 2))
        return out + data + b"\0" * (len(data) % 2)

    for row in reversed(rows):
        i = 0
        while i < width:
            j = i
            while j < width and j - i < 255 and row[j] == row[i]:
                j += 1
            if j - i >= 3 or width - i < 3:
                value = row[i] if bits == 8 else row[i] << 4 | row[i]
                body += bytes((j - i, value))
                i = j
                continue
            # A literal stretch up to the next run of three.
            k = i
            while k < width and k - i < 255 and not (k + 2 < width and row[k] == row[k + 1] == row[k + 2]):
                k += 1
            if k - i < 3:
                k = min(i + 3, width)
            body += literal(row[i:k])
            i = k
        body += b"\0\0"
    body += b"\0\1"
    compression = 1 if bits == 8 else 2
else:
    order = rows if mode == "topdown" else list(reversed(rows))
    body = b"".join(packed(r) for r in order)
    compression = 0

off = 14 + 40 + len(palette)
h = -height if mode == "topdown" else height
info = struct.pack("<IiiHHIIiiII", 40, width, h, 1, bits, compression, len(body), 2835, 2835, colours, 0)
head = struct.pack("<2sIHHI", b"BM", off + len(body), 0, 0, off)
with open(out, "wb") as f:
    f.write(head + info + palette + body)

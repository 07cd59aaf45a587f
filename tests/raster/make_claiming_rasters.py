#!/usr/bin/env python3
"""Writes a map of rasters whose few bytes of run-length code claim huge
pictures: make_claiming_rasters.py COUNT WIDTH HEIGHT OUT.

Each raster is an 8-bit RLE BMP of WIDTH x HEIGHT pixels whose code is one
run and the end-of-picture mark, so the file stays a few kilobytes however
large the pictures claim to be. A line after the rasters must still load.
Composed here, independently of the program: version 50, "%.4f" reals,
CR LF line ends, byte 26 escaped as the map file escapes it.
"""
import struct
import sys

count, width, height = (int(a) for a in sys.argv[1:4])
out = sys.argv[4]


def rle_bmp(seed):
    palette = b"".join(bytes(((i * 7 + seed) % 256, (i * 13) % 256, (i * 29) % 256, 0)) for i in range(256))
    # A run of 200 pixels of colour 1, then the end of the picture: the rest
    # is left at colour 0.
    code = bytes((200, 1, 0, 1))
    off = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(code), 2835, 2835, 256, 0)
    head = b"BM" + struct.pack("<IHHI", off + len(code), 0, 0, off)
    return head + info + palette + code


def escaped(data):
    return data.replace(b"\x1a", bytes((10, 20, 30, 40, 50, 60, 70, 80, 90, 100)))


def real(v):
    return b"%.4f" % v


def trailer(x, y, layer, node_id):
    return b"\r\n".join([b"`", real(x), real(y), b"%d" % layer, b"0", b"0", b"%d" % node_id,
                         b"45500.0", b"~"]) + b"\r\n"


x0, y0 = 5600000.0, 7400000.0
parts = [b"\r\n".join([b"[VERSION]", b"50", b"[PARAMETERS]", b"500",
                       real(x0 - 100), real(y0 - 100), real(x0 + 100 * count), real(y0 + 100 * count),
                       real(x0 - 100), real(y0 - 100), real(x0 + 100 * count), real(y0 + 100 * count),
                       b"", b"7", b"", b"[LAYERS]", b"[BLOCKS]", b"[SYMBOLS]", b"[LINES]", b"[OBJECTS]"]) + b"\r\n"]
for i in range(count):
    bmp = rle_bmp(i)
    # Type, height and width in metres, the byte count, the escaped bytes,
    # then Typ on the same line and Status.
    parts.append(b"7\r\n" + real(50) + b"\r\n" + real(50) + b"\r\n" + b"%d" % len(bmp) + b"\r\n"
                 + escaped(bmp) + b"0\r\n0\r\n" + trailer(x0 + 100 * i, y0 + 100 * i, 0, 10 + i))
parts.append(b"\r\n".join([b"2", b"0", real(1.3), real(-999999), b"2", b"", b"0", b"0", b"-1",
                           b"1", real(0), real(0), b"1", real(10), real(10)]) + b"\r\n" + trailer(x0, y0, 0, 99))
with open(out, "wb") as f:
    f.write(b"".join(parts))

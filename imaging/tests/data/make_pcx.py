#!/usr/bin/env python3
"""Writes PCX files from the header layout (128-byte header, run-length rows
of planes x bytes-per-line bytes, the 769-byte palette of 8-bit files) for
the cases ImageMagick does not write.

usage: make_pcx.py KIND PATH   (KIND: rgb1plane, twoplanes, nopalette, cut24, negative, shortline)
  rgb1plane: 3 x 2, one plane of 24 bits; top row red, green, blue; bottom row white.
  twoplanes: 2 planes of 1 bit (4 colours).
  nopalette: 8 bits, 2 x 2, without the trailing palette.
  cut24:     3 planes of 8 bits, 4 x 3, the file ends inside the second row.
  negative:  xmax below xmin.
  shortline: 24 bits in one plane, 3 x 2, with 8 bytes per line where 9 are needed.
"""
import struct
import sys


def header(bits, planes, xmin, ymin, xmax, ymax, bytes_per_line):
    colour_map = bytes([0, 0, 0, 255, 255, 255]) + bytes(42)
    return struct.pack('<BBBBhhhhHH48sBBHHHH54s', 10, 5, 1, bits, xmin, ymin, xmax, ymax, 72, 72,
                       colour_map, 0, planes, bytes_per_line, 1, 0, 0, bytes(54))


def literal(data):
    out = bytearray()
    for b in data:
        if b >= 0xC0:
            out += bytes([0xC1, b])
        else:
            out.append(b)
    return bytes(out)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'rgb1plane':
        rows = [bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 0]), bytes([255] * 9 + [0])]
        out = header(24, 1, 0, 0, 2, 1, 10) + b''.join(literal(r) for r in rows)
    elif kind == 'twoplanes':
        out = header(1, 2, 0, 0, 7, 0, 2) + literal(bytes([0xAA, 0x55]))
    elif kind == 'nopalette':
        out = header(8, 1, 0, 0, 1, 1, 2) + literal(bytes([1, 2, 3, 4]))
    elif kind == 'cut24':
        row = bytes(range(10, 22))
        out = header(8, 3, 0, 0, 3, 2, 4) + literal(row) + literal(row[:5])
    elif kind == 'negative':
        out = header(8, 1, 10, 0, 5, 3, 4) + bytes(16)
    elif kind == 'shortline':
        out = header(24, 1, 0, 0, 2, 1, 8) + literal(bytes(range(1, 17)))
    else:
        raise SystemExit('unknown kind ' + kind)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()

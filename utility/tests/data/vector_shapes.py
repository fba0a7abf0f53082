#!/usr/bin/env python3
"""Independent writer of stored vector shape lists.

Layout (little-endian, no padding):
  u32 magic 0x09182345, u32 shape count,
  per shape: u32 point count, then (x, y) IEEE 64-bit reals.

usage: vector_shapes.py <kind> <output path>
  good              two shapes (a triangle and a square) and one empty shape,
                    followed by 3 unrelated trailing bytes
  nan / infinite    the triangle with one coordinate NaN / -infinity
  many-shapes       a shape count of 0x40000000 with one shape stored
  many-points       a point count of 0x10000000 with one point stored
  short             a count of 1 and nothing more
  empty             a count of 0
  wrong-magic       the good list under another magic
"""
import struct
import sys

MAGIC = 0x09182345
TRIANGLE = [(0.0, 0.0), (10.5, 0.0), (5.25, -7.75)]
SQUARE = [(-2.0, -2.0), (2.0, -2.0), (2.0, 2.0), (-2.0, 2.0)]


def shape(points, count=None):
    out = struct.pack("<I", len(points) if count is None else count)
    for x, y in points:
        out += struct.pack("<dd", x, y)
    return out


def shapes(*records, count=None, magic=MAGIC):
    return struct.pack("<II", magic, len(records) if count is None else count) + b"".join(records)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    good = shapes(shape(TRIANGLE), shape(SQUARE), shape([]))
    data = {
        "good": good + b"\x01\x02\x03",
        "nan": shapes(shape([TRIANGLE[0], (float("nan"), 1.0), TRIANGLE[2]])),
        "infinite": shapes(shape([TRIANGLE[0], TRIANGLE[1], (5.0, float("-inf"))])),
        "many-shapes": shapes(shape(TRIANGLE), count=0x40000000),
        "many-points": shapes(shape([(1.0, 2.0)], count=0x10000000)),
        "short": struct.pack("<II", MAGIC, 1),
        "empty": struct.pack("<II", MAGIC, 0),
        "wrong-magic": struct.pack("<I", 0x09182346) + good[4:],
    }[kind]
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()

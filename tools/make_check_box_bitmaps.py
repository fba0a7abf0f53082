#!/usr/bin/env python3
"""Writes the two 13 x 13, 16-colour check-box bitmaps (unchecked and
checked) that the image check box maps to the system colours: the sunken
frame in grey 0x808080, white and light grey 0xC0C0C0, the box in cyan and
the mark in teal (RGB 0, 128, 128). Output: controls/resources/bitmaps and
"check_box_bitmaps.txt" (resources 122 checked, 123 unchecked).
"""

import os
import struct
import sys

# Palette index: (red, green, blue)
PALETTE = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255), (0, 255, 255), (0, 128, 128)]
PALETTE += [(0, 0, 0)] * (16 - len(PALETTE))
BLACK, SHADOW, FACE, WHITE, BOX, MARK = range(6)
SIZE = 13
# The mark: a tick 7 pixels wide, 3 thick.
TICK = [(3, 5), (3, 6), (3, 7), (4, 6), (4, 7), (4, 8), (5, 7), (5, 8), (5, 9), (6, 6), (6, 7), (6, 8),
        (7, 5), (7, 6), (7, 7), (8, 4), (8, 5), (8, 6), (9, 3), (9, 4), (9, 5)]


def picture(checked):
    rows = [[BOX] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        rows[0][i] = rows[i][0] = SHADOW
        rows[SIZE - 1][i] = rows[i][SIZE - 1] = WHITE
    for i in range(1, SIZE - 1):
        rows[1][i] = rows[i][1] = BLACK
        rows[SIZE - 2][i] = rows[i][SIZE - 2] = FACE
    rows[SIZE - 1][0] = WHITE
    rows[0][SIZE - 1] = WHITE
    if checked:
        for x, y in TICK:
            rows[y][x] = MARK
    return rows


def bmp(rows):
    stride = ((SIZE * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < SIZE else 0
            line.append(hi << 4 | lo)
        pixels += bytes(line) + b"\x00" * (stride - len(line))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    return header + info + palette + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "controls", "resources", "bitmaps")
    os.makedirs(folder, exist_ok=True)
    for name, checked in (("check_box_checked.bmp", True), ("check_box_unchecked.bmp", False)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(picture(checked)))
    with open(os.path.join(folder, "check_box_bitmaps.txt"), "w", encoding="utf-8") as out:
        out.write("# The image check box's pictures, written by tools/make_check_box_bitmaps.py.\n"
                  "BINARY BITMAP 122 check_box_checked.bmp\n"
                  "BINARY BITMAP 123 check_box_unchecked.bmp\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the downgrade tool's pictures as 24-bit bitmaps: the band along the
dialog's left edge (132, navy fading to white with three steps going down),
the list's row pictures (129, two 16 x 16 cells: a page for a file row, the
page with a green arrow for a backup row),
the Close button's cross (133) and the Downgrade button's arrow (134), both
16 x 16 on the transparent grey RGB(192,192,192). Output: downgrade/resources
and "verback_bitmaps.txt".
"""

import os
import struct
import sys

GREY = (192, 192, 192)


def bmp(width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(height)):  # bottom-up
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + b"\x00" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def band(x, y):
    width, height = 82, 446
    t = y / (height - 1)
    r, g, b = int(255 * t), int(255 * t), int(128 + 127 * t)
    # Three steps down a staircase: earlier versions.
    for step in range(3):
        left, top = 14 + step * 18, 120 + step * 70
        if left <= x < left + 30 and top <= y < top + 12:
            return (255, 200, 0)
    return (r, g, b)


def cross(x, y):
    if 2 <= x <= 13 and (abs(x - y) <= 1 or abs(x - (15 - y)) <= 1) and 2 <= y <= 13:
        return (176, 0, 0)
    return GREY


def arrow(x, y):
    if 6 <= x <= 9 and 1 <= y <= 8:
        return (0, 128, 0)
    if 9 <= y <= 14 and abs(x - 7.5) <= 14 - y:
        return (0, 128, 0)
    return GREY


def rows(x, y):
    cell, x = divmod(x, 16)
    if 3 <= x <= 11 and 1 <= y <= 14:
        edge = x in (3, 11) or y in (1, 14)
        colour = (0, 0, 128) if edge else (255, 255, 255)
        if cell == 1 and 6 <= x <= 9 and 6 <= y <= 12 and (x in (7, 8) or y >= 10 and abs(x - 7.5) <= 13 - y):
            colour = (0, 128, 0)
        return colour
    return GREY


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "downgrade", "resources")
    os.makedirs(folder, exist_ok=True)
    pictures = [(129, "verback_rows.bmp", 32, 16, rows), (132, "verback_band.bmp", 82, 446, band), (133, "verback_close.bmp", 16, 16, cross),
                (134, "verback_downgrade.bmp", 16, 16, arrow)]
    lines = ["# The downgrade tool's pictures, written by tools/make_verback_bitmaps.py."]
    for number, name, width, height, pixel in pictures:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(width, height, pixel))
        lines.append("BINARY BITMAP %d %s" % (number, name))
    with open(os.path.join(folder, "verback_bitmaps.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the intraoral filter's three button pictures, 16 x 16, 24 bits:
10001 (OK: a green tick on light grey 0xC0C0C0, the transparent colour),
10002 (Cancel: a red cross on 0xC0C0C0) and 10003 (Defaults and Set
Defaults: a blue circular arrow on magenta 0xFF00FF, the transparent
colour). Output: plugins/OrvaneIOFilter/resources and "io_filter_bitmaps.txt".
"""

import math
import os
import struct
import sys

SIZE = 16
GREY = (192, 192, 192)
MAGENTA = (255, 0, 255)


def bmp(pixels):
    """pixels[y][x] = (r, g, b), top row first; a bottom-up 24-bit BMP."""
    stride = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for row in reversed(pixels):
        data = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in row)
        rows.append(data + b"\0" * (stride - len(data)))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return header + info + bits


def canvas(background):
    return [[background] * SIZE for _ in range(SIZE)]


def thick_line(pixels, x0, y0, x1, y1, colour, width=1.6):
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
            if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2 + 0.35:
                pixels[y][x] = colour


def ok_picture():
    p = canvas(GREY)
    thick_line(p, 2, 8, 6, 12, (0, 128, 0), 2.4)
    thick_line(p, 6, 12, 13, 3, (0, 128, 0), 2.4)
    return p


def cancel_picture():
    p = canvas(GREY)
    thick_line(p, 3, 3, 12, 12, (192, 0, 0), 2.4)
    thick_line(p, 12, 3, 3, 12, (192, 0, 0), 2.4)
    return p


def defaults_picture():
    p = canvas(MAGENTA)
    blue = (0, 64, 192)
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x - 7.5, y - 7.5)
            angle = math.degrees(math.atan2(y - 7.5, x - 7.5)) % 360
            if 4.0 <= r <= 6.2 and not 300 <= angle <= 350:
                p[y][x] = blue
    # The arrow head at the ring's open end, pointing down the ring.
    for x, y in [(12, 2), (13, 2), (14, 2), (12, 3), (13, 3), (14, 3), (13, 4), (14, 4), (14, 5), (12, 4)]:
        p[y][x] = blue
    return p


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "plugins", "OrvaneIOFilter", "resources")
    os.makedirs(out, exist_ok=True)
    files = [(10001, "ok.bmp", ok_picture()), (10002, "cancel.bmp", cancel_picture()),
             (10003, "defaults.bmp", defaults_picture())]
    lines = ["# The intraoral filter's button pictures, written by tools/make_io_filter_bitmaps.py."]
    for number, name, picture in files:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(picture))
        lines.append("BINARY BITMAP %d %s" % (number, name))
    with open(os.path.join(out, "io_filter_bitmaps.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

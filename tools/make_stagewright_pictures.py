#!/usr/bin/env python3
"""Writes the tooth progression designer's pictures as 24-bit bitmaps on the
transparent grey RGB(192,192,192), and its window icon as a PNG:
  136   the program background tile (32 x 32, grey with a faint weave)
  146   OK (a green tick), 147 Cancel/Close (a red cross),
  24005 Tooth Control Options (a tooth with a gear dot),
  1085  create/add (a page with a green plus), 24013 duplicate (two pages),
  1082  edit (a page with a pencil), 13015 delete (a page with a red cross),
  24016 move up, 24015 move down (blue arrows)          all 32 x 32
  129   the progression list's row picture, 24014 the shot list's (16 x 16)
  128   the icon (32 x 32 PNG: a tooth over a numbered circle)
Output: progression_designer/resources and "stagewright_pictures.txt".
"""

import os
import struct
import sys
import zlib

GREY = (192, 192, 192)
NAVY = (0, 0, 128)
WHITE = (255, 255, 255)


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


def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def tile(x, y):
    return (200, 200, 200) if (x + y) % 8 == 0 or (x - y) % 8 == 0 else GREY


def page(x, y, size=32):
    s = size / 32
    left, right, top, bottom = int(7 * s), int(24 * s), int(3 * s), int(28 * s)
    if left <= x <= right and top <= y <= bottom:
        if x in (left, right) or y in (top, bottom):
            return NAVY
        return WHITE
    return None


def tick(x, y):
    if (8 <= x <= 14 and abs(y - (x + 10)) <= 2) or (14 <= x <= 26 and abs(y - (38 - x)) <= 2):
        return (0, 150, 0)
    return GREY


def cross(x, y):
    if 6 <= x <= 25 and 6 <= y <= 25 and (abs(x - y) <= 2 or abs(x - (31 - y)) <= 2):
        return (200, 0, 0)
    return GREY


def tooth(x, y):
    crown = ((x - 16) / 11) ** 2 + ((y - 11) / 8) ** 2 <= 1
    roots = 19 <= y <= 29 and (7 <= x <= 13 or 19 <= x <= 25) and abs(x - 16) >= 3 + (29 - y) // 4
    if crown or roots:
        return WHITE if crown and ((x - 16) / 9) ** 2 + ((y - 11) / 6) ** 2 <= 1 else NAVY
    if (x - 26) ** 2 + (y - 26) ** 2 <= 16:
        return (0, 0, 255)
    return GREY


def with_page(mark):
    def pixel(x, y):
        colour = mark(x, y)
        if colour is not None:
            return colour
        colour = page(x, y)
        return colour if colour is not None else GREY
    return pixel


def plus(x, y):
    if (20 <= x <= 30 and 24 <= y <= 26) or (24 <= x <= 26 and 20 <= y <= 30):
        return (0, 150, 0)
    return None


def pencil(x, y):
    if 8 <= x <= 28 and abs(y - (36 - x)) <= 2:
        return (220, 160, 0) if x > 11 else (60, 60, 60)
    return None


def small_cross(x, y):
    if 17 <= x <= 29 and 17 <= y <= 29 and (abs(x - y) <= 1 or abs(x - (46 - y)) <= 1):
        return (200, 0, 0)
    return None


def duplicate(x, y):
    front = page(x - 4, y - 3)
    if front is not None and x - 4 >= 7 and y - 3 >= 3:
        return front
    back = page(x + 3, y + 2)
    return back if back is not None else GREY


def arrow(up):
    def pixel(x, y):
        yy = y if up else 31 - y
        if 12 <= x <= 19 and 14 <= yy <= 28:
            return (0, 0, 255)
        if 3 <= yy <= 14 and abs(x - 15.5) <= yy - 2:
            return (0, 0, 255)
        return GREY
    return pixel


def row(x, y):
    colour = page(x, y, 16)
    return colour if colour is not None else GREY


def shot_row(x, y):
    if (x - 8) ** 2 + (y - 8) ** 2 <= 36:
        return WHITE if (x - 8) ** 2 + (y - 8) ** 2 <= 16 else NAVY
    return GREY


def icon(x, y):
    r, g, b = tooth(x, y)
    return (r, g, b, 0 if (r, g, b) == GREY else 255)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "progression_designer", "resources")
    os.makedirs(folder, exist_ok=True)
    pictures = [
        (136, "stagewright_background.bmp", 32, 32, tile),
        (146, "stagewright_ok.bmp", 32, 32, tick),
        (147, "stagewright_cancel.bmp", 32, 32, cross),
        (24005, "stagewright_tooth_options.bmp", 32, 32, tooth),
        (1085, "stagewright_create.bmp", 32, 32, with_page(plus)),
        (24013, "stagewright_duplicate.bmp", 32, 32, duplicate),
        (1082, "stagewright_edit.bmp", 32, 32, with_page(pencil)),
        (13015, "stagewright_delete.bmp", 32, 32, with_page(small_cross)),
        (24016, "stagewright_up.bmp", 32, 32, arrow(True)),
        (24015, "stagewright_down.bmp", 32, 32, arrow(False)),
        (129, "stagewright_rows.bmp", 16, 16, row),
        (24014, "stagewright_shot_rows.bmp", 16, 16, shot_row),
    ]
    lines = ["# The tooth progression designer's pictures, written by tools/make_stagewright_pictures.py;",
             "# its dialogs take the first icon as the window icon."]
    for number, name, width, height, pixel in pictures:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(width, height, pixel))
        lines.append("BINARY BITMAP %d %s" % (number, name))
    with open(os.path.join(folder, "stagewright_icon.png"), "wb") as out:
        out.write(png(32, 32, icon))
    lines.append("BINARY ICON 128 stagewright_icon.png")
    with open(os.path.join(folder, "stagewright_pictures.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

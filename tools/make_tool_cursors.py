#!/usr/bin/env python3
"""Draws the image library's tool cursors as 32 x 32 PNG files.

Each cursor is black strokes with a one-pixel white rim on a transparent
ground, so it stays visible over dark and light radiographs. The hot spot
travels in the PNG itself, as the text entries "HotSpotX" and "HotSpotY",
which the UI layer's LoadCursor reads. Writes the files and the resource
description "tool_cursors.txt" into the given folder (default:
imaging_ui/resources/cursors beside this script's repository).

Run again after changing a drawing and commit the output.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32


class Canvas:
    def __init__(self):
        self.ink = [[False] * SIZE for _ in range(SIZE)]

    def dot(self, x, y):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.ink[y][x] = True

    def line(self, x0, y0, x1, y1, dash=0):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            if dash and (i // dash) % 2:
                continue
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))

    def rect(self, x0, y0, x1, y1, dash=0):
        self.line(x0, y0, x1, y0, dash)
        self.line(x1, y0, x1, y1, dash)
        self.line(x1, y1, x0, y1, dash)
        self.line(x0, y1, x0, y0, dash)

    def fill(self, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            self.line(x0, y, x1, y)

    def ellipse(self, cx, cy, rx, ry, filled=False):
        for i in range(360):
            a = math.radians(i)
            x, y = round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a))
            if filled:
                self.line(round(cx), y, x, y)
            else:
                self.dot(x, y)

    def polygon(self, points):
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            self.line(x0, y0, x1, y1)

    def rgba(self):
        rows = []
        for y in range(SIZE):
            row = bytearray()
            for x in range(SIZE):
                if self.ink[y][x]:
                    row += b"\x00\x00\x00\xff"
                elif any(self.ink[y + dy][x + dx]
                         for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                         if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE):
                    row += b"\xff\xff\xff\xff"
                else:
                    row += b"\x00\x00\x00\x00"
            rows.append(bytes(row))
        return rows


def png(rows, hot_x, hot_y):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"tEXt", b"HotSpotX\x00" + str(hot_x).encode()) +
            chunk(b"tEXt", b"HotSpotY\x00" + str(hot_y).encode()) +
            chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def crosshair(c, x=7, y=7, arm=7):
    # Open in the middle so the pixel under the hot spot stays visible.
    c.line(x - arm, y, x - 2, y)
    c.line(x + 2, y, x + arm, y)
    c.line(x, y - arm, x, y - 2)
    c.line(x, y + 2, x, y + arm)


def spot(c):
    crosshair(c)
    c.ellipse(23, 23, 7, 7)


def tool(glyph):
    """A small crosshair at (7, 7) with the tool's sign at the lower right."""
    def draw(c):
        crosshair(c)
        glyph(c)
    return draw, (7, 7)


def spot_tool(inner):
    def draw(c):
        spot(c)
        inner(c)
    return draw, (7, 7)


def draw_cross(c):
    crosshair(c, 15, 15, 15)


def draw_arrow(c):
    c.polygon([(0, 0), (0, 21), (5, 16), (9, 25), (12, 24), (8, 15), (15, 15)])


def draw_move(c):
    c.line(15, 2, 15, 28)
    c.line(2, 15, 28, 15)
    for (x, y, dx, dy) in ((15, 2, 1, 1), (15, 28, 1, -1), (2, 15, 1, 1), (28, 15, -1, 1)):
        if x == 15:
            c.line(x, y, x - 3, y + 3 * dy)
            c.line(x, y, x + 3, y + 3 * dy)
        else:
            c.line(x, y, x + 3 * dx, y - 3)
            c.line(x, y, x + 3 * dx, y + 3)


def draw_magnify(c):
    c.ellipse(10, 10, 8, 8)
    c.line(16, 16, 28, 28)
    c.line(17, 16, 29, 28)
    c.line(16, 17, 28, 29)


def draw_pencil(c):
    c.line(0, 31, 4, 23)
    c.line(0, 31, 8, 27)
    c.line(4, 23, 24, 3)
    c.line(8, 27, 28, 7)
    c.line(24, 3, 28, 7)
    c.line(20, 7, 24, 11)


def draw_dripper(c):
    c.line(1, 30, 6, 25)
    c.line(6, 25, 18, 13)
    c.line(3, 30, 20, 15)
    c.line(16, 11, 22, 17)
    c.ellipse(24, 7, 4, 4, filled=True)


def draw_angle(c):
    crosshair(c)
    c.line(16, 30, 30, 30)
    c.line(16, 30, 28, 16)
    c.ellipse(16, 30, 6, 6)


CURSORS = {
    "IDC_OIP_CROSS_CURSOR": (draw_cross, (15, 15)),
    "IDC_OIP_DRIPPER_CURSOR": (draw_dripper, (1, 30)),
    "IDC_OIP_MOVE_CURSOR": (draw_move, (15, 15)),
    "IDC_OIP_MAGNIFY_CURSOR": (draw_magnify, (10, 10)),
    "IDC_OIP_ELLIPSE_CURSOR": tool(lambda c: c.ellipse(23, 23, 7, 5)),
    "IDC_OIP_RECTANGLE_CURSOR": tool(lambda c: c.rect(16, 18, 30, 28)),
    "IDC_OIP_ARROW_CURSOR": (draw_arrow, (0, 0)),
    "IDC_OIP_TEXT_CURSOR": tool(lambda c: (c.line(16, 17, 30, 17), c.line(23, 17, 23, 30), c.line(20, 30, 26, 30))),
    "IDC_OIP_PENCIL_CURSOR": (draw_pencil, (0, 31)),
    "IDC_OIP_GRAPHIC_CURSOR": tool(lambda c: (c.polygon([(23, 16), (30, 29), (16, 29)]), c.fill(22, 24, 24, 26))),
    "IDC_OIP_MEASURE_CURSOR": tool(lambda c: (c.rect(15, 22, 30, 27),
                                              [c.line(x, 22, x, 24) for x in range(17, 30, 3)])),
    "IDC_OIP_CALIBRATE_CURSOR": tool(lambda c: (c.line(16, 24, 30, 24), c.line(16, 20, 16, 28), c.line(30, 20, 30, 28),
                                                c.line(16, 24, 19, 21), c.line(16, 24, 19, 27),
                                                c.line(30, 24, 27, 21), c.line(30, 24, 27, 27))),
    "IDC_OIP_TIMEDATE_CURSOR": tool(lambda c: (c.ellipse(23, 23, 7, 7), c.line(23, 23, 23, 18), c.line(23, 23, 27, 23))),
    "IDC_OIP_LINE_CURSOR": tool(lambda c: c.line(16, 30, 30, 16)),
    "IDC_OIP_CALLOUT_CURSOR": tool(lambda c: (c.rect(16, 15, 30, 25), c.line(19, 25, 17, 30), c.line(17, 30, 23, 25))),
    "IDC_OIP_RELDENS_CURSOR": tool(lambda c: (c.fill(15, 20, 21, 28), c.rect(24, 20, 30, 28), c.dot(26, 22),
                                              c.dot(28, 24), c.dot(26, 26))),
    "IDC_OIP_SELEXTRACT_CURSOR": tool(lambda c: c.rect(15, 16, 30, 30, dash=2)),
    "IDC_OIP_AUTOEXTRACT_CURSOR": tool(lambda c: (c.rect(15, 16, 30, 30, dash=2), c.fill(21, 21, 24, 25))),
    "IDC_OIP_PREDEFINEDTEXT_CURSOR": tool(lambda c: (c.rect(15, 15, 30, 30), c.line(18, 19, 27, 19),
                                                     c.line(18, 23, 27, 23), c.line(18, 27, 24, 27))),
    "IDC_OIP_INVERTSPOT_CURSOR": spot_tool(lambda c: c.ellipse(23, 23, 7, 7, filled=False) or
                                           [c.line(23, y, 23 + round(math.sqrt(max(0, 49 - (y - 23) ** 2))), y)
                                            for y in range(16, 31)]),
    "IDC_OIP_MAGNIFYSPOT_CURSOR": spot_tool(lambda c: (c.line(19, 23, 27, 23), c.line(23, 19, 23, 27))),
    "IDC_OIP_ENHANCESPOT_CURSOR": spot_tool(lambda c: c.ellipse(23, 23, 3, 3, filled=True)),
    "IDC_OIP_COLORIZESPOT_CURSOR": spot_tool(lambda c: (c.fill(20, 19, 21, 20), c.fill(25, 19, 26, 20),
                                                        c.fill(22, 25, 24, 27))),
    "IDC_OIP_RTFSPOT_CURSOR": spot_tool(lambda c: c.line(18, 28, 28, 18)),
    "IDC_OIP_ANGLE_CURSOR": (draw_angle, (7, 7)),
    "IDC_OIP_AREA_SELECT": tool(lambda c: (c.rect(12, 12, 30, 30, dash=3), c.fill(28, 28, 30, 30))),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "imaging_ui", "resources", "cursors")
    os.makedirs(folder, exist_ok=True)
    lines = ["# The tool cursors of the image library (pictures with their hot spots),",
             "# written by tools/make_tool_cursors.py. A program that shows the image",
             "# tools includes this file in its own resource description."]
    for name, (draw, (hot_x, hot_y)) in CURSORS.items():
        canvas = Canvas()
        draw(canvas)
        file_name = name[len("IDC_OIP_"):].lower() + ".png"
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(png(canvas.rgba(), hot_x, hot_y))
        lines.append(f"BINARY CURSOR {name} {file_name}")
    with open(os.path.join(folder, "tool_cursors.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the image viewer's toolbar pictures, and the label viewer's four tool
buttons (pointer, measurement, calibrate, pen), as 32 x 32, 24-bit BMP files.

The ground is light grey 0xC0C0C0, the colour the viewer's buttons treat as
transparent; the glyphs are black strokes with a few coloured parts. Writes
the files and the resource description "viewer_toolbar.txt" (named bitmap
resources IDB_OIPIMAGEVIEWERCTRL_...) into the given folder (default:
imaging_ui/resources/toolbar beside this script's repository).

Run again after changing a drawing and commit the output.
"""

import math
import os
import struct
import sys

SIZE = 32
GROUND = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (40, 90, 200)
RED = (200, 40, 40)
YELLOW = (250, 220, 60)
GREEN = (40, 150, 60)


class Canvas:
    def __init__(self):
        self.pixels = [[GROUND] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour=BLACK, width=1):
        r = (width - 1) / 2
        for dy in range(-math.ceil(r), math.ceil(r) + 1):
            for dx in range(-math.ceil(r), math.ceil(r) + 1):
                px, py = round(x + dx), round(y + dy)
                if dx * dx + dy * dy <= r * r + 0.5 and 0 <= px < SIZE and 0 <= py < SIZE:
                    self.pixels[py][px] = colour

    def line(self, x0, y0, x1, y1, colour=BLACK, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(int(steps) + 1):
            self.dot(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, colour, width)

    def polyline(self, points, colour=BLACK, width=1):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, colour, width)

    def rect(self, x0, y0, x1, y1, colour=BLACK, width=1):
        self.polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], colour, width)

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.pixels[y][x] = colour

    def disc(self, cx, cy, r, colour, keep=lambda x, y: True):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and keep(x, y):
                    self.pixels[y][x] = colour

    def circle(self, cx, cy, r, colour=BLACK, width=1):
        for i in range(720):
            a = math.radians(i / 2)
            self.dot(cx + r * math.cos(a), cy + r * math.sin(a), colour, width)

    def arrow(self, x0, y0, x1, y1, colour=BLACK, width=2, head=4):
        self.line(x0, y0, x1, y1, colour, width)
        a = math.atan2(y1 - y0, x1 - x0)
        for side in (-1, 1):
            b = a + math.pi + side * math.radians(35)
            self.line(x1, y1, x1 + head * math.cos(b), y1 + head * math.sin(b), colour, width)


def magnifier(c, cx=13, cy=13, r=8):
    c.disc(cx, cy, r - 1, WHITE)
    c.circle(cx, cy, r, BLACK, 2)
    c.line(cx + r * 0.7 + 1, cy + r * 0.7 + 1, 28, 28, BLACK, 4)


def draw_zoom_in(c):
    magnifier(c)
    c.line(9, 13, 17, 13, BLUE, 2)
    c.line(13, 9, 13, 17, BLUE, 2)


def draw_zoom_out(c):
    magnifier(c)
    c.line(9, 13, 17, 13, BLUE, 2)


def draw_zoom_to_fit(c):
    c.fill_rect(9, 9, 22, 22, WHITE)
    c.rect(9, 9, 22, 22, BLACK, 1)
    for x, y, tx, ty in ((13, 13, 4, 4), (18, 13, 27, 4), (13, 18, 4, 27), (18, 18, 27, 27)):
        c.arrow(x, y, tx, ty, BLUE, 2, 4)


def draw_free_zoom(c):
    magnifier(c, 11, 13, 7)
    c.arrow(26, 16, 26, 3, BLUE, 2, 4)
    c.arrow(26, 16, 26, 29, BLUE, 2, 4)


def brackets(c, inset, length, colour):
    """Four L-shaped corner marks, inset pixels from the picture's edges."""
    lo, hi = inset, SIZE - 1 - inset
    for x, y, dx, dy in ((lo, lo, 1, 1), (hi, lo, -1, 1), (lo, hi, 1, -1), (hi, hi, -1, -1)):
        c.line(x, y, x + length * dx, y, colour, 2)
        c.line(x, y, x, y + length * dy, colour, 2)


def draw_full_screen(c):
    c.fill_rect(10, 10, 21, 21, WHITE)
    c.rect(10, 10, 21, 21, BLACK)
    brackets(c, 3, 6, BLUE)


def draw_full_screen_exit(c):
    c.fill_rect(3, 3, 28, 28, WHITE)
    c.rect(3, 3, 28, 28, BLACK)
    c.line(10, 10, 21, 21, RED, 3)
    c.line(21, 10, 10, 21, RED, 3)


def draw_brightness_contrast(c):
    c.disc(16, 16, 11, WHITE)
    c.disc(16, 16, 11, BLACK, lambda x, y: x < 16)
    c.circle(16, 16, 11, BLACK, 2)
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        c.line(16 + 13 * math.cos(a), 16 + 13 * math.sin(a), 16 + 15 * math.cos(a), 16 + 15 * math.sin(a), YELLOW, 2)


def draw_gamma(c):
    c.fill_rect(5, 4, 27, 26, WHITE)
    c.polyline([(5, 4), (5, 27), (28, 27)], BLACK, 2)
    points = [(5 + 22 * t, 26 - 22 * math.sqrt(t)) for t in [i / 20 for i in range(21)]]
    c.polyline(points, RED, 2)


def spot(c):
    c.disc(16, 16, 12, WHITE)
    c.circle(16, 16, 12, BLACK, 2)


def draw_spot_magnifier(c):
    spot(c)
    c.disc(16, 16, 6, BLUE)
    c.line(12, 16, 20, 16, WHITE, 2)
    c.line(16, 12, 16, 20, WHITE, 2)


def draw_spot_enhance(c):
    spot(c)
    for i, x in enumerate(range(7, 26, 4)):
        shade = 40 + 50 * i
        c.disc(16, 16, 11, (shade, shade, shade), lambda px, py, x=x: x <= px < x + 4)


def draw_image_operations(c):
    c.fill_rect(3, 5, 24, 22, WHITE)
    c.rect(3, 5, 24, 22, BLACK)
    c.polyline([(4, 21), (10, 12), (15, 18), (19, 14), (23, 21)], GREEN, 2)
    c.disc(19, 9, 2, YELLOW)
    for i in range(5):
        c.line(20 + i, 24 + i, 30 - i, 24 + i, BLACK)


def draw_pan(c):
    for tx, ty in ((16, 2), (16, 29), (2, 16), (29, 16)):
        c.arrow(16, 16, tx, ty, BLUE, 2, 5)
    c.disc(16, 16, 3, BLACK)


def draw_pointer(c):
    # The label viewer's pointer: an arrow cursor.
    outline = [(8, 4), (8, 26), (13, 21), (17, 29), (20, 28), (16, 20), (23, 20), (8, 4)]
    for y in range(4, 27):
        for x in range(8, 24):
            inside = False
            for (x0, y0), (x1, y1) in zip(outline, outline[1:]):
                if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    inside = not inside
            if inside:
                c.dot(x, y, WHITE)
    c.polyline(outline, BLACK)


def ruler(c, y, colour):
    c.fill_rect(3, y, 28, y + 7, colour)
    c.rect(3, y, 28, y + 7, BLACK)
    for i, x in enumerate(range(5, 28, 3)):
        c.line(x, y, x, y + (4 if i % 2 == 0 else 2), BLACK)


def draw_measurement(c):
    ruler(c, 20, YELLOW)
    c.arrow(16, 12, 4, 12, RED, 2, 4)
    c.arrow(16, 12, 27, 12, RED, 2, 4)


def draw_calibrate(c):
    ruler(c, 20, YELLOW)
    c.line(4, 6, 4, 16, BLUE, 2)
    c.line(27, 6, 27, 16, BLUE, 2)
    c.arrow(15, 11, 6, 11, BLUE, 2, 3)
    c.arrow(16, 11, 25, 11, BLUE, 2, 3)


def draw_pen(c):
    c.line(8, 24, 24, 8, BLUE, 5)
    c.line(24, 8, 27, 5, RED, 5)
    c.polyline([(5, 27), (8, 24)], BLACK, 2)
    c.polyline([(3, 29), (10, 29), (14, 27)], GREEN, 1)


PICTURES = [
    ("IDB_OIPIMAGEVIEWERCTRL_FREEZOOM", "free_zoom.bmp", draw_free_zoom),
    ("IDB_OIPIMAGEVIEWERCTRL_ZOOMOUT", "zoom_out.bmp", draw_zoom_out),
    ("IDB_OIPIMAGEVIEWERCTRL_ZOOMTOFIT", "zoom_to_fit.bmp", draw_zoom_to_fit),
    ("IDB_OIPIMAGEVIEWERCTRL_ZOOMIN", "zoom_in.bmp", draw_zoom_in),
    ("IDB_OIPIMAGEVIEWERCTRL_FULLSCREEN", "full_screen.bmp", draw_full_screen),
    ("IDB_OIPIMAGEVIEWERCTRL_FULLSCREENEXIT", "full_screen_exit.bmp", draw_full_screen_exit),
    ("IDB_OIPIMAGEVIEWERCTRL_BC", "brightness_contrast.bmp", draw_brightness_contrast),
    ("IDB_OIPIMAGEVIEWERCTRL_GAMMA", "gamma.bmp", draw_gamma),
    ("IDB_OIPIMAGEVIEWERCTRL_SPOTMAG", "spot_magnifier.bmp", draw_spot_magnifier),
    ("IDB_OIPIMAGEVIEWERCTRL_SPOTENHANCE", "spot_enhance.bmp", draw_spot_enhance),
    ("IDB_OIPIMAGEVIEWERCTRL_IMAGEOP", "image_operations.bmp", draw_image_operations),
    ("IDB_OIPIMAGEVIEWERCTRL_PAN", "pan.bmp", draw_pan),
    ("IDB_OIPIMAGEVIEWERCTRL_POINTER", "pointer.bmp", draw_pointer),
    ("IDB_OIPIMAGEVIEWERCTRL_MEASUREMENT", "measurement.bmp", draw_measurement),
    ("IDB_OIPIMAGEVIEWERCTRL_CALIBRATE", "calibrate.bmp", draw_calibrate),
    ("IDB_OIPIMAGEVIEWERCTRL_PEN", "pen.bmp", draw_pen),
]


def bmp(pixels):
    stride = (SIZE * 3 + 3) // 4 * 4
    body = b""
    for row in reversed(pixels):  # bottom-up
        line = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in row)
        body += line + b"\x00" * (stride - len(line))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "imaging_ui", "resources", "toolbar")
    os.makedirs(folder, exist_ok=True)
    lines = [
        "# The image viewer's toolbar pictures (0xC0C0C0 is transparent), written by",
        "# tools/make_viewer_toolbar_bitmaps.py. A program that shows image viewers",
        "# includes this file in its own resource description.",
    ]
    for name, file_name, draw in PICTURES:
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(bmp(canvas.pixels))
        lines.append(f"BINARY BITMAP {name} {file_name}")
    with open(os.path.join(folder, "viewer_toolbar.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the pictures of the layout designer's tile dialogs as 24-bit
bitmaps on the transparent magenta RGB(255,0,255):
  699    Tooth Control Options (a tooth with a gear dot, as Stagewright's)
  19001  the text tile's help picture (a white question mark on a blue disc)
all 32 x 32.
Output: print_layout/designer/resources and "tile_dialog_pictures.txt".
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_stagewright_pictures import GREY, WHITE, bmp, tooth  # noqa: E402

MAGENTA = (255, 0, 255)
BLUE = (0, 0, 200)


def on_magenta(pixel):
    def recoloured(x, y):
        colour = pixel(x, y)
        return MAGENTA if colour == GREY else colour
    return recoloured


def question(x, y):
    if (x - 15.5) ** 2 + (y - 15.5) ** 2 > 15 ** 2:
        return MAGENTA
    # The hook: the upper part of a ring and a stem down the middle, then the dot.
    ring = 4 ** 2 <= (x - 15.5) ** 2 + (y - 11) ** 2 <= 7 ** 2
    if ring and (y <= 11 or x >= 16):
        return WHITE
    if 14 <= x <= 17 and 15 <= y <= 20:
        return WHITE
    if 14 <= x <= 17 and 23 <= y <= 26:
        return WHITE
    return BLUE


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "print_layout", "designer", "resources")
    os.makedirs(folder, exist_ok=True)
    pictures = [
        (699, "tooth_control_options.bmp", on_magenta(tooth)),
        (19001, "text_format_help.bmp", question),
    ]
    lines = ["# The pictures of the layout designer's tile dialogs, written by",
             "# tools/make_plotwright_tile_pictures.py; a program showing the dialogs includes this description."]
    for number, name, pixel in pictures:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(32, 32, pixel))
        lines.append("BINARY BITMAP %d %s" % (number, name))
    with open(os.path.join(folder, "tile_dialog_pictures.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

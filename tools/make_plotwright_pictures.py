#!/usr/bin/env python3
"""Writes the print layout designer's pictures as 24-bit bitmaps on the
transparent grey RGB(192,192,192), and its window icon as a PNG, with the
drawing of the tooth progression designer's pictures (the two designers'
buttons look alike):
  136   the program background tile (32 x 32, grey with a faint weave)
  146   OK (a green tick), 147 Cancel/Close (a red cross),
  1085  create/add (a page with a green plus), 24013 duplicate (two pages),
  1082  edit (a page with a pencil), 13015 delete (a page with a red cross)
                                                          all 32 x 32
  129   the layout list's row picture (16 x 16: a page with three tiles)
  128   the icon (32 x 32 PNG: a landscape page of two image tiles and a text tile)
Output: print_layout/designer/resources and "plotwright_pictures.txt".
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("stagewright_pictures", os.path.join(HERE, "make_stagewright_pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

GREY, NAVY, WHITE = pictures.GREY, pictures.NAVY, pictures.WHITE
BLUE = (0, 0, 255)


def layout_page(x, y, size):
    """A landscape page with two image tiles above a text line, scaled to size."""
    s = size / 32
    left, right, top, bottom = int(2 * s), int(29 * s), int(6 * s), int(25 * s)
    if not (left <= x <= right and top <= y <= bottom):
        return None
    if x in (left, right) or y in (top, bottom):
        return NAVY
    # The image tiles: two blue-framed boxes with grey insides.
    for tile_left in (int(5 * s), int(17 * s)):
        tile_right, tile_top, tile_bottom = tile_left + int(9 * s), int(9 * s), int(18 * s)
        if tile_left <= x <= tile_right and tile_top <= y <= tile_bottom:
            return BLUE if x in (tile_left, tile_right) or y in (tile_top, tile_bottom) else (160, 160, 160)
    # The text tile: a navy line under them.
    if int(5 * s) <= x <= int(26 * s) and int(21 * s) <= y <= int(21 * s) + max(0, int(s) - 1):
        return NAVY
    return WHITE


def row(x, y):
    colour = layout_page(x, y, 16)
    return colour if colour is not None else GREY


def icon(x, y):
    colour = layout_page(x, y, 32)
    return colour + (255,) if colour is not None else GREY + (0,)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "print_layout", "designer", "resources")
    os.makedirs(folder, exist_ok=True)
    made = [
        (136, "plotwright_background.bmp", 32, 32, pictures.tile),
        (146, "plotwright_ok.bmp", 32, 32, pictures.tick),
        (147, "plotwright_cancel.bmp", 32, 32, pictures.cross),
        (1085, "plotwright_create.bmp", 32, 32, pictures.with_page(pictures.plus)),
        (24013, "plotwright_duplicate.bmp", 32, 32, pictures.duplicate),
        (1082, "plotwright_edit.bmp", 32, 32, pictures.with_page(pictures.pencil)),
        (13015, "plotwright_delete.bmp", 32, 32, pictures.with_page(pictures.small_cross)),
        (129, "plotwright_rows.bmp", 16, 16, row),
    ]
    lines = ["# The print layout designer's pictures, written by tools/make_plotwright_pictures.py;",
             "# its dialogs take the first icon as the window icon. The tile dialogs' own pictures",
             "# and the control library's check boxes are included."]
    for number, name, width, height, pixel in made:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(pictures.bmp(width, height, pixel))
        lines.append("BINARY BITMAP %d %s" % (number, name))
    with open(os.path.join(folder, "plotwright_icon.png"), "wb") as out:
        out.write(pictures.png(32, 32, icon))
    lines.append("BINARY ICON 128 plotwright_icon.png")
    lines.append("INCLUDE ../../../controls/resources/bitmaps/check_box_bitmaps.txt")
    lines.append("INCLUDE tile_dialog_pictures.txt")
    with open(os.path.join(folder, "plotwright_pictures.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

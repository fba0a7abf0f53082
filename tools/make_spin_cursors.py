#!/usr/bin/env python3
"""Draws the drag cursors of the spin control's grip as 32 x 32 PNG files:
a double-headed arrow with a bar across its middle, vertical and horizontal,
hot spot in the centre. Same drawing rules as the tool cursors (black
strokes, white rim). Writes the files and "spin_cursors.txt" into the given
folder (default: controls/resources/cursors). Run again after a change and
commit the output.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tool_cursors import Canvas, png  # noqa: E402


def vertical(c):
    c.line(15, 3, 15, 27)
    c.line(16, 3, 16, 27)
    for i in range(5):  # heads
        c.line(15 - i, 3 + i, 16 + i, 3 + i)
        c.line(15 - i, 27 - i, 16 + i, 27 - i)
    c.line(10, 15, 21, 15)


def horizontal(c):
    c.line(3, 15, 27, 15)
    c.line(3, 16, 27, 16)
    for i in range(5):
        c.line(3 + i, 15 - i, 3 + i, 16 + i)
        c.line(27 - i, 15 - i, 27 - i, 16 + i)
    c.line(15, 10, 15, 21)


CURSORS = {
    "IDC_OCTRLP_SPINVERCUR": ("spin_vertical.png", vertical),
    "IDC_OCTRLP_SPINHORCUR": ("spin_horizontal.png", horizontal),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "controls", "resources", "cursors")
    os.makedirs(folder, exist_ok=True)
    lines = ["# The drag cursors of the spin control's grip, written by",
             "# tools/make_spin_cursors.py. A program that shows spin controls with a",
             "# grip includes this file in its own resource description."]
    for name, (file_name, draw) in CURSORS.items():
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(png(canvas.rgba(), 15, 15))
        lines.append(f"BINARY CURSOR {name} {file_name}")
    with open(os.path.join(folder, "spin_cursors.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

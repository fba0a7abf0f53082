#!/usr/bin/env python3
"""Writes an extended dialog template (DLGTEMPLATEEX) from a JSON description,
written from the template layout: header, menu 0, class 0, title, the font
block when the style has DS_SETFONT (0x40), padding to 4; then each control:
help id 0, extended style, style, x, y, cx, cy, id (16 bits, zero-extended),
class name, title, extra count 0, padding to 4.

usage: dialog_template_writer.py <description.json> <output>
description: {"title": str|null, "style": int, "exStyle": int,
              "x": int, "y": int, "cx": int, "cy": int,
              "font": {"pointSize", "weight", "italic", "charset", "face"}|null,
              "controls": [{"class": str|null, "title": str|null, "style", "exStyle",
                            "x", "y", "cx", "cy", "id"}]}
"""

import json
import struct
import sys


def text(value):
    return (value or "").encode("utf-16-le") + b"\0\0"


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        d = json.load(f)
    out = struct.pack("<HHIIIHhhhhHH", 1, 0xFFFF, 0, d["exStyle"], d["style"], len(d["controls"]),
                      d["x"], d["y"], d["cx"], d["cy"], 0, 0)
    out += text(d["title"])
    if d["style"] & 0x40:
        font = d["font"]
        out += struct.pack("<HHBB", font["pointSize"], font["weight"], font["italic"], font["charset"])
        out += text(font["face"])
    out = pad(out)
    for c in d["controls"]:
        item = struct.pack("<IIIhhhhI", 0, c["exStyle"], c["style"], c["x"], c["y"], c["cx"], c["cy"],
                           c["id"] & 0xFFFF)
        item += text(c["class"]) + text(c["title"]) + struct.pack("<H", 0)
        out = pad(out + item)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes copies of a TrueType face under new family names, with fontTools:

  test_fonts.py <source.ttf> <folder> <first> <count>

Font i (first <= i < first + count) is <folder>/QmFace<i>.ttf with the family
"QM Test Face <i>" (two digits), so the font picker's tests can add as many
faces as they need.
"""
import os
import sys

from fontTools.ttLib import TTFont

source, folder, first, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
for i in range(first, first + count):
    font = TTFont(source)
    family = "QM Test Face %02d" % i
    names = font["name"]
    for record in names.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (4,):
            record.string = family
        elif record.nameID in (6,):
            record.string = "QMTestFace%02d" % i
    font.save(os.path.join(folder, "QmFace%02d.ttf" % i))

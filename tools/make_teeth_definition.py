#!/usr/bin/env python3
"""Writes the teeth definition file shipped in the program's Bin folder
(controls/data/OSP_TeethDefinition.TDF): the human adult and deciduous
sections, each tooth one outline drawn from a few measurements.

The upper right quadrant is drawn (roots up, crown down towards the occlusal
plane); the upper left quadrant mirrors it left to right, the lower arch
mirrors the upper one top to bottom.

    tools/make_teeth_definition.py > controls/data/OSP_TeethDefinition.TDF
"""
import math
import sys


def outline(crown_width, crown_height, root_length, roots, cusps):
    """One closed outline in y-down coordinates: root tips at y=0, the
    occlusal edge at the bottom. Widths and lengths are in tenths of a
    millimetre, roughly as the teeth measure."""
    cervical = crown_width * 0.78
    top = 0.0
    neck = root_length
    bulge = neck + crown_height * 0.45
    bottom = neck + crown_height
    points = []
    # Left side of the crown, from the occlusal edge up to the neck.
    points.append((-crown_width / 2 * 0.92, bottom - crown_height * 0.12))
    points.append((-crown_width / 2, bulge))
    points.append((-cervical / 2, neck))
    # Roots: each a tapered finger between the two neck corners.
    span = cervical / roots
    for r in range(roots):
        left = -cervical / 2 + r * span
        right = left + span
        middle = (left + right) / 2
        tip_half = span * 0.18
        if r > 0:
            points.append((left, neck - root_length * 0.35))
        points.append((left + span * 0.12, top + root_length * 0.25))
        points.append((middle - tip_half, top))
        points.append((middle + tip_half, top))
        points.append((right - span * 0.12, top + root_length * 0.25))
    points.append((cervical / 2, neck))
    points.append((crown_width / 2, bulge))
    points.append((crown_width / 2 * 0.92, bottom - crown_height * 0.12))
    # The occlusal edge, right to left, with its cusps.
    steps = max(2, cusps * 4)
    for i in range(1, steps):
        x = crown_width / 2 * 0.92 - i * (crown_width * 0.92) / steps
        dip = crown_height * 0.08 * abs(math.sin(math.pi * cusps * i / steps)) if cusps > 1 else 0
        points.append((x, bottom - dip))
    return points


# Upper right quadrant from the back to the midline:
# crown width, crown height, root length, roots, cusps.
ADULT = [
    (85, 65, 110, 2, 3),   # third molar
    (90, 70, 120, 3, 3),   # second molar
    (100, 75, 125, 3, 3),  # first molar
    (68, 80, 140, 1, 2),   # second premolar
    (70, 82, 140, 2, 2),   # first premolar
    (76, 100, 170, 1, 1),  # canine
    (65, 90, 130, 1, 1),   # lateral incisor
    (85, 105, 130, 1, 1),  # central incisor
]
DECIDUOUS = [
    (88, 55, 80, 3, 3),    # second molar
    (72, 52, 75, 3, 2),    # first molar
    (70, 70, 110, 1, 1),   # canine
    (52, 56, 90, 1, 1),    # lateral incisor
    (65, 60, 95, 1, 1),    # central incisor
]


def section(out, dentition, teeth, labels):
    out.write("HUMAN %s VERSION 2 REAL NOFLIP\n" % dentition)
    per_quadrant = len(teeth)
    for position, label in enumerate(labels):
        quadrant, j = divmod(position, per_quadrant)
        if quadrant == 0:
            points = outline(*teeth[j])
            out.write("%s SPECIFIED 1 %d\n" % (label, len(points)))
            for x, y in points:
                out.write("  %.2f %.2f\n" % (x, y))
        elif quadrant == 1:
            # Mirrors the tooth of quadrant 1 that stands as far from the midline.
            out.write("%s REFLECTLR %s\n" % (label, labels[per_quadrant - 1 - j]))
        elif quadrant == 2:
            # Lower left below upper left: position 2q + j mirrors 2q - 1 - j.
            out.write("%s REFLECTTB %s\n" % (label, labels[2 * per_quadrant - 1 - j]))
        else:
            out.write("%s REFLECTTB %s\n" % (label, labels[per_quadrant - 1 - j]))


def main():
    out = sys.stdout
    section(out, "ADULT", ADULT, [str(n) for n in range(1, 33)])
    section(out, "DECIDUOUS", DECIDUOUS, [chr(ord("A") + n) for n in range(20)])


if __name__ == "__main__":
    main()

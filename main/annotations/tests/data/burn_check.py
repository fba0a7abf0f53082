#!/usr/bin/env python3
"""Checks a watermark burn with numpy against the unburnt pixels.

  burn_check.py BEFORE AFTER DELTA LEFT TOP RIGHT BOTTOM MIN_CHANGED

BEFORE and AFTER are raw dumps: u32 width, u32 height, u32 bytes per pixel,
then the rows top first. Every byte outside the box (right and bottom
exclusive) must be unchanged; inside, every pixel is either unchanged or
has each of its bytes at clip(before + DELTA); at least MIN_CHANGED pixels
changed. Prints the number of changed pixels.
"""
import sys

import numpy as np


def load(path):
    raw = np.fromfile(path, dtype=np.uint8)
    w, h, bpp = np.frombuffer(raw[:12].tobytes(), dtype="<u4")
    return raw[12:].reshape(h, w, bpp).astype(np.int32)


before = load(sys.argv[1])
after = load(sys.argv[2])
delta = int(sys.argv[3])
left, top, right, bottom, minimum = (int(v) for v in sys.argv[4:9])
assert before.shape == after.shape, "shapes differ"
changed = np.any(before != after, axis=2)
outside = np.ones(changed.shape, dtype=bool)
outside[max(top, 0):bottom, max(left, 0):right] = False
assert not np.any(changed & outside), "pixels outside the label changed"
expected = np.clip(before + delta, 0, 255)
assert np.all(after[changed] == expected[changed]), "a changed pixel is not clip(before + delta)"
count = int(changed.sum())
assert count >= minimum, "only %d pixels changed" % count
print(count)

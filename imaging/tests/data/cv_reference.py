#!/usr/bin/env python3
"""Reference results from OpenCV for the image operation tests.

usage: cv_reference.py OP INPUT OUTPUT [ARGS...]
  filter2d INPUT OUTPUT w1,w2,...   3x3 weights (already scaled), BORDER_REPLICATE
  median INPUT OUTPUT k            cv2.medianBlur with aperture k
  area INPUT OUTPUT width height   cv2.resize with INTER_AREA
INPUT and OUTPUT are binary PGM/PPM files (top row first).
"""
import sys

import cv2
import numpy as np


def main():
    op, source, target = sys.argv[1:4]
    image = cv2.imread(source, cv2.IMREAD_UNCHANGED)
    if image is None:
        raise SystemExit('cannot read ' + source)
    if op == 'filter2d':
        weights = np.array([float(v) for v in sys.argv[4].split(',')], dtype=np.float64).reshape(3, 3)
        result = cv2.filter2D(image, -1, weights, borderType=cv2.BORDER_REPLICATE)
    elif op == 'median':
        result = cv2.medianBlur(image, int(sys.argv[4]))
    elif op == 'area':
        result = cv2.resize(image, (int(sys.argv[4]), int(sys.argv[5])), interpolation=cv2.INTER_AREA)
    else:
        raise SystemExit('unknown op ' + op)
    if not cv2.imwrite(target, result):
        raise SystemExit('cannot write ' + target)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""OpenCV references on 16-bit samples (raw little-endian files).

usage: cv_reference16.py OP WIDTH HEIGHT INPUT OUTPUT [ARGS...]
  median k          cv2.medianBlur (k 3 or 5)
  filter2d w1,...   3x3 weights (already scaled), BORDER_REPLICATE, float result
"""
import sys

import cv2
import numpy as np


def main():
    op, width, height, source, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
    image = np.fromfile(source, dtype='<u2').reshape(height, width)
    if op == 'median':
        result = cv2.medianBlur(image, int(sys.argv[6]))
    elif op == 'filter2d':
        weights = np.array([float(v) for v in sys.argv[6].split(',')]).reshape(3, 3)
        result = cv2.filter2D(image.astype(np.float64), -1, weights, borderType=cv2.BORDER_REPLICATE)
        result = np.clip(np.floor(result + 0.5), 0, 4095).astype('<u2')
    else:
        raise SystemExit('unknown op ' + op)
    result.astype('<u2').tofile(target)


if __name__ == '__main__':
    main()

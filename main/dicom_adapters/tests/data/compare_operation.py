#!/usr/bin/env python3
"""Compares the pixels of an operated DICOM file with numpy's form of the same
operation on the original file's pixels: rot90 (quarter turns clockwise),
rot180, rot270, flipv, fliph, invert (255 - x). Prints the shapes and the
largest difference."""
import sys

import numpy
import pydicom
from pydicom.pixel_data_handlers.util import convert_color_space


def frames(path):
    d = pydicom.dcmread(path)
    a = d.pixel_array
    if str(d.PhotometricInterpretation).startswith("YBR"):
        a = convert_color_space(a, str(d.PhotometricInterpretation), "RGB")
    if int(getattr(d, "NumberOfFrames", 1) or 1) == 1:
        a = a[numpy.newaxis]
    return a.astype(numpy.int64)


original, result, operation = frames(sys.argv[1]), frames(sys.argv[2]), sys.argv[3]
expected = {
    "rot90": lambda a: numpy.rot90(a, -1, axes=(1, 2)),
    "rot180": lambda a: numpy.rot90(a, 2, axes=(1, 2)),
    "rot270": lambda a: numpy.rot90(a, 1, axes=(1, 2)),
    "flipv": lambda a: a[:, ::-1],
    "fliph": lambda a: a[:, :, ::-1],
    "invert": lambda a: 255 - a,
    "none": lambda a: a,
}[operation](original)
if expected.shape != result.shape:
    print("shape", expected.shape, result.shape)
else:
    print("shape ok", int(numpy.abs(expected - result).max()))

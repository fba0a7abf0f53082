#!/usr/bin/env python3
"""Reads the pixel data of a DICOM file with pydicom (decoded files only) and
writes its samples as raw little-endian bytes, frame after frame, rows top
down, colour as R, G, B. Prints rows, columns, frames, samples per pixel,
bits allocated and the photometric interpretation."""
import sys

import numpy
import pydicom
from pydicom.pixel_data_handlers.util import convert_color_space

d = pydicom.dcmread(sys.argv[1])
a = d.pixel_array
photometric = str(d.PhotometricInterpretation)
if photometric.startswith("YBR"):
    a = convert_color_space(a, photometric, "RGB")
frames = int(getattr(d, "NumberOfFrames", 1) or 1)
dtype = numpy.uint8 if d.BitsAllocated <= 8 else numpy.dtype("<u2")
open(sys.argv[2], "wb").write(numpy.ascontiguousarray(a).astype(dtype).tobytes())
print(d.Rows, d.Columns, frames, d.SamplesPerPixel, d.BitsAllocated, photometric)

#!/usr/bin/env python3
"""Writes COUNT delivered intra-oral images for the capture benchmark.

  bench_capture_images.py FOLDER COUNT
Each is 3000 x 2400, 12 bits stored in 16, uncompressed (explicit little
endian), without patient, study and series data, as a sensor delivers it:
a smooth exposure with tooth-like bright bands and seeded noise.
"""
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

folder, count = sys.argv[1], int(sys.argv[2])
rows, columns = 2400, 3000
y, x = np.mgrid[0:rows, 0:columns]
base = 600 + 1800 * np.exp(-(((x - columns / 2) / (columns / 2.5)) ** 2 + ((y - rows / 2) / (rows / 2.2)) ** 2))
bands = 900 * (np.sin(x / 180.0) > 0.6) * (np.abs(y - rows / 2) < rows / 3)
for index in range(1, count + 1):
    rng = np.random.default_rng(index)
    pixels = np.clip(base + bands + rng.normal(0, 40, (rows, columns)), 0, 4095).astype(np.uint16)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"
    meta.MediaStorageSOPInstanceUID = f"1.2.826.0.1.3680043.10.90.{index}"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "IO"
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows, ds.Columns = rows, columns
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 12, 11
    ds.PixelRepresentation = 0
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(f"{folder}/image{index:02d}.dcm", write_like_original=False)

#!/usr/bin/env python3
"""Writes a small Secondary Capture image with pydicom.

  make_image.py OUT rgb|grey [WIDTH HEIGHT [ROW_SPACING COLUMN_SPACING]]
"""
import sys

import numpy as np
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out, kind = sys.argv[1], sys.argv[2]
width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (320, 240)
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(out, {}, file_meta=meta, preamble=b"\0" * 128)
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.PatientName = "Label^Test"
ds.PatientID = "LBL1"
ds.Modality = "OT"
ds.Rows, ds.Columns = height, width
if len(sys.argv) > 6:
    ds.PixelSpacing = [sys.argv[5], sys.argv[6]]
ds.BitsAllocated = ds.BitsStored = 8
ds.HighBit = 7
ds.PixelRepresentation = 0
y, x = np.mgrid[0:height, 0:width]
grey = ((x * 3 + y * 5) % 256).astype(np.uint8)
if kind == "rgb":
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.PixelData = np.stack([grey, 255 - grey, grey // 2], axis=-1).tobytes()
else:
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.PixelData = grey.tobytes()
ds.save_as(out, write_like_original=False)

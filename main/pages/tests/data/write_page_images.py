#!/usr/bin/env python3
"""Writes the single-image program test's images with pydicom: one patient,
one study, each image an ORIGINAL PRIMARY secondary capture whose pixels are
a mid-grey field inside a white frame two pixels wide, so a screenshot shows
where the viewer put the image.

  write_page_images.py OUT rgb|grey WIDTH HEIGHT SPACING_MM SOP_UID

SPACING_MM is written as Pixel Spacing for rows and columns (0.1 is 254 dots
per inch, 0.0846666666666667 is 300)."""
import sys

import numpy as np
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

out, kind, width, height, spacing, sop = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], \
    sys.argv[6]
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
meta.MediaStorageSOPInstanceUID = sop
meta.TransferSyntaxUID = ExplicitVRLittleEndian
meta.ImplementationClassUID = "1.2.826.0.1.3680043.9.7777.9"
ds = FileDataset(out, {}, file_meta=meta, preamble=b"\0" * 128)
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = sop
ds.StudyInstanceUID = "1.2.826.0.1.3680043.9.7777.157.1"
ds.SeriesInstanceUID = "1.2.826.0.1.3680043.9.7777.157.2"
ds.PatientName = "Page^Single"
ds.PatientID = "PAGE157"
ds.PatientSex = "F"
ds.PatientBirthDate = "19800202"
ds.StudyDate = ds.ContentDate = "20260101"
ds.StudyTime = ds.ContentTime = "090000"
ds.StudyID = "1"
ds.SeriesNumber = 1
ds.InstanceNumber = 1
ds.Modality = "OT"
ds.ImageType = ["ORIGINAL", "PRIMARY"]
ds.Rows, ds.Columns = height, width
ds.PixelSpacing = [spacing, spacing]
ds.BitsAllocated = ds.BitsStored = 8
ds.HighBit = 7
ds.PixelRepresentation = 0
grey = np.full((height, width), 96, dtype=np.uint8)
grey[:2, :] = grey[-2:, :] = grey[:, :2] = grey[:, -2:] = 255
if kind == "rgb":
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.PixelData = np.stack([grey, grey, grey], axis=-1).tobytes()
else:
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.PixelData = grey.tobytes()
ds.save_as(out, write_like_original=False)

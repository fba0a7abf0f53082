#!/usr/bin/env python3
"""Writes the seeds of fuzz_dicom_adapter_images into the folder given: small
image files whose Rows, Columns, bits or frame counts disagree with their
pixel data, odd spacings, anatomic sequences with tooth-position codes and
empty items, and encapsulated pixel data that is no JPEG."""
import sys
import warnings

import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, JPEGBaseline8Bit

pydicom.config.settings.writing_validation_mode = pydicom.config.IGNORE
warnings.filterwarnings("ignore")  # the disagreeing values are the point


def base(syntax=ExplicitVRLittleEndian):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.60"
    meta.TransferSyntaxUID = syntax
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "IO"
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.PixelRepresentation = 0
    ds.Rows = ds.Columns = 4
    ds.BitsAllocated = ds.BitsStored = 8
    ds.HighBit = 7
    return ds


def code(value, meaning=""):
    d = Dataset()
    d.CodeValue = value
    d.CodingSchemeDesignator = "SNM3"
    d.CodeMeaning = meaning
    return d


folder = sys.argv[1]
seeds = {}
ds = base()
ds.Rows = ds.Columns = 64
ds.PixelData = bytes(range(16))
seeds["rows_disagree"] = ds
ds = base()
ds.NumberOfFrames = 5
ds.PixelData = bytes(range(16))
seeds["frames_disagree"] = ds
ds = base()
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 20, 3
ds.PixelData = bytes(range(31)) + b"\0"
seeds["bits_disagree"] = ds
ds = base()
ds.PixelData = bytes(16)
ds.add_new(0x00280030, "DS", ["1e-320", "-3"])
ds.add_new(0x00181164, "DS", ["nan", "0"])
ds.WindowCenter, ds.WindowWidth = "99999999999", "-1"
seeds["odd_spacing"] = ds
ds = base()
ds.PixelData = bytes(16)
ds.ImageLaterality = "B"
ds.AnatomicRegionSequence = Sequence([code("T-D1213")])
ds.AnatomicRegionModifierSequence = Sequence([code("T-51005"), Dataset(), code("G-A114")])
ds.PrimaryAnatomicStructureSequence = Sequence([Dataset(), code("", "Mandibular left centeral incisor tooth")])
ds.PatientOrientation = ["H", "R", "P"]
ds.ImageType = ["ORIGINAL", "PRIMARY"] + ["X" * 40] * 12
seeds["teeth"] = ds
ds = base(JPEGBaseline8Bit)
ds.PixelData = encapsulate([b"\xff\xd8\xff\xc0\x00\x11garbage", b"\xff\xd8"])
ds["PixelData"].VR = "OB"
ds.NumberOfFrames = 2
seeds["jpeg_broken"] = ds
for name, ds in seeds.items():
    ds.save_as(f"{folder}/{name}.dcm", write_like_original=False)

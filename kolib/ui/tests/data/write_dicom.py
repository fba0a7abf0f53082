#!/usr/bin/env python3
"""Writes a small Part 10 file (secondary capture, no pixels) with pydicom.

usage: write_dicom.py <output> <SOP instance UID>
"""

import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
meta.MediaStorageSOPInstanceUID = sys.argv[2]
meta.TransferSyntaxUID = ExplicitVRLittleEndian
dataset = Dataset()
dataset.file_meta = meta
dataset.is_little_endian = True
dataset.is_implicit_VR = False
dataset.SOPClassUID = meta.MediaStorageSOPClassUID
dataset.SOPInstanceUID = sys.argv[2]
dataset.PatientName = "Doe^Jane"
pydicom.dcmwrite(sys.argv[1], dataset, write_like_original=False)

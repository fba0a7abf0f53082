#!/usr/bin/env python3
"""DICOMDIR fixtures and checks.

make FOLDER    conforming, long, dotted, lower-case and duplicate-UID
               instances, a non-DICOM file and a subfolder with an instance
list FOLDER    the instances pydicom's FileSet finds in FOLDER/DICOMDIR, one
               "<SOP instance UID> <file ID>" a line, sorted, each file checked
               to carry that UID
"""
import os
import sys

import numpy
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.fileset import FileSet
from pydicom.uid import ExplicitVRLittleEndian

ROOT = "1.2.826.0.1.3680043.2.1143.80"


def instance(number, series=1):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = "%s.%d.%d" % (ROOT, series, number)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = ROOT
    ds.SeriesInstanceUID = "%s.%d" % (ROOT, series)
    ds.StudyDate, ds.StudyTime, ds.StudyID, ds.AccessionNumber = "20240102", "101010", "1", "A1"
    ds.StudyDescription = "Media"
    ds.Modality, ds.SeriesNumber, ds.InstanceNumber = "OT", series, number
    ds.ConversionType = "WSD"
    ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = "Media^Fixture", "MEDIA-1", "", ""
    ds.Rows, ds.Columns, ds.SamplesPerPixel = 4, 4, 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelData = (numpy.arange(16, dtype=numpy.uint8) + number).tobytes()
    return ds


def make(folder):
    names = {"IMG00001": 1, "LONGNAME001": 2, "IMAGE.DCM": 3, "img2": 4, "ZDUP": 1}
    for name, number in names.items():
        instance(number).save_as(os.path.join(folder, name), write_like_original=False)
    with open(os.path.join(folder, "NOTES.TXT"), "w") as notes:
        notes.write("not DICOM\n")
    os.makedirs(os.path.join(folder, "SUB"), exist_ok=True)
    instance(9, 2).save_as(os.path.join(folder, "SUB", "IMG9"), write_like_original=False)


def listing(folder):
    fs = FileSet(os.path.join(folder, "DICOMDIR"))
    lines = []
    for entry in fs:
        ds = entry.load()
        if ds.SOPInstanceUID != entry.SOPInstanceUID:
            print("file %s carries %s" % (entry.ReferencedFileID, ds.SOPInstanceUID))
        file_id = entry.ReferencedFileID
        lines.append("%s %s" % (entry.SOPInstanceUID, "\\".join(file_id) if isinstance(file_id, list) else file_id))
    for line in sorted(lines):
        print(line)


if sys.argv[1] == "make":
    make(sys.argv[2])
else:
    listing(sys.argv[2])

#!/usr/bin/env python3
"""Writes the study layout program test's images with pydicom: one patient and
one study holding a full-mouth series of 18 intraoral images (seven maxillary
periapicals, four bitewings, seven mandibular periapicals, Universal tooth
numbers in the Primary Anatomic Structure as this program codes them) and,
in a second, older series, one intraoral photograph (XC). Every image is a
plain field of its own grey inside a white frame, so a screenshot tells which
image a viewer shows.

  write_mount_images.py FOLDER

prints one line a file: "<file> <SOP Instance UID> <modality> <grey> <teeth>"."""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

ROOT = "1.2.826.0.1.3680043.9.7777.156"
STUDY = ROOT + ".1"
# (portrait, Universal teeth): maxillary right to left, bitewings, mandibular left to right.
FILMS = [(True, [1, 2, 3]), (True, [4, 5]), (True, [6]), (True, [7, 8, 9, 10]), (True, [11]), (True, [12, 13]),
         (True, [14, 15, 16]),
         (False, [2, 3, 30, 31]), (False, [4, 5, 28, 29]), (False, [12, 13, 20, 21]), (False, [14, 15, 18, 19]),
         (True, [30, 31, 32]), (True, [28, 29]), (True, [27]), (True, [23, 24, 25, 26]), (True, [22]),
         (True, [20, 21]), (True, [17, 18, 19])]


def tooth(number):
    item = Dataset()
    item.CodeValue = "T-5%04d" % (4210 + 10 * (number - 1))
    item.CodingSchemeDesignator = "SRT"
    item.CodeMeaning = "Tooth %d" % number
    return item


def write(path, sop, series, modality, portrait, teeth, grey, date, number):
    width, height = (240, 320) if portrait else (320, 240)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3" if modality == "IO" else \
        "1.2.840.10008.5.1.4.1.1.77.1.1.1"
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = ROOT + ".9"
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = sop
    ds.StudyInstanceUID = STUDY
    ds.SeriesInstanceUID = series
    ds.PatientName = "Mount^Study"
    ds.PatientID = "PAGE156"
    ds.PatientSex = "M"
    ds.PatientBirthDate = "19750505"
    ds.StudyDate = "20260102"
    ds.StudyTime = "100000"
    ds.SeriesDate = ds.ContentDate = date
    ds.SeriesTime = ds.ContentTime = "100000"
    ds.StudyID = "1"
    ds.SeriesNumber = 1 if modality == "IO" else 2
    ds.InstanceNumber = number
    ds.Modality = modality
    ds.SeriesDescription = "Full mouth series" if modality == "IO" else "Photograph"
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    if teeth:
        region = Dataset()
        region.CodeValue = "T-D3550"
        region.CodingSchemeDesignator = "SRT"
        region.CodeMeaning = "Maxilla and mandible"
        ds.AnatomicRegionSequence = Sequence([region])
        ds.PrimaryAnatomicStructureSequence = Sequence([tooth(n) for n in teeth])
    ds.Rows, ds.Columns = height, width
    ds.PixelSpacing = ["0.1", "0.1"]
    ds.BitsAllocated = ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    pixels = np.full((height, width), grey, dtype=np.uint8)
    pixels[:2, :] = pixels[-2:, :] = pixels[:, :2] = pixels[:, -2:] = 255
    ds.PixelData = pixels.tobytes()
    ds.save_as(path, write_like_original=False)


def main():
    folder = sys.argv[1]
    for i, (portrait, teeth) in enumerate(FILMS):
        sop = "%s.3.%d" % (ROOT, i + 1)
        grey = 40 + 8 * i
        path = os.path.join(folder, "film%02d.dcm" % (i + 1))
        write(path, sop, ROOT + ".2", "IO", portrait, teeth, grey, "20260102", i + 1)
        print(path, sop, "IO", grey, ",".join(map(str, teeth)))
    sop = ROOT + ".4.1"
    path = os.path.join(folder, "photo.dcm")
    write(path, sop, ROOT + ".5", "XC", False, [], 200, "20250101", 1)
    print(path, sop, "XC", 200, "-")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample patient's images that the shipped tree carries in its
"Samples" folder, with pydicom: four intra-oral images (8-bit grey, 320 x 240,
0.1 mm pixels) of one study of one made-up patient, so that a new
workstation, which has no capture device yet, has images to import, view,
zoom and measure.

  make_sample_images.py <folder>"""
import math
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

ROWS, COLUMNS = 240, 320
ROOT = "1.2.826.0.1.3680043.9.7.76."
STUDY = ROOT + "1"
SERIES = ROOT + "2"


def picture(number):
    """A tooth-like bright shape on a darker gradient, a different tilt for each image."""
    tilt = (number - 2.5) * 0.15
    data = bytearray()
    for y in range(ROWS):
        for x in range(COLUMNS):
            value = 40 + (x + y) // 8
            # The crown: an ellipse; the root: a narrowing band below it.
            cx = COLUMNS / 2 + (y - ROWS / 2) * tilt
            dx, dy = (x - cx) / 70.0, (y - 80) / 55.0
            if dx * dx + dy * dy < 1.0:
                value = 200 + int(20 * math.cos(dx * 3))
            elif 80 <= y < 220 and abs(x - cx) < 40 * (1 - (y - 80) / 180.0):
                value = 170
            data.append(min(value, 255))
    return bytes(data)


def save(folder, number):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"  # Digital Intra-oral X-Ray, for presentation
    meta.MediaStorageSOPInstanceUID = ROOT + "3." + str(number)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d = Dataset()
    d.file_meta = meta
    d.SOPClassUID = meta.MediaStorageSOPClassUID
    d.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    d.PatientName = "SAMPLE^PATIENT"
    d.PatientID = "QM-SAMPLE-1"
    d.PatientBirthDate = "19800101"
    d.PatientSex = "F"
    d.StudyInstanceUID = STUDY
    d.SeriesInstanceUID = SERIES
    d.StudyID = "1"
    d.AccessionNumber = ""
    d.ReferringPhysicianName = ""
    d.StudyDate = d.SeriesDate = d.ContentDate = d.AcquisitionDate = "20240102"
    d.StudyTime = d.SeriesTime = d.ContentTime = d.AcquisitionTime = "093000"
    d.StudyDescription = "Sample study"
    d.SeriesNumber = 1
    d.InstanceNumber = number
    d.Modality = "IO"
    d.Manufacturer = "QuillmossKRM sample"
    d.ImageType = ["ORIGINAL", "PRIMARY"]
    d.PresentationIntentType = "FOR PRESENTATION"
    d.PixelSpacing = ["0.1", "0.1"]
    d.Rows = ROWS
    d.Columns = COLUMNS
    d.SamplesPerPixel = 1
    d.PhotometricInterpretation = "MONOCHROME2"
    d.BitsAllocated = 8
    d.BitsStored = 8
    d.HighBit = 7
    d.PixelRepresentation = 0
    d.PixelData = picture(number)
    # Written beside and renamed, so a build stopped half-way leaves no torn image.
    target = os.path.join(folder, "SampleImage%d.DCM" % number)
    d.save_as(target + ".tmp", write_like_original=False)
    os.replace(target + ".tmp", target)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number in range(1, 5):
        save(folder, number)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the print job's source image with pydicom: an 8-bit grey ramp of
64 x 48 with patient and study data and a pixel spacing of 0.5 mm, or a
24-bit colour image: python3 print_image.py grey|colour <output file>."""
import sys

import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

WIDTH, HEIGHT = 64, 48


def main():
    kind, path = sys.argv[1], sys.argv[2]
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    meta.MediaStorageSOPInstanceUID = '1.2.826.0.1.3680043.10.999.1.1'
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, Dataset(), file_meta=meta, preamble=b'\0' * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.PatientName = 'Doe^Jane'
    ds.PatientID = 'PID-7'
    ds.PatientBirthDate = '19800214'
    ds.PatientSex = 'F'
    ds.StudyDate = '20240102'
    ds.AccessionNumber = 'ACC9'
    ds.StudyInstanceUID = '1.2.826.0.1.3680043.10.999.1'
    ds.SeriesInstanceUID = '1.2.826.0.1.3680043.10.999.1.2'
    ds.StudyID = ''
    ds.SeriesNumber = '3'
    ds.ReferringPhysicianName = 'Who^Doctor'
    ds.Modality = 'OT'
    ds.Rows = HEIGHT
    ds.Columns = WIDTH
    ds.PixelSpacing = ['0.5', '0.5']
    if kind == 'grey':
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = 'MONOCHROME2'
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        ds.PixelData = bytes((x * 4 + y) & 0xFF for y in range(HEIGHT) for x in range(WIDTH))
    else:
        ds.SamplesPerPixel = 3
        ds.PhotometricInterpretation = 'RGB'
        ds.PlanarConfiguration = 0
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        ds.PixelData = bytes(v for y in range(HEIGHT) for x in range(WIDTH) for v in (x * 4, y * 5, 128))
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


if __name__ == '__main__':
    main()

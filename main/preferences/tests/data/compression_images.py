#!/usr/bin/python3
"""Small images in the transfer syntaxes the compression tests start from,
written with pydicom (the JPEG baseline one by DCMTK's img2dcm from a JPEG
ImageMagick made).

  compression_images.py FOLDER
      FOLDER/ct.dcm              16-bit CT, explicit VR little endian
      FOLDER/ct_rle.dcm          the same, RLE lossless (pydicom's encoder)
      FOLDER/gray_rle.dcm        8-bit intra-oral, RLE lossless
      FOLDER/color_baseline.dcm  8-bit RGB, JPEG baseline
"""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, RLELossless, generate_uid


def image(modality, bits, rows=32, columns=48):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.2' if modality == 'CT' else '1.2.840.10008.5.1.4.1.1.1.3'
    ds.SOPInstanceUID = generate_uid()
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = modality
    ds.PatientName = 'Moss^Test'
    ds.PatientID = 'C-1'
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.BitsAllocated = bits
    ds.BitsStored = 12 if bits == 16 else 8
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    ramp = (numpy.arange(rows * columns).reshape(rows, columns) * 7) % (1 << ds.BitsStored)
    ds.PixelData = ramp.astype(numpy.uint16 if bits == 16 else numpy.uint8).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


def rle(ds):
    ds.compress(RLELossless)
    return ds


def main(folder):
    image('CT', 16).save_as(os.path.join(folder, 'ct.dcm'), write_like_original=False)
    rle(image('CT', 16)).save_as(os.path.join(folder, 'ct_rle.dcm'), write_like_original=False)
    rle(image('IO', 8)).save_as(os.path.join(folder, 'gray_rle.dcm'), write_like_original=False)
    jpeg = os.path.join(folder, 'color.jpg')
    subprocess.run(['convert', '-size', '48x32', 'gradient:red-blue', jpeg], check=True)
    subprocess.run(['img2dcm', '-q', jpeg, os.path.join(folder, 'color_baseline.dcm')], check=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))

#!/usr/bin/env python3
"""Writes one image for the editing and data correction tests with pydicom.

  write_correction_image.py OUT [Keyword=value ...] [-- OUT [Keyword=value ...] ...]

A 16-bit monochrome CR of 6 x 4 pixels whose pixel n holds 100 * n, so that
rotations and flips can be told apart. Each Keyword=value sets that
attribute (values split at a backslash); Keyword= with nothing removes it.
Several images, each after a "--", are written by one start (a case that
needs a dozen images would otherwise spend most of its time starting Python).
"""
import sys

import numpy as np
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

CR = '1.2.840.10008.5.1.4.1.1.1'


def write(out, arguments):
    opts = dict(arg.split('=', 1) for arg in arguments)
    sop = opts.pop('SOPInstanceUID', pydicom.uid.generate_uid())
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CR
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = '1.2.826.0.1.3680043.9.7777.9'
    ds = FileDataset(out, {}, file_meta=meta, preamble=b'\0' * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = CR
    ds.SOPInstanceUID = sop
    ds.StudyInstanceUID = '1.2.826.0.1.3680043.9.7777.40'
    ds.SeriesInstanceUID = '1.2.826.0.1.3680043.9.7777.40.1'
    ds.PatientName = 'Smith^John'
    ds.PatientID = 'P-100'
    ds.PatientSex = 'M'
    ds.PatientBirthDate = '19700101'
    ds.StudyDate = '20240102'
    ds.StudyTime = '101500'
    ds.SeriesDate = '20240102'
    ds.SeriesTime = '101500'
    ds.AcquisitionDate = '20240102'
    ds.AccessionNumber = 'ACC1'
    ds.ReferringPhysicianName = 'Who^Doctor'
    ds.StudyID = '1'
    ds.StudyDescription = 'Bitewings'
    ds.SeriesDescription = 'Left'
    ds.Modality = 'CR'
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.AcquisitionNumber = 1
    ds.ImageType = ['ORIGINAL', 'PRIMARY']
    ds.ContentDate = '20240102'
    ds.ContentTime = '101500'
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.Rows = 4
    ds.Columns = 6
    ds.BitsAllocated = 16
    ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.PixelData = (np.arange(24, dtype=np.uint16) * 100).reshape(4, 6).tobytes()
    for key, value in opts.items():
        if value == '':
            if key in ds:
                delattr(ds, key)
            continue
        values = value.split('\\')
        setattr(ds, key, values if len(values) > 1 else value)
    ds.save_as(out, write_like_original=False)


def main():
    image = []
    for argument in sys.argv[1:] + ['--']:
        if argument != '--':
            image.append(argument)
        elif image:
            write(image[0], image[1:])
            image = []


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes the study of the retrieval tests with pydicom: one 12-bit CR, one
DX and a series of single-frame CT slices, each a DICOM file in OUT.

  write_retrieve_study.py OUT STUDY_UID [CT_SLICES] [EXTRA_IMAGES] [EXTRA_SIZE]

Series UIDs are STUDY.1 (CR), STUDY.2 (DX), STUDY.3 (CT) and STUDY.4 (the
extra secondary captures); image UIDs add ".<instance number>". Prints
"wrote N".
"""
import os
import sys

import struct
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

CLASSES = {'CR': '1.2.840.10008.5.1.4.1.1.1', 'DX': '1.2.840.10008.5.1.4.1.1.1.1',
           'CT': '1.2.840.10008.5.1.4.1.1.2', 'OT': '1.2.840.10008.5.1.4.1.1.7'}


def image(out, study, series, number, modality, size, bits, extra=None):
    ds = Dataset()
    ds.SOPClassUID = CLASSES[modality]
    ds.SOPInstanceUID = '%s.%d.%d' % (study, series, number)
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = '%s.%d' % (study, series)
    ds.Modality = modality
    ds.PatientName = 'Retrieve^Rita'
    ds.PatientID = 'QM-RET-1'
    ds.StudyDate = '20260105'
    ds.StudyTime = '101500'
    ds.SeriesNumber = series
    ds.InstanceNumber = number
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.Rows = size
    ds.Columns = size
    ds.BitsAllocated = 16
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    ds.PixelData = struct.pack('<%dH' % (size * size),
                               *(((i * (number + series)) % (1 << bits)) for i in range(size * size)))
    for key, value in (extra or {}).items():
        setattr(ds, key, value)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    name = os.path.join(out, '%s-%d-%03d.dcm' % (modality, series, number))
    ds.save_as(name, write_like_original=False)


def main():
    out, study = sys.argv[1], sys.argv[2]
    slices = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    extras = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    extra_size = int(sys.argv[5]) if len(sys.argv) > 5 else 64
    os.makedirs(out, exist_ok=True)
    image(out, study, 1, 1, 'CR', 32, 12)
    image(out, study, 2, 1, 'DX', 24, 14)
    for n in range(1, slices + 1):
        image(out, study, 3, n, 'CT', 16, 12,
              {'ImagePositionPatient': [0, 0, 2.5 * n], 'ImageOrientationPatient': [1, 0, 0, 0, 1, 0],
               'SliceThickness': 2.5, 'SliceLocation': 2.5 * n, 'PixelSpacing': [0.5, 0.5]})
    for n in range(1, extras + 1):
        image(out, study, 4, n, 'OT', extra_size, 12)
    print('wrote %d' % (2 + slices + extras), flush=True)


if __name__ == '__main__':
    main()

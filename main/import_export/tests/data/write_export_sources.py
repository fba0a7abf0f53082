#!/usr/bin/env python3
"""Writes the export and import tests' source images with pydicom.

  write_export_sources.py KIND OUT [key=value ...]

KIND is cr12 (a 12-bit monochrome CR, 640 x 480 unless width/height say
otherwise; `bits` gives another Bits Stored up to 16 and `modality` another
modality, as a 14-bit DX or a 16-bit MR), colour (an 8-bit RGB secondary capture) or ct (a multi-frame CT
of `frames` frames, 64 x 48). Keys: name, id, sex, birth, sop, study,
series, width, height, frames, imagetype, refsop, bits, modality.
"""
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

CLASSES = {
    'cr12': '1.2.840.10008.5.1.4.1.1.1',
    'colour': '1.2.840.10008.5.1.4.1.1.7',
    'ct': '1.2.840.10008.5.1.4.1.1.2',
}


def main():
    kind, out = sys.argv[1], sys.argv[2]
    opts = dict(arg.split('=', 1) for arg in sys.argv[3:])
    sop = opts.get('sop', pydicom.uid.generate_uid())
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CLASSES[kind]
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = '1.2.826.0.1.3680043.9.7777.9'
    ds = FileDataset(out, {}, file_meta=meta, preamble=b'\0' * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = CLASSES[kind]
    ds.SOPInstanceUID = sop
    ds.StudyInstanceUID = opts.get('study', '1.2.826.0.1.3680043.9.7777.20')
    ds.SeriesInstanceUID = opts.get('series', '1.2.826.0.1.3680043.9.7777.21.' + kind.replace('cr12', '1')
                                    .replace('colour', '2').replace('ct', '3'))
    ds.PatientName = opts.get('name', 'Doe^John')
    ds.PatientID = opts.get('id', '123456')
    ds.PatientSex = opts.get('sex', 'M')
    ds.PatientBirthDate = opts.get('birth', '19700101')
    ds.StudyDate = '20240102'
    ds.StudyTime = '101500'
    ds.AccessionNumber = ''
    ds.ReferringPhysicianName = ''
    ds.StudyID = '1'
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.PatientOrientation = ''
    ds.ContentDate = '20240102'
    ds.ContentTime = '101500'
    ds.ImageType = opts.get('imagetype', 'ORIGINAL\\PRIMARY').split('\\')
    if 'refsop' in opts:
        item = Dataset()
        item.ReferencedSOPClassUID = CLASSES['cr12']
        item.ReferencedSOPInstanceUID = opts['refsop']
        ds.SourceImageSequence = Sequence([item])
    width = int(opts.get('width', 640 if kind != 'ct' else 64))
    height = int(opts.get('height', 480 if kind != 'ct' else 48))
    y, x = np.mgrid[0:height, 0:width]
    if kind == 'cr12':
        bits = int(opts.get('bits', '12'))
        ds.Modality = opts.get('modality', 'CR')
        ds.BodyPartExamined = 'CHEST'
        ds.ViewPosition = 'PA'
        pixels = (((x * 7 + y * 13) * (1 << (bits - 12) if bits > 12 else 1)) % (1 << bits)).astype(np.uint16)
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = 'MONOCHROME2'
        ds.BitsAllocated = 16
        ds.BitsStored = bits
        ds.HighBit = bits - 1
        ds.PixelRepresentation = 0
    elif kind == 'colour':
        ds.Modality = 'OT'
        ds.ConversionType = 'WSD'
        pixels = np.stack([(x * 255 // max(1, width - 1)), (y * 255 // max(1, height - 1)),
                           ((x + y) % 256)], axis=-1).astype(np.uint8)
        ds.SamplesPerPixel = 3
        ds.PhotometricInterpretation = 'RGB'
        ds.PlanarConfiguration = 0
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
    else:
        frames = int(opts.get('frames', '3'))
        ds.Modality = 'CT'
        ds.NumberOfFrames = frames
        ds.KVP = '120'
        ds.SliceThickness = '2.0'
        ds.ImagePositionPatient = [0, 0, 0]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = [0.5, 0.5]
        ds.RescaleIntercept = '-1024'
        ds.RescaleSlope = '1'
        ds.FrameOfReferenceUID = '1.2.826.0.1.3680043.9.7777.22'
        ds.PositionReferenceIndicator = ''
        ds.AcquisitionNumber = 1
        pixels = np.stack([((x * 11 + y * 5 + f * 300) % 4096) for f in range(frames)]).astype(np.uint16)
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = 'MONOCHROME2'
        ds.BitsAllocated = 16
        ds.BitsStored = 12
        ds.HighBit = 11
        ds.PixelRepresentation = 0
    ds.Rows = height
    ds.Columns = width
    ds.PixelData = pixels.tobytes()
    ds.save_as(out, write_like_original=False)


if __name__ == '__main__':
    main()

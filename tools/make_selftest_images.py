#!/usr/bin/env python3
"""Writes the three images the shared-library self-test reads (8-bit grey,
16-bit grey and 8-bit colour, 128 x 96, Explicit VR Little Endian) into the
folder given, with pydicom.

  make_selftest_images.py <folder>"""
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

ROWS, COLUMNS = 96, 128


def save(folder, name, bits, samples, photometric, data):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.9.7.75." + str(bits) + str(samples)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d = Dataset()
    d.file_meta = meta
    d.SOPClassUID = meta.MediaStorageSOPClassUID
    d.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    d.Modality = "OT"
    d.Rows = ROWS
    d.Columns = COLUMNS
    d.SamplesPerPixel = samples
    d.PhotometricInterpretation = photometric
    if samples == 3:
        d.PlanarConfiguration = 0
    d.BitsAllocated = bits
    d.BitsStored = bits
    d.HighBit = bits - 1
    d.PixelRepresentation = 0
    d.PixelData = data
    # Written beside and renamed, so a build stopped half-way leaves no torn image.
    target = os.path.join(folder, name)
    d.save_as(target + ".tmp", write_like_original=False)
    os.replace(target + ".tmp", target)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    save(folder, "DICOMSDKTestImageGray8Bit.DCM", 8, 1, "MONOCHROME2",
         bytes((x + y) % 256 for y in range(ROWS) for x in range(COLUMNS)))
    save(folder, "DICOMSDKTestImageGray16Bit.DCM", 16, 1, "MONOCHROME2",
         b"".join(((x * 300 + y * 7) % 65536).to_bytes(2, "little") for y in range(ROWS) for x in range(COLUMNS)))
    save(folder, "DICOMSDKTestImageColor.DCM", 8, 3, "RGB",
         bytes(v for y in range(ROWS) for x in range(COLUMNS) for v in (x * 2, y * 2, 90)))


if __name__ == "__main__":
    main()

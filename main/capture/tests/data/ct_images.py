#!/usr/bin/python3
"""CT images as a CT scanner's capture plug-in leaves them, written and read
with pydicom: a small 16-bit CT slice whose embedded files (C000,0008) are
named by the plug-ins' identifiers.

  ct_images.py write FILE SOPUID [EMBEDDED-NAME ...]
  ct_images.py read FILE
      prints "ImageComments=...", "SOPInstanceUID=..." and "Pixels=<sha256>"
"""
import hashlib
import sys

import pydicom
from pydicom.dataelem import DataElement
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

CT_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.2"


def embedded_item(name, content):
    header = (name.encode() + b"\0" + b"\0" * 352)[:352]
    item = Dataset()
    item.add(DataElement(0xC0000009, "OB", content))
    item.add(DataElement(0xC000000A, "OB", header))
    return item


def write(path, uid, names):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CT_IMAGE_STORAGE
    meta.MediaStorageSOPInstanceUID = uid
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = CT_IMAGE_STORAGE
    ds.SOPInstanceUID = uid
    ds.StudyInstanceUID = uid + ".1"
    ds.SeriesInstanceUID = uid + ".2"
    ds.Modality = "CT"
    ds.PatientName = "Doe^Jane"
    ds.PatientID = "CT-0042"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.Rows = 8
    ds.Columns = 8
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.RescaleIntercept = "-1024"
    ds.RescaleSlope = "1"
    ds.PixelData = bytes((i * 37) % 256 for i in range(8 * 8 * 2))
    if names:
        ds.add(DataElement(0xC0000008, "SQ",
                           Sequence([embedded_item(n, b"volume data of " + n.encode()) for n in names])))
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def read(path):
    ds = pydicom.dcmread(path)
    print("ImageComments=" + str(ds.get("ImageComments", "")))
    print("SOPInstanceUID=" + ds.SOPInstanceUID)
    print("Pixels=" + hashlib.sha256(ds.PixelData).hexdigest())


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        read(sys.argv[2])

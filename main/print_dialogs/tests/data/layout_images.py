#!/usr/bin/env python3
"""Writes the images the layout dialogs' tests place, with pydicom:

  layout_images.py <folder> <json>

The JSON is a list of {"file", "patient", "modality", "series", "instance",
"width", "height", "value" (the grey level of every pixel), "labels" (a file
holding a (C000,0007) label blob, optional), "bands" (grey levels of equal
upright bands from left to right instead of the one value, optional),
"bodyPart" (Body Part Examined, optional), "spacing" (Pixel Spacing in
millimetres, both ways, optional), "study" (Study Description, optional)};
each becomes an 8-bit MONOCHROME2 secondary capture image.
"""
import json
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

folder = sys.argv[1]
for spec in json.loads(sys.argv[2]):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d = Dataset()
    d.file_meta = meta
    d.SOPClassUID = meta.MediaStorageSOPClassUID
    d.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    d.PatientName = spec["patient"]
    d.PatientID = "LAYOUT-1"
    d.Modality = spec["modality"]
    d.StudyInstanceUID = "1.2.826.0.1.3680043.9.7433.5.1"
    d.SeriesInstanceUID = "1.2.826.0.1.3680043.9.7433.5.1.%d" % spec["series"]
    d.SeriesNumber = spec["series"]
    d.InstanceNumber = spec["instance"]
    d.StudyDate = "20240131"
    d.ContentDate = "20240131"
    d.ContentTime = "101500"
    d.ImageType = ["ORIGINAL", "PRIMARY"]
    d.Rows = spec["height"]
    d.Columns = spec["width"]
    d.SamplesPerPixel = 1
    d.PhotometricInterpretation = "MONOCHROME2"
    d.BitsAllocated = 8
    d.BitsStored = 8
    d.HighBit = 7
    d.PixelRepresentation = 0
    if spec.get("bands"):
        bands = spec["bands"]
        row = bytes(bands[x * len(bands) // spec["width"]] for x in range(spec["width"]))
        d.PixelData = row * spec["height"]
    else:
        d.PixelData = bytes([spec["value"]]) * (spec["width"] * spec["height"])
    if spec.get("bodyPart"):
        d.BodyPartExamined = spec["bodyPart"]
    if spec.get("study"):
        d.StudyDescription = spec["study"]
    if spec.get("spacing"):
        d.PixelSpacing = [spec["spacing"], spec["spacing"]]
    if spec.get("labels"):
        with open(spec["labels"], "rb") as f:
            d.add_new(0xC0000007, "OB", f.read())
    d.is_little_endian = True
    d.is_implicit_VR = False
    pydicom.dcmwrite("%s/%s" % (folder, spec["file"]), d, write_like_original=False)

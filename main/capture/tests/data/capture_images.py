#!/usr/bin/python3
"""DICOM images as a capture device delivers them, written and read with
pydicom: no patient, study or series attributes.

  capture_images.py write FOLDER KIND:DESCRIPTION:SOPUID ...
      KIND gray (8-bit intra-oral, MONOCHROME2), retaken (gray, its Image Type
      marking a retake), sensor (gray as a calibrated sensor delivers it: pixel
      spacing and the anatomic region with its modifier), endo (gray, ghosted,
      of one tooth), stale (gray as a writer left it for another instance:
      Media Storage SOP Instance UID 2.25.1), bare (gray without Media Storage
      SOP Instance UID) or color (8-bit RGB);
      files FOLDER/image1.dcm, image2.dcm ...
  capture_images.py read FILE
      prints "keyword=value" lines of the attributes the tests look at
"""
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian


def write(folder, specs):
    for number, spec in enumerate(specs, 1):
        kind, description, uid = spec.split(":")
        retaken = kind == "retaken"
        sensor = kind == "sensor"
        endo = kind == "endo"
        meta_uid = {"stale": "2.25.1", "bare": None}.get(kind, uid)
        if retaken or sensor or endo or kind in ("stale", "bare"):
            kind = "gray"
        meta = FileMetaDataset()
        sop_class = "1.2.840.10008.5.1.4.1.1.1.3" if kind == "gray" else "1.2.840.10008.5.1.4.1.1.77.1.1"
        meta.MediaStorageSOPClassUID = sop_class
        if meta_uid:
            meta.MediaStorageSOPInstanceUID = meta_uid
        meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds = Dataset()
        ds.file_meta = meta
        ds.SOPClassUID = sop_class
        ds.SOPInstanceUID = uid
        ds.Modality = "IO" if kind == "gray" else "XC"
        ds.Manufacturer = "Test Sensors"
        if retaken:
            ds.ImageType = ["ORIGINAL", "PRIMARY", "", "RETAKEN"]
        if endo:
            ds.ImageType = ["ORIGINAL", "PRIMARY", "", "GHOSTED"]
            tooth = Dataset()
            tooth.CodeValue = "T-54210"
            tooth.CodingSchemeDesignator = "SNM3"
            tooth.CodeMeaning = "Maxillary right third molar tooth"
            ds.PrimaryAnatomicStructureSequence = [tooth]
        if description:
            ds.StudyDescription = description
        if sensor:
            ds.ImagerPixelSpacing = [0.02, 0.02]
            ds.PixelSpacing = [0.02, 0.02]
            modifier = Dataset()
            modifier.CodeValue = "T-D1217"
            modifier.CodingSchemeDesignator = "SNM3"
            modifier.CodeMeaning = "Maxilla and mandible"
            region = Dataset()
            region.CodeValue = "T-D1217"
            region.CodingSchemeDesignator = "SNM3"
            region.CodeMeaning = "Maxilla and mandible"
            region.AnatomicRegionModifierSequence = [modifier]
            ds.AnatomicRegionSequence = [region]
        ds.Rows = 48
        ds.Columns = 64
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        if kind == "gray":
            ds.SamplesPerPixel = 1
            ds.PhotometricInterpretation = "MONOCHROME2"
            ds.PixelData = bytes((x * 4 + y) % 256 for y in range(48) for x in range(64))
        else:
            ds.SamplesPerPixel = 3
            ds.PlanarConfiguration = 0
            ds.PhotometricInterpretation = "RGB"
            ds.PixelData = bytes(v for y in range(48) for x in range(64) for v in (x * 4, y * 5, 128))
        ds.is_little_endian = True
        ds.is_implicit_VR = False
        ds.preamble = b"\0" * 128
        # As written, also when the meta group lacks an element.
        ds.save_as(f"{folder}/image{number}.dcm", write_like_original=meta_uid != uid)


def read(path):
    ds = pydicom.dcmread(path)
    for keyword in ("PatientID", "PatientName", "StudyInstanceUID", "SeriesInstanceUID", "OperatorsName",
                    "InstitutionName", "StudyDescription", "SOPInstanceUID", "Modality", "ImageComments", "InstanceNumber"):
        print(f"{keyword}={ds.get(keyword, '')}")
    print(f"TransferSyntaxUID={ds.file_meta.TransferSyntaxUID}")
    image_type = ds.get("ImageType", "")
    print("ImageType=" + ("\\".join(image_type) if not isinstance(image_type, str) else image_type))


if sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3:])
else:
    read(sys.argv[2])

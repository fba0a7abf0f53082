#!/usr/bin/env python3
"""Writes the image datasets of the printing tests with pydicom:

  printing_datasets.py <folder>

jane.dcm    Jane Doe's intraoral image, every attribute the printed texts use
jane2.dcm   a second image of hers without acquisition date or time
john.dcm    John Roe's panoramic image
"""
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

folder = sys.argv[1]


def image(name, patient_id, modality, sop):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"
    meta.MediaStorageSOPInstanceUID = sop
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d = Dataset()
    d.file_meta = meta
    d.SOPClassUID = meta.MediaStorageSOPClassUID
    d.SOPInstanceUID = sop
    d.PatientName = name
    d.PatientID = patient_id
    d.PatientSex = "F"
    d.PatientBirthDate = "19610402"
    d.Modality = modality
    d.StudyInstanceUID = "1.2.826.0.1.3680043.9.7433.1.1"
    d.StudyID = "ST-42"
    d.SeriesInstanceUID = "1.2.826.0.1.3680043.9.7433.1.2"
    d.InstanceNumber = 7
    d.ImageType = ["ORIGINAL", "PRIMARY"]
    d.ImageComments = "left side"
    d.BodyPartExamined = "JAW"
    d.StudyDescription = "Bitewings"
    d.ReferringPhysicianName = "Who^Doctor"
    d.AcquisitionDate = "20240305"
    d.AcquisitionTime = "143015"
    d.StudyDate = "20240301"
    d.StudyTime = "091500"
    return d


jane = image("Doe^Jane", "123456789", "IO", "1.2.826.0.1.3680043.9.7433.1.3")
jane.save_as(folder + "/jane.dcm", write_like_original=False)
jane2 = image("Doe^Jane", "123456789", "IO", "1.2.826.0.1.3680043.9.7433.1.4")
del jane2.AcquisitionDate
del jane2.AcquisitionTime
jane2.save_as(folder + "/jane2.dcm", write_like_original=False)
john = image("Roe^John", "987654321", "PX", "1.2.826.0.1.3680043.9.7433.1.5")
john.PatientSex = "M"
john.save_as(folder + "/john.dcm", write_like_original=False)

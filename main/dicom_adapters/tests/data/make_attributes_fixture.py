#!/usr/bin/env python3
"""Writes a fixture with every source attribute of the image attributes
record (over-long texts, UTF-8 names, twelve Image Type values, species,
breed, teeth) and, from pydicom's values, the 24,992 bytes the record must
hold, built with struct at the offsets of the record's layout:
make_attributes_fixture.py fixture.dcm expected.bin"""
import datetime
import struct
import sys
import warnings

import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

pydicom.config.settings.writing_validation_mode = pydicom.config.IGNORE
warnings.filterwarnings("ignore")  # the over-long and lower-case values are meant


def code(value, scheme, meaning):
    d = Dataset()
    d.CodeValue = value
    d.CodingSchemeDesignator = scheme
    d.CodeMeaning = meaning
    return d


meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"
meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.104.1"
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.SpecificCharacterSet = "ISO_IR 192"
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.PatientName = "Müller^Zoë^" + "é" * 40
ds.PatientID = "P" * 200
ds.OtherPatientIDs = ["OTHER-1", "OTHER-2"]
ds.PatientBirthDate = "19700215"
ds.PatientBirthTime = "063000"
ds.PatientSex = "F"
ds.PatientSpeciesCodeSequence = Sequence([code("L-80700", "SRT", "Canine species")])
ds.PatientBreedCodeSequence = Sequence([code("132475005", "SCT", "Beagle, Standard dog breed")])
ds.BranchOfService = "Navy"
ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1143.104.2"
ds.StudyDate, ds.StudyTime = "20260317", "101530"
ds.AccessionNumber = "ACC-9"
ds.ReferringPhysicianName = ["Ref^One", "Ref^Two"]
ds.PerformingPhysicianName = "Perf^Ormer"
ds.StudyDescription = "Bitewings"
ds.add_new(0x00324000, "LT", "c" * 12000)
ds.StudyID = "S-1"
ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1143.104.3"
ds.Modality = "IO"
ds.ImageType = ["original", "primary", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12"]
ds.SeriesDate, ds.SeriesTime = "20260318", "000001"
ds.AcquisitionDate, ds.AcquisitionTime = "20260319", "235959"
ds.ContentDate, ds.ContentTime = "20260320", "120000"
ds.InstanceCreationDate, ds.InstanceCreationTime = "20260321", "010203"
ds.SeriesDescription = "Left"
ds.ImageComments = "i" * 11000
ds.OperatorsName = "Op^Erator"
ds.SeriesNumber, ds.AcquisitionNumber, ds.InstanceNumber = "12", "3", "-7"
ds.Manufacturer = "Quillmoss"
ds.ManufacturerModelName = "Sensor"
ds.DeviceSerialNumber = "SN-1"
ds.SoftwareVersions = ["16.0", "b"]
ds.StationName = "STATION"
ds.DateOfLastCalibration, ds.TimeOfLastCalibration = "20250101", "080000"
ds.InstitutionName = "Clinic"
ds.InstitutionAddress = "a" * 1100
ds.InstitutionalDepartmentName = "Dental"
ds.Exposure = "120"
ds.ExposureTime = "5"
ds.KVP = "70.5"
ds.XRayTubeCurrent = "8"
ds.AnatomicRegionSequence = Sequence([code("t-d1213", "SNM3", "Jaw region")])
ds.PrimaryAnatomicStructureSequence = Sequence(
    [code("T-54210", "SNM3", "x"), code("T-54650", "SNM3", "y")])
ds.PatientOrientation = ["AR", "F"]
ds.Laterality = "r"
ds.BodyPartExamined = "chest"
ds.ViewPosition = "LLO"
ds.save_as(sys.argv[1], write_like_original=False)

# The record from pydicom's values.
ds = pydicom.dcmread(sys.argv[1])
record = bytearray(24992)
struct.pack_into("<I", record, 0, 24992)


def text(offset, size, value):
    data = str(value).encode("utf-8")
    if len(data) > size - 1:
        cut = size - 1  # never inside a character: back to its lead byte
        while cut > 0 and data[cut] & 0xC0 == 0x80:
            cut -= 1
        data = data[:cut]
    record[offset:offset + len(data)] = data


def first(value):
    return value[0] if isinstance(value, pydicom.multival.MultiValue) else value


def ole(date, time):
    day = datetime.date(int(date[0:4]), int(date[4:6]), int(date[6:8]))
    seconds = int(time[0:2]) * 3600 + int(time[2:4]) * 60 + int(time[4:6])
    return (day - datetime.date(1899, 12, 30)).days + seconds / 86400.0


name = str(ds.PatientName).split("^")
text(4, 128, name[1])
text(132, 128, name[0])
text(260, 64, name[2])
for offset, size, value in [
        (324, 128, ds.PatientID), (452, 128, first(ds.OtherPatientIDs)), (588, 16, ds.PatientSex),
        (740, 128, ds.StudyInstanceUID), (876, 64, ds.AccessionNumber),
        (940, 128, first(ds.ReferringPhysicianName)), (1068, 128, ds.PerformingPhysicianName),
        (1196, 128, ds.StudyDescription), (1324, 10240, ds[0x00324000].value), (11564, 128, ds.StudyID),
        (11692, 128, ds.SOPClassUID), (11820, 128, ds.SeriesInstanceUID), (11948, 128, ds.SOPInstanceUID),
        (12076, 32, ds.Modality), (12460, 128, ds.SeriesDescription), (12588, 10240, ds.ImageComments),
        (22828, 128, ds.OperatorsName), (22972, 128, ds.Manufacturer), (23100, 128, ds.ManufacturerModelName),
        (23228, 128, ds.DeviceSerialNumber), (23356, 128, first(ds.SoftwareVersions)),
        (23484, 128, ds.StationName), (23620, 128, ds.InstitutionName), (23748, 1024, ds.InstitutionAddress),
        (24772, 128, ds.InstitutionalDepartmentName), (676, 64, ds.BranchOfService)]:
    text(offset, size, value)
for offset, date, time in [
        (580, ds.PatientBirthDate, ds.PatientBirthTime), (868, ds.StudyDate, ds.StudyTime),
        (12428, ds.SeriesDate, ds.SeriesTime), (12436, ds.AcquisitionDate, ds.AcquisitionTime),
        (12444, ds.ContentDate, ds.ContentTime), (12452, ds.InstanceCreationDate, ds.InstanceCreationTime),
        (23612, ds.DateOfLastCalibration, ds.TimeOfLastCalibration)]:
    struct.pack_into("<d", record, offset, ole(date, time))
for i, term in enumerate("\\".join(ds.ImageType).upper().split("\\")[:10]):
    text(12108 + 32 * i, 32, term)
for offset, value in [(22956, ds.SeriesNumber), (22960, ds.AcquisitionNumber), (22964, ds.InstanceNumber),
                      (24900, ds.Exposure), (24904, ds.ExposureTime), (24916, ds.XRayTubeCurrent)]:
    struct.pack_into("<i", record, offset, int(value))
struct.pack_into("<d", record, 24908, float(ds.KVP))
# Teeth: size, species 0, formats 0, tooth 1 and deciduous A.
struct.pack_into("<IIIIQIIQ", record, 24924, 40, 0, 0, 0, 1, 0, 0, 1)
struct.pack_into("<iiiii", record, 24964, 42, 20, 1, 10, 8)
struct.pack_into("<ii", record, 604, 1, 0)
text(612, 32, ds.PatientSpeciesCodeSequence[0].CodeValue)
text(644, 32, ds.PatientBreedCodeSequence[0].CodeValue)
open(sys.argv[2], "wb").write(bytes(record))

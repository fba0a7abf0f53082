#!/usr/bin/python3
"""Independent reader and writer of "OtherAppDefinitions.DAT" (written from
the layout: little-endian, texts as a 32-bit length and the bytes), and the
pydicom datasets of the launch tests.

  other_app_files.py read PATH            prints the version, then one definition
                                          a line, its fields in file order, tab-separated
  other_app_files.py write KIND PATH      v3 | newer | enabled_twins | damaged
  other_app_files.py dataset KIND PATH    hostile | threeframe
  other_app_files.py worklist KIND PATH   full | step_only | not_pregnant | nothing
"""
import struct
import sys


def text(value):
    data = value.encode("latin-1")
    return struct.pack("<I", len(data)) + data


def definition_v4(name, enabled=1, wait=0, kind=0, exe="", folder="", registry="", command="", single=0,
                  title="", klass=""):
    return (struct.pack("<I", 0x40000) + text(name) + struct.pack("<iii", enabled, wait, kind) + text(exe) +
            text(folder) + text(registry) + text(command) + struct.pack("<i", single) + text(title) + text(klass))


def definition_v3(name, exe, folder, command, single, title, klass):
    return (struct.pack("<I", 0x30000) + text(name) + text(exe) + text(folder) + text(command) +
            struct.pack("<i", single) + text(title) + text(klass))


def read(path):
    data = open(path, "rb").read()
    offset = 0

    def take(fmt):
        nonlocal offset
        values = struct.unpack_from(fmt, data, offset)
        offset += struct.calcsize(fmt)
        return values[0]

    def take_text():
        nonlocal offset
        length = take("<I")
        value = data[offset:offset + length].decode("latin-1")
        offset += length
        return value

    version = take("<I")
    count = take("<I")
    entries = []
    for _ in range(count):
        entry_version = take("<I")
        assert entry_version == 0x40000, hex(entry_version)
        entry = {"name": take_text(), "enabled": take("<i"), "waitForExit": take("<i"), "locationKind": take("<i"),
                 "exeFilename": take_text(), "workingDirectory": take_text(), "registryValuePath": take_text(),
                 "commandLine": take_text(), "singleInstance": take("<i"), "windowSearchText": take_text(),
                 "windowSearchClass": take_text()}
        entries.append(entry)
    assert offset == len(data), "trailing bytes"
    print("version %#x" % version)
    for entry in entries:
        print("\t".join(str(value) for value in entry.values()))


def write(kind, path):
    if kind == "v3":
        body = (struct.pack("<II", 0x30000, 2) +
                definition_v3("Old Viewer", "/opt/old/viewer", "/opt/old", "<<ID>>", 1, "Old", "OldClass") +
                definition_v3("Orvane Quillmoss", "/opt/o/ruv", "", "\"<<TempImageFile_JPEG>>\"", 0, "", ""))
    elif kind == "newer":
        body = struct.pack("<II", 0x40001, 1) + definition_v4("Future", exe="/x")
    elif kind == "enabled_twins":
        body = (struct.pack("<II", 0x40000, 2) + definition_v4("Twin", enabled=1, exe="/bin/twin") +
                definition_v4("Twin", enabled=0, exe="/bin/twin"))
    elif kind == "damaged":
        whole = definition_v4("Site Viewer", exe="/opt/site/viewer")
        body = struct.pack("<II", 0x40000, 2) + whole + whole[:7]
    else:
        raise SystemExit("unknown kind " + kind)
    open(path, "wb").write(body)


def dataset(kind, path):
    import numpy  # noqa: F401  (pydicom's pixel handling)
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian, generate_uid

    frames = 1 if kind == "hostile" else 3
    ds = Dataset()
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.59.%d" % frames
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1143.59.100"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1143.59.200"
    ds.Modality = "OT"
    if kind == "hostile":
        ds.PatientName = 'O\'Brien "Q"; $(touch pwned) x^Jane Mary'
    else:
        ds.PatientName = "AC/DC:Band^Angus"
    ds.PatientID = "123-45-6789"
    ds.PatientBirthDate = "19700528"
    ds.PatientSex = "F"
    ds.Rows = 16
    ds.Columns = 24
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = bytes((i * 7) % 256 for i in range(16 * 24 * frames))
    ds.save_as(path, write_like_original=False)


def worklist(kind, path):
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.sequence import Sequence
    from pydicom.uid import ExplicitVRLittleEndian

    ds = Dataset()
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.31"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.59.900"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.PatientName = "Worklist^Wanda"
    ds.PatientID = "WL-1"
    step = Dataset()
    step.Modality = "IO"
    if kind in ("full", "step_only"):
        step.ScheduledProcedureStepDescription = "Bitewings left"
    ds.ScheduledProcedureStepSequence = Sequence([step])
    if kind == "full":
        ds.RequestedProcedureDescription = "Full mouth series"
        ds.Allergies = ["Latex", "Penicillin"]
        ds.MedicalAlerts = "Pacemaker"
        ds.SpecialNeeds = "Wheelchair"
        ds.PregnancyStatus = 3
    elif kind == "not_pregnant":
        ds.PregnancyStatus = 1
    ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "dataset":
        dataset(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "worklist":
        worklist(sys.argv[2], sys.argv[3])

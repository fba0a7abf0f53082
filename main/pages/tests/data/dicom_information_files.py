#!/usr/bin/env python3
"""Files for the DICOM information dialog's tests, and dcmdump's view of them.

  dicom_information_files.py make FOLDER
      FOLDER/pydicom.dcm: a pydicom dataset with an empty element, a
      sequence of three items (one of them nested) and 8-bit pixels;
      FOLDER/dcmtk.dcm: dump2dcm of a text dump with a sequence of two items.
  dicom_information_files.py dump FILE
      one line per element of FILE (meta header, then dataset) as
      dcmdump prints it: "<depth> <gggg:eeee> <VR>", and "<depth> item <n>"
      for each sequence item, in file order.
"""
import os
import re
import subprocess
import sys


def make(folder):
    import pydicom
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.sequence import Sequence
    from pydicom.uid import ExplicitVRLittleEndian, generate_uid

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyDate = "20240312"
    ds.Modality = "IO"
    ds.AccessionNumber = ""
    ds.PatientName = "INFO^PATIENT"
    ds.PatientID = "INF-1"
    ds.OtherPatientIDs = ["A1", "B2"]
    items = []
    for n in range(3):
        item = Dataset()
        item.ReferencedSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        item.ReferencedSOPInstanceUID = generate_uid()
        if n == 1:
            code = Dataset()
            code.CodeValue = "T1"
            code.CodeMeaning = "Tooth"
            item.ConceptNameCodeSequence = Sequence([code])
        items.append(item)
    ds.ReferencedImageSequence = Sequence(items)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = 8
    ds.Columns = 8
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.PixelData = bytes(range(64))
    pydicom.dcmwrite(os.path.join(folder, "pydicom.dcm"), ds, write_like_original=False)

    dump = os.path.join(folder, "dcmtk.txt")
    with open(dump, "w") as out:
        out.write("""(0002,0001) OB 00\\01
(0002,0002) UI =SecondaryCaptureImageStorage
(0002,0003) UI [1.2.826.0.1.3680043.10.2222.1]
(0002,0010) UI =LittleEndianExplicit
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.2222.1]
(0008,0020) DA [20240310]
(0008,0060) CS [OT]
(0008,1030) LO [Upper\\Lower]
(0010,0010) PN [DCMTK^FILE]
(0010,0020) LO [DCM-2]
(0010,1010) AS []
(0008,1140) SQ (Sequence with explicit length #=2)
  (fffe,e000) na (Item with explicit length #=1)
    (0008,1150) UI =CTImageStorage
  (fffe,e00d) na (ItemDelimitationItem for re-encoding)
  (fffe,e000) na (Item with explicit length #=2)
    (0008,1150) UI =MRImageStorage
    (0008,1155) UI [1.2.826.0.1.3680043.10.2222.9]
  (fffe,e00d) na (ItemDelimitationItem for re-encoding)
(fffe,e0dd) na (SequenceDelimitationItem for re-encoding)
(0020,000d) UI [1.2.826.0.1.3680043.10.2222.2]
(0020,0013) IS [4]
""")
    subprocess.run(["dump2dcm", dump, os.path.join(folder, "dcmtk.dcm")], check=True)


def dump(path):
    text = subprocess.run(["dcmdump", "-q", "+L", path], check=True, capture_output=True, text=True).stdout
    in_dataset = False
    counters = {}
    for line in text.splitlines():
        if line.startswith("# Dicom-Meta-Information-Header") or line.startswith("# Dicom-Data-Set"):
            in_dataset = True
            continue
        if not in_dataset:
            continue
        m = re.match(r"^( *)\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\) (\w\w)", line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        group, element, vr = m.group(2).upper(), m.group(3).upper(), m.group(4)
        if group == "FFFE":
            if element == "E000":
                counters[depth] = counters.get(depth, 0) + 1
                print(f"{depth} item {counters[depth]}")
            continue
        if element == "0000":
            continue  # group lengths are worked out when a file is written, not held
        if vr == "SQ":
            counters[depth + 1] = 0
        print(f"{depth} {group}:{element} {vr}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        dump(sys.argv[2])

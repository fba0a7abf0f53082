#!/usr/bin/env python3
"""Writes the pydicom fixtures of the embedded-file and private data block
tests into the folder given: Patient Comments with a block after a comment,
a block inside text and a lower-case marker; embedded files as a sequence
(good and with a header two bytes short: an odd length would be padded) and as raw UN bytes (two files, then a
sequence delimiter)."""
import struct
import sys

from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.dataelem import DataElement
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian


def base():
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.9"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.PatientName = "Doe^Jane"
    ds.PatientID = "PAT-0042"
    ds.PatientSex = "F"
    ds.PatientBirthDate = "19700101"
    return ds


def header(name, size=352):
    data = name.encode() + b"\0"
    return (data + b"\x07" * size)[:size]


def sequence_item(name, content, header_size=352):
    item = Dataset()
    item.add(DataElement(0xC0000009, "OB", content))
    item.add(DataElement(0xC000000A, "OB", header(name, header_size)))
    return item


def raw_item(name, content):
    body = struct.pack("<HHI", 0xC000, 0x0009, len(content)) + content
    body += struct.pack("<HHI", 0xC000, 0x000A, 352) + header(name)
    return struct.pack("<HHI", 0xFFFE, 0xE000, len(body)) + body


def main(folder):
    comments = {
        "comments_plain": ["plain comment", "PDATA{Hair Color: Red}"],
        "comments_inside": ["before PDATA{Smokes: Never} after"],
        "comments_lower": ["pdata{Smokes: Never}", "keep pdata{Hair Color: Red} this"],
    }
    for name, values in comments.items():
        ds = base()
        ds.PatientComments = values
        ds.save_as(f"{folder}/{name}.dcm", write_like_original=False)

    ds = base()
    ds.add(DataElement(0xC0000008, "SQ", Sequence([sequence_item("Scan.STL", b"solid"),
                                                     sequence_item("scan.stl", b"again"),
                                                     sequence_item("Notes.txt", b"hello")])))
    ds.save_as(f"{folder}/embedded_sq.dcm", write_like_original=False)

    ds = base()
    ds.add(DataElement(0xC0000008, "SQ", Sequence([sequence_item("Short.bin", b"x", 350)])))
    ds.save_as(f"{folder}/embedded_sq351.dcm", write_like_original=False)

    ds = base()
    raw = raw_item("First.bin", b"\x01\x02\x03\x04") + raw_item("Second.bin", b"\x04" * 10)
    raw += struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
    ds.add(DataElement(0xC0000008, "UN", raw))
    ds.save_as(f"{folder}/embedded_un.dcm", write_like_original=False)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""XML export fixture and check.

make PATH            a dataset with nested sequences (three levels, two items),
                     a two-valued PN, an ISO 2022 PN with escapes, numbers,
                     and binary elements
check OURS DCM2XML   compares our document with dcm2xml's: every non-binary
                     element with its tag, VR and values at the same place,
                     binary elements absent; prints "same" or the differences
"""
import sys
import xml.etree.ElementTree as ET

from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

BINARY = {"OB", "OW", "OF", "OD", "OL", "OV", "UN"}


def make(path):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.90.1"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.SpecificCharacterSet = ["", "ISO 2022 IR 87"]
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.add_new(0x00100010, "PN", b"Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B")
    ds.add_new(0x00081070, "PN", "Smith^John\\Doe^Jane")
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    ds.PatientComments = "Tags <b> & \"quotes\""
    ds.Rows, ds.Columns = 2, 2
    ds.PixelSpacing = [0.5, 0.25]
    ds.add_new(0x00091010, "LO", "private")
    ds.add_new(0x00420011, "OB", b"\x01\x02\x03\x04")

    def item(level, n):
        it = Dataset()
        it.CodeValue = "T-%d%d" % (level, n)
        it.CodingSchemeDesignator = "SRT"
        it.CodeMeaning = "level %d item %d" % (level, n)
        if level < 3:
            it.AnatomicRegionModifierSequence = Sequence([item(level + 1, 1), item(level + 1, 2)])
        return it

    ds.AnatomicRegionSequence = Sequence([item(1, 1), item(1, 2)])
    ds.PixelData = b"\0\1\2\3"
    ds.add_new(0x00280100, "US", 8)
    ds.save_as(path, write_like_original=False)


def ours(node):
    """(tag, vr, values) of each Attribute child, sequences as lists of children."""
    out = []
    for attribute in node.findall("Attribute"):
        tag = attribute.get("Tag")
        vr = attribute.get("VR")
        if vr == "SQ":
            out.append((tag, vr, ours(attribute)))
        else:
            out.append((tag, vr, (attribute.text or "").split("; ") if attribute.text else []))
    return out


def theirs(node):
    out = []
    for child in node:
        if child.tag == "element":
            tag = child.get("tag").replace(",", "").upper()
            vr = child.get("vr")
            if vr in BINARY or tag.endswith("0000"):
                continue
            text = child.text or ""
            out.append((tag, vr, text.split("\\") if text else []))
        elif child.tag == "sequence":
            tag = child.get("tag").replace(",", "").upper()
            items = []
            for it in child.findall("item"):
                items.extend(theirs(it))
            out.append((tag, "SQ", items))
    return out


def strip(values):
    # Empty values are left out of our joined text.
    return [v.strip() for v in values if v.strip()]


def compare(a, b, path, problems):
    a = [x for x in a if not x[0].startswith("0002")]
    b = [x for x in b if not x[0].startswith("0002")]
    if [x[0] for x in a] != [x[0] for x in b]:
        problems.append("%s: tags %s against %s" % (path, [x[0] for x in a], [x[0] for x in b]))
        return
    for (tag, vr, values), (_, theirvr, theirvalues) in zip(a, b):
        if vr != theirvr:
            problems.append("%s/%s: VR %s against %s" % (path, tag, vr, theirvr))
        if vr == "SQ":
            compare(values, theirvalues, path + "/" + tag, problems)
        elif vr in ("DS", "FL", "FD"):
            if [float(v) for v in values] != [float(v) for v in theirvalues]:
                problems.append("%s/%s: %s against %s" % (path, tag, values, theirvalues))
        elif any("$B" in v for v in theirvalues):
            # dcm2xml does not decode ISO 2022 and shows the escapes' letters;
            # ours is decoded: it only has to be there.
            if not values or "$B" in "".join(values):
                problems.append("%s/%s: not decoded: %r" % (path, tag, values))
        elif strip(values) != strip(theirvalues):
            problems.append("%s/%s: %r against %r" % (path, tag, values, theirvalues))


if sys.argv[1] == "make":
    make(sys.argv[2])
else:
    mine = ours(ET.parse(sys.argv[2]).getroot())
    root = ET.parse(sys.argv[3]).getroot()
    dataset = root.find("data-set") if root.tag == "file-format" else root
    problems = []
    compare(mine, theirs(dataset), "", problems)
    print("same" if not problems else "\n".join(problems))

#!/usr/bin/env python3
"""Writes one teeth fixture: make_teeth_fixture.py out region laterality
modifiers structures, where region is an Anatomic Region code value (empty
for none), laterality the Image Laterality (empty for none), modifiers the
Anatomic Region Modifier code values joined by "," and structures the Primary
Anatomic Structure items joined by "|", each "value:meaning"."""
import sys

from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian


def item(value, meaning, scheme="SRT"):
    d = Dataset()
    d.CodeValue = value
    d.CodingSchemeDesignator = scheme
    d.CodeMeaning = meaning
    return d


out, region, laterality, modifiers, structures = sys.argv[1:6]
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"
meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.8"
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = "IO"
if region:
    ds.AnatomicRegionSequence = Sequence([item(region, "Region")])
if laterality:
    ds.ImageLaterality = laterality
if modifiers:
    ds.AnatomicRegionModifierSequence = Sequence([item(m, "Modifier") for m in modifiers.split(",")])
if structures:
    ds.PrimaryAnatomicStructureSequence = Sequence(
        [item(*s.split(":", 1)) for s in structures.split("|")])
ds.save_as(out, write_like_original=False)

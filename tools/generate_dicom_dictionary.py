#!/usr/bin/python3
"""Writes the DICOM tag and UID tables of KoLib from the PS3.6 data that
pydicom (Debian package python3-pydicom) installs.

Run by hand when moving to another edition of the standard:
    tools/generate_dicom_dictionary.py kolib/dicom/src/generated
The output is committed; the build never needs the package.
"""
import os
import sys

sys.path.insert(0, "/usr/lib/python3/dist-packages")
from pydicom import _dicom_dict, _uid_dict  # noqa: E402

SOURCE_DICOM, SOURCE_DICOS, SOURCE_DICONDE, SOURCE_RETIRED, SOURCE_PRIVATE = 1, 2, 3, 4, 5

# The system's own attributes: part of its image file format.
PRIVATE_TAGS = [
    (0xA0010010, "OB", "VORir_ThumbnailJpg", "Thumbnail"),
    (0xC0000001, "LO", "KRM_FromServer", "From Server"),
    (0xC0000002, "UN", "KRM_Selected", "Selected"),
    (0xC0000003, "LO", "KRM_Path", "Path"),
    (0xC0000004, "UN", "KRM_ID", "KRM ID"),
    (0xC0000005, "LT", "KRM_Changes", "Changes"),
    (0xC0000006, "FD", "KRM_Calibration", "Calibration"),
    (0xC0000007, "OB", "KRM_Labels", "Labels"),
    (0xC0000008, "SQ", "KRM_EmbeddedFileSequence", "Embedded File Sequence"),
    (0xC0000009, "UN", "KRM_EmbeddedFile", "Embedded File"),
    (0xC000000A, "UN", "KRM_EmbeddedFileInfo", "Embedded File Info"),
    (0xC000000B, "LO", "KRM_RetrievedImage", "Retrieved Image"),
    (0xC000000C, "UN", "KRM_OriginalAETitle", "Original AE Title"),
    (0xC000000D, "SL", "KRM_MaximumImageDimensions", "Maximum Image Dimensions"),
    (0xC000000E, "SL", "KRM_StampOrThumbnail", "Stamp or Thumbnail"),
    (0xC000000F, "LT", "KRM_ImageOperation", "Image Operation"),
]


def single_vr(vr):
    # "OB or OW", "US or SS": the first form; items and delimiters are UL.
    if vr == "NONE":
        return "UL"
    return vr.split(" or ")[0]


def repeater(key):
    """Tag value and mask of a family such as 60xx3000 or 002804x0: the x
    digits are 0 in the value and free in the mask."""
    value, mask = 0, 0
    for ch in key:
        value <<= 4
        mask <<= 4
        if ch in "xX":
            continue
        value |= int(ch, 16)
        mask |= 0xF
    return value, mask


def c_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def vr_code(vr):
    return "KO_VR('%s', '%s')" % (vr[0], vr[1])


def tag_rows():
    rows = []
    for key, (vr, _vm, name, retired, keyword) in _dicom_dict.RepeatersDictionary.items():
        value, mask = repeater(key)
        source = SOURCE_RETIRED if retired else SOURCE_DICOM
        # order 0: a family sorts before a single attribute of the same tag
        rows.append((value, 0, mask, single_vr(vr), keyword, name, source))
    for tag, (vr, _vm, name, retired, keyword) in _dicom_dict.DicomDictionary.items():
        if not keyword:
            keyword = "_%08X" % tag
        if not name or name.startswith("Retired-blank"):
            name = "%08X" % tag
        source = SOURCE_RETIRED if retired else SOURCE_DICOM
        rows.append((tag, 1, 0xFFFFFFFF, single_vr(vr), keyword, name, source))
    for tag, vr, keyword, name in PRIVATE_TAGS:
        rows.append((tag, 1, 0xFFFFFFFF, vr, keyword, name, SOURCE_PRIVATE))
    rows.sort(key=lambda r: (r[0], r[1]))
    keywords = [r[4] for r in rows]
    assert len(set(keywords)) == len(keywords), "keywords must be unique"
    return rows


# UID kinds, as Ko::Dicom::UidKind bits.
META, SOP, INSTANCE, CODING, CONTEXT, LDAP = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20
TRANSFER, STORAGE, SERVICE, PRINT = 0x80, 0x100, 0x200, 0x400
FIND, GET, MOVE = 0x1000, 0x2000, 0x4000
IMAGE, WAVEFORM, PRESENTATION, SR, DOCUMENT, RT, OPHTHALMIC = (
    0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x400000, 0x800000)
FRAME_OF_REFERENCE, PALETTE = 0x1000000, 0x2000000

PRINT_WORDS = ("Print", "Film", "Image Box", "Annotation Box", "Presentation LUT", "VOI LUT Box",
               "Image Overlay Box", "Basic Color Image", "Basic Grayscale Image")
SERVICE_WORDS = ("Verification", "Storage Commitment", "Query/Retrieve", "Worklist", "Procedure Step")
SR_WORDS = ("SR Storage", "Key Object Selection", "Structured Report", "Mammography CAD SR",
            "Chest CAD SR", "Colon CAD SR", "Dose SR", "Procedure Log", "Spectacle Prescription Report",
            "Macular Grid Thickness and Volume Report", "Implantation Plan SR", "Acquisition Context SR",
            "Simplified Adult Echo SR", "Patient Radiation Dose SR", "Planned Imaging Agent Administration SR",
            "Performed Imaging Agent Administration SR", "Enhanced X-Ray Radiation Dose SR",
            "Waveform Annotation SR", "Rendition Selection Document")
OPHTHALMIC_WORDS = ("Ophthalmic", "Lensometry", "Refractometry", "Keratometry", "Visual Acuity",
                    "Axial Measurements", "Intraocular Lens", "Subjective Refraction",
                    "Corneal Topography", "Wide Field")


def storage_kind(name):
    if "Image Storage" in name:
        return IMAGE
    if "Presentation State" in name:
        return PRESENTATION
    if "Waveform" in name and "Annotation SR" not in name:
        return WAVEFORM
    if any(w in name for w in SR_WORDS):
        return SR
    if "Encapsulated" in name:
        return DOCUMENT
    if name.startswith("RT ") or " RT " in name:
        return RT
    if any(w in name for w in OPHTHALMIC_WORDS):
        return OPHTHALMIC
    return 0


def uid_kind(name, uid_type):
    if uid_type == "Transfer Syntax":
        return TRANSFER
    if uid_type in ("Coding Scheme", "DICOM UIDs as a Coding Scheme"):
        return CODING
    if uid_type == "Application Context Name":
        return CONTEXT
    if uid_type == "LDAP OID":
        return LDAP
    if uid_type in ("Well-known frame of reference", "Synchronization Frame of Reference"):
        return FRAME_OF_REFERENCE | INSTANCE
    if uid_type.startswith("Well-known"):
        kind = INSTANCE
        if "Color Palette" in name:
            kind |= PALETTE
        if "Print" in uid_type or any(w in name for w in PRINT_WORDS):
            kind |= PRINT
        return kind
    if uid_type == "Service Class":
        return SERVICE
    if uid_type == "Meta SOP Class":
        kind = META
        if any(w in name for w in PRINT_WORDS):
            kind |= PRINT
        return kind
    if uid_type == "SOP Class":
        kind = SOP
        if "Storage" in name and "Storage Commitment" not in name:
            kind |= STORAGE | storage_kind(name)
        elif "FIND" in name:
            kind |= SERVICE | FIND
        elif "GET" in name:
            kind |= SERVICE | GET
        elif "MOVE" in name:
            kind |= SERVICE | MOVE
        elif any(w in name for w in SERVICE_WORDS):
            kind |= SERVICE
        elif any(w in name for w in PRINT_WORDS):
            kind |= PRINT
        return kind
    return 0


def uid_rows():
    rows = []
    for uid, (name, uid_type, _info, retired, _keyword) in _uid_dict.UID_dictionary.items():
        flags = 0
        if retired:
            flags |= 1
            if "(Retired)" not in name:
                name += " (Retired)"
        if "DICOS" in name:
            flags |= 16
        if "DICONDE" in name:
            flags |= 32
        rows.append((uid, name, uid_kind(name, uid_type), flags))
    assert rows[0][0] == "1.2.840.10008.1.1"
    return rows


HEADER = "// Generated by tools/generate_dicom_dictionary.py from the PS3.6 data dictionary; do not edit.\n"


def write_tags(folder, rows):
    with open(os.path.join(folder, "tag_entries.inc"), "w") as out:
        out.write(HEADER)
        for tag, _order, mask, vr, keyword, name, source in rows:
            out.write("{0x%08X, 0x%08X, %s, %s, %s, %d},\n"
                      % (tag, mask, vr_code(vr), c_text(keyword), c_text(name), source))


# The VRs that depend on context, and the ambiguity kind each gets (see
# kodicom/element_header.h).
AMBIGUOUS_KINDS = {"US or SS": 1, "OB or OW": 2, "US or OW": 3, "US or SS or OW": 4}


def ambiguous_rows():
    rows = []
    for key, (vr, _vm, _name, _retired, _keyword) in _dicom_dict.RepeatersDictionary.items():
        if vr in AMBIGUOUS_KINDS:
            value, mask = repeater(key)
            rows.append((value, mask, AMBIGUOUS_KINDS[vr]))
    for tag, (vr, _vm, _name, _retired, _keyword) in _dicom_dict.DicomDictionary.items():
        if vr in AMBIGUOUS_KINDS:
            rows.append((tag, 0xFFFFFFFF, AMBIGUOUS_KINDS[vr]))
    rows.sort()
    return rows


def write_ambiguous(folder, rows):
    with open(os.path.join(folder, "ambiguous_vr_entries.inc"), "w") as out:
        out.write(HEADER)
        for tag, mask, kind in rows:
            out.write("{0x%08X, 0x%08X, %d},\n" % (tag, mask, kind))


def write_uids(folder, rows):
    with open(os.path.join(folder, "uid_entries.inc"), "w") as out:
        out.write(HEADER)
        for uid, name, kind, flags in rows:
            out.write("{%s, %s, 0x%08X, %d, 0},\n" % (c_text(uid), c_text(name), kind, flags))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "kolib/dicom/src/generated"
    os.makedirs(folder, exist_ok=True)
    tags = tag_rows()
    uids = uid_rows()
    write_tags(folder, tags)
    write_uids(folder, uids)
    write_ambiguous(folder, ambiguous_rows())
    print("%d tags, %d UIDs" % (len(tags), len(uids)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The image entries of a KRMDatabase.KRMDB file checked against what pydicom
reads from the image files, for the intake tests.

  image_entries.py compare KRMDB FILE...   each file's dataset (the last file
                                           of a SOP Instance UID wins) must have
                                           exactly one entry whose every field
                                           equals pydicom's reading; prints
                                           "ok N" or one line per difference
  image_entries.py usable FILE...          prints the files pydicom reads with
                                           all four UIDs at the top level (a
                                           big-endian file without meta header
                                           left out: its byte order is a guess;
                                           so are UIDs written as UN)
  image_entries.py dump KRMDB              one line per entry: slot, then the
                                           fields as name=value
"""
import datetime
import struct
import sys

import warnings

import pydicom

warnings.simplefilter("ignore")

TEXT = "t"
DATE = "d"
U64 = "q"
U32 = "I"

# name, offset, width, kind
LAYOUT = [
    ("reservedA", 0, 4, U32), ("reservedB", 4, 4, U32),
    ("studyInstanceUid", 8, 64, TEXT), ("seriesInstanceUid", 72, 64, TEXT),
    ("sopInstanceUid", 136, 64, TEXT), ("sopClassUid", 200, 64, TEXT),
    ("patientId", 264, 64, TEXT), ("patientName", 328, 64, TEXT),
    ("patientBirthDate", 392, 8, DATE), ("otherPatientIds", 400, 64, TEXT),
    ("patientSex", 464, 16, TEXT), ("accessionNumber", 480, 32, TEXT),
    ("studyId", 512, 32, TEXT), ("studyDescription", 544, 64, TEXT),
    ("referringPhysician", 608, 64, TEXT), ("studyDateTime", 672, 8, DATE),
    ("modality", 680, 16, TEXT), ("seriesNumber", 696, 32, TEXT),
    ("seriesDescription", 728, 64, TEXT), ("seriesDateTime", 792, 8, DATE),
    ("bodyPartExamined", 800, 32, TEXT), ("permanentTeeth", 832, 8, U64),
    ("deciduousTeeth", 840, 8, U64), ("instanceNumber", 848, 32, TEXT),
    ("imageType", 880, 32, TEXT), ("acquisitionDateTime", 912, 8, DATE),
    ("contentDateTime", 920, 8, DATE), ("acquisitionNumber", 928, 32, TEXT),
    ("speciesDescription", 960, 32, TEXT), ("breedDescription", 992, 32, TEXT),
]
UIDS = {"studyInstanceUid", "seriesInstanceUid", "sopInstanceUid", "sopClassUid"}


def entries(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, size, counter = struct.unpack_from("<IIII", data, 0)
    assert magic == 0x68688686 and size == 1024, (hex(magic), size)
    slot = 0
    offset = 16
    while offset + 4 + size <= len(data):
        flags = struct.unpack_from("<I", data, offset)[0]
        record = data[offset + 4:offset + 4 + size]
        if not (flags & 1) and any(record):
            yield slot, decode(record)
        slot += 1
        offset += 4 + size


def decode(record):
    fields = {}
    for name, offset, width, kind in LAYOUT:
        raw = record[offset:offset + width]
        if kind == TEXT:
            end = raw.find(b"\0")
            fields[name] = raw if end < 0 else raw[:end]
        elif kind == DATE:
            fields[name] = struct.unpack("<d", raw)[0]
        elif kind == U64:
            fields[name] = struct.unpack("<Q", raw)[0]
        else:
            fields[name] = struct.unpack("<I", raw)[0]
    return fields


def find(ds, tag):
    """The element as the program looks texts up: the top level first, then
    the items of every sequence, depth first in element order."""
    if tag in ds:
        return ds[tag]
    for element in ds:
        if element.VR == "SQ" and element.value:
            for item in element.value:
                found = find(item, tag)
                if found is not None:
                    return found
    return None


def values(element):
    if element is None or element.value is None or element.value == "":
        return []
    value = element.value
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        items = list(value)
    else:
        items = [value]
    out = []
    for v in items:
        original = getattr(v, "original_string", None)
        text = original if isinstance(original, str) else str(v)
        out.append(text.strip())
    return out


def text(ds, tag, width, all_values=False, uid=False):
    got = values(find(ds, tag))
    if not got:
        return b""
    joined = "; ".join(got) if all_values else got[0]
    encoded = joined.encode("utf-8")
    return encoded[:width] if uid else encoded[:width - 1]


def ole(date_text, time_text):
    if not date_text:
        return 0.0
    try:
        day = datetime.datetime.strptime(date_text[:8], "%Y%m%d")
    except ValueError:
        return 0.0
    seconds = 0.0
    if time_text:
        t = time_text.replace(":", "")
        try:
            hours = int(t[0:2]) if len(t) >= 2 else 0
            minutes = int(t[2:4]) if len(t) >= 4 else 0
            secs = float(t[4:]) if len(t) > 4 else 0.0
            seconds = hours * 3600 + minutes * 60 + secs
        except ValueError:
            seconds = 0.0
    delta = day - datetime.datetime(1899, 12, 30)
    return delta.days + seconds / 86400.0


def date_of(ds, date_tag, time_tag):
    d = ds.get(date_tag)
    t = ds.get(time_tag)
    dv = str(d.value).strip() if d is not None and d.value else ""
    tv = str(t.value).strip() if t is not None and t.value else ""
    return ole(dv, tv)


def first_date(ds, pairs):
    for date_tag, time_tag in pairs:
        value = date_of(ds, date_tag, time_tag)
        if value:
            return value
    return 0.0


def expected(ds):
    e = {"reservedA": 0, "reservedB": 0}
    e["studyInstanceUid"] = text(ds, 0x0020000D, 64, uid=True)
    e["seriesInstanceUid"] = text(ds, 0x0020000E, 64, uid=True)
    e["sopInstanceUid"] = text(ds, 0x00080018, 64, uid=True)
    e["sopClassUid"] = text(ds, 0x00080016, 64, uid=True)
    e["patientId"] = text(ds, 0x00100020, 64)
    e["patientName"] = text(ds, 0x00100010, 64)
    e["patientBirthDate"] = date_of(ds, 0x00100030, 0x00100032)
    e["otherPatientIds"] = text(ds, 0x00101000, 64, True)
    e["patientSex"] = text(ds, 0x00100040, 16)
    e["accessionNumber"] = text(ds, 0x00080050, 32)
    e["studyId"] = text(ds, 0x00200010, 32)
    e["studyDescription"] = text(ds, 0x00081030, 64, True)
    e["referringPhysician"] = text(ds, 0x00080090, 64)
    e["studyDateTime"] = first_date(ds, [(0x00080020, 0x00080030), (0x00080021, 0x00080031),
                                         (0x00080022, 0x00080032), (0x00080023, 0x00080033)])
    e["modality"] = text(ds, 0x00080060, 16)
    e["seriesNumber"] = text(ds, 0x00200011, 32)
    e["seriesDescription"] = text(ds, 0x0008103E, 64, True)
    e["seriesDateTime"] = first_date(ds, [(0x00080021, 0x00080031), (0x00080022, 0x00080032),
                                          (0x00080023, 0x00080033)])
    e["bodyPartExamined"] = text(ds, 0x00180015, 32)
    e["instanceNumber"] = text(ds, 0x00200013, 32)
    e["imageType"] = text(ds, 0x00080008, 32, True)
    e["acquisitionDateTime"] = date_of(ds, 0x00080022, 0x00080032)
    e["contentDateTime"] = date_of(ds, 0x00080023, 0x00080033)
    e["acquisitionNumber"] = text(ds, 0x00200012, 32)
    e["speciesDescription"] = text(ds, 0x00102201, 32)
    e["breedDescription"] = text(ds, 0x00102292, 32)
    return e


def compare(krmdb, files):
    by_uid = {}
    for path in files:
        ds = pydicom.dcmread(path, force=True)
        by_uid[text(ds, 0x00080018, 64, uid=True)] = (path, ds)
    stored = {}
    problems = []
    for slot, fields in entries(krmdb):
        uid = fields["sopInstanceUid"]
        if uid in stored:
            problems.append("two entries of %r" % uid)
        stored[uid] = fields
    for uid, (path, ds) in by_uid.items():
        if uid not in stored:
            problems.append("%s: no entry for %r" % (path, uid))
            continue
        fields = stored[uid]
        for name, value in expected(ds).items():
            got = fields[name]
            if isinstance(value, float):
                if abs(got - value) > 2e-5:
                    problems.append("%s: %s %r != %r" % (path, name, got, value))
            elif got != value:
                problems.append("%s: %s %r != %r" % (path, name, got, value))
    for uid in stored:
        if uid not in by_uid:
            problems.append("an entry of no image: %r" % uid)
    for line in problems:
        print(line)
    if not problems:
        print("ok %d" % len(by_uid))


def dump(krmdb):
    for slot, fields in entries(krmdb):
        parts = []
        for name, _, _, kind in LAYOUT:
            v = fields[name]
            parts.append("%s=%s" % (name, v.decode("utf-8", "replace") if kind == TEXT else v))
        print(slot, " ".join(parts))


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "usable":
        for path in sys.argv[2:]:
            try:
                ds = pydicom.dcmread(path, force=True)
                # Without a meta header the byte order is a guess; readers may
                # guess a big-endian file differently.
                if not getattr(ds, "file_meta", None) and not ds.is_little_endian:
                    continue
                tags = (0x0020000D, 0x0020000E, 0x00080018, 0x00080016)
                # UIDs written as UN: pydicom takes their VR from its
                # dictionary, the shared library keeps them as bytes.
                if any(tag in ds and ds.get_item(tag).VR == "UN" for tag in tags):
                    continue
                if all(ds.get(tag) is not None and ds.get(tag).value for tag in tags):
                    print(path)
            except Exception:
                pass
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])

#!/usr/bin/python3
"""Compares DICOM datasets in a canonical form built from the DICOM JSON model.

  dicom_json_compare.py ours OURS.json FILE.dcm   our dump of FILE against DCMTK's
  dicom_json_compare.py files FIRST.dcm SECOND.dcm DCMTK's reading of both files

DCMTK's side comes from dcm2json (text converted to UTF-8). Pixel data that
dcm2json cannot show (encapsulated) is compared as the fragments that
dcmdump lists, the offset table left out. Prints the differences and exits 1
when there are any.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

PIXEL_DATA = "7FE00010"
# Tags left out of the comparison.
IGNORED = set()


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def fragments_of(path):
    """The encapsulated pixel data fragments that dcmdump lists, without the offset table."""
    out = run("dcmdump", "+L", "+P", "7fe0,0010", path).stdout
    items = []
    for line in out.splitlines():
        m = re.match(r"\s*\(fffe,e000\) pi (.*?)\s+#", line)
        if m:
            text = m.group(1)
            items.append(b"" if text.startswith("(no value") else bytes(int(h, 16) for h in text.split("\\")))
    return items[1:]


def decode_escapes(value):
    """Strings with ISO 2022 escape sequences decoded as ISO-2022-JP."""
    if isinstance(value, str):
        return value.encode("latin-1").decode("iso2022_jp") if "\x1b" in value else value
    if isinstance(value, list):
        return [decode_escapes(v) for v in value]
    if isinstance(value, dict):
        return {k: decode_escapes(v) for k, v in value.items()}
    return value


def without_conversion(path):
    """dcm2json of a copy without (0008,0005): for the ISO 2022 sets that
    DCMTK's iconv does not convert; the 7-bit text comes through as it is and
    is decoded here."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "copy.dcm")
        shutil.copy(path, copy)
        run("dcmodify", "-nb", "-e", "(0008,0005)", copy)
        result = run("dcm2json", copy)
        if result.returncode != 0:
            raise SystemExit("dcm2json failed on %s: %s" % (copy, result.stderr))
        return decode_escapes(json.loads(result.stdout, strict=False))


def dcmtk_json(path):
    """dcm2json of the file; encapsulated pixel data replaced by its fragment list."""
    result = run("dcm2json", path)
    if result.returncode == 0:
        return json.loads(result.stdout)
    if "character set conversion" in result.stderr:
        return without_conversion(path)
    if "compressed pixel data" not in result.stderr:
        raise SystemExit("dcm2json failed on %s: %s" % (path, result.stderr))
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "copy.dcm")
        shutil.copy(path, copy)
        erased = run("dcmodify", "-nb", "-e", "(7fe0,0010)", copy)
        if erased.returncode != 0:
            raise SystemExit("dcmodify failed: " + erased.stderr)
        result = run("dcm2json", copy)
        if result.returncode != 0:
            raise SystemExit("dcm2json failed on %s: %s" % (copy, result.stderr))
        data = json.loads(result.stdout)
    data[PIXEL_DATA] = {"vr": "OB", "Fragments": [base64.b64encode(f).decode() for f in fragments_of(path)]}
    return data


def number(text):
    try:
        return float(text)
    except ValueError:
        return text


def text_value(vr, value):
    if value is None:
        return None
    if isinstance(value, dict):  # a person name of the JSON model
        groups = [value.get(k, "") for k in ("Alphabetic", "Ideographic", "Phonetic")]
        while groups and groups[-1] == "":
            groups.pop()
        value = "=".join(groups)
    elif not isinstance(value, str):
        return float(value)
    value = value.strip(" ")
    if vr == "PN":
        value = value.rstrip("=")
    if vr == "UR":
        value = urllib.parse.unquote(value)
    if vr in ("DS", "IS"):
        return number(value) if value else None
    return value if value != "" else None


def canonical(dataset, top=True):
    out = {}
    for tag, element in dataset.items():
        tag = tag.upper()
        if (top and tag.startswith("0002")) or tag in IGNORED:
            continue
        vr = element.get("vr", "")
        if "Fragments" in element:
            out[tag] = ("fragments", tuple(base64.b64decode(f) for f in element["Fragments"]))
            continue
        if "InlineBinary" in element:
            # The VR of binary data is not compared: implicit VR files leave
            # it to each reader's dictionary ("OB or OW").
            out[tag] = ("bytes", base64.b64decode(element["InlineBinary"]))
            continue
        values = element.get("Value", [])
        if vr == "SQ":
            # A sequence without items is an element of its own, kept as such.
            out[tag] = (vr, tuple(canonical(item or {}, False) for item in values))
            continue
        if vr in ("US", "SS", "UL", "SL", "UV", "SV", "FL", "FD"):
            out[tag] = (vr, tuple(float(v) for v in values))
        elif vr == "AT":
            out[tag] = (vr, tuple(v.upper() for v in values))
        else:
            normalized = tuple(text_value(vr, v) for v in values)
            if all(v is None for v in normalized):
                normalized = ()
            out[tag] = (vr, normalized)
    return out


def describe(value):
    text = repr(value)
    return text if len(text) < 300 else text[:300] + "..."


def differences(first, second, path=""):
    found = []
    for tag in sorted(set(first) | set(second)):
        where = path + tag
        if tag not in first or tag not in second:
            found.append("%s only in %s: %s" % (where, "first" if tag in first else "second",
                                                describe(first.get(tag) or second.get(tag))))
            continue
        a, b = first[tag], second[tag]
        if a[0] == "SQ" and b[0] == "SQ" and len(a[1]) == len(b[1]):
            for i, (x, y) in enumerate(zip(a[1], b[1])):
                found += differences(x, y, "%s[%d]." % (where, i))
        elif a != b:
            found.append("%s differs: %s / %s" % (where, describe(a), describe(b)))
    return found


def main():
    mode, first, second = sys.argv[1:4]
    # DCMTK's JSON declares its UTF-8 output, and text is compared as UTF-8.
    IGNORED.add("00080005")
    if mode == "ours":
        with open(first, encoding="utf-8") as f:
            left = json.load(f)
        right = dcmtk_json(second)
    else:
        left, right = dcmtk_json(first), dcmtk_json(second)
    found = differences(canonical(left), canonical(right))
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()

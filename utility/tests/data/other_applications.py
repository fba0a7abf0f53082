#!/usr/bin/env python3
"""Independent writer of the other-applications list file.

Layout (little-endian, no common file header):
  u32 list version (0x40000)
  u32 entry count
  entries, each: u32 entry version, then its fields
    0x40000: name, enabled, wait, location, program, folder, key, arguments,
             only-if-not-running, window title, window class
    0x30000: name, program, folder, arguments, only-if-not-running,
             window title, window class
  texts: u32 byte count, bytes (no terminator); flags and location: 32-bit

usage: other_applications.py fixture|resaved <output path>
  fixture  a new entry, an old-version entry and a copy of the first entry
  resaved  what a reader must write back: the two distinct entries, both new
"""
import struct
import sys

LIST_VERSION = 0x40000
NEW = 0x40000
OLD = 0x30000


def text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def new_entry(e):
    return (struct.pack("<I", NEW) + text(e["name"]) + struct.pack("<iii", e["enabled"], e["wait"], e["location"])
            + text(e["program"]) + text(e["folder"]) + text(e["key"]) + text(e["arguments"])
            + struct.pack("<i", e["only"]) + text(e["title"]) + text(e["class"]))


def old_entry(e):
    return (struct.pack("<I", OLD) + text(e["name"]) + text(e["program"]) + text(e["folder"])
            + text(e["arguments"]) + struct.pack("<i", e["only"]) + text(e["title"]) + text(e["class"]))


VIEWER = {"name": "Volume viewer \u00e9", "enabled": 0, "wait": 1, "location": 2, "program": "viewer.EXE",
          "folder": "/opt/viewer", "key": "HKEY_LOCAL_MACHINE\\Software\\Orvane\\Viewer\\Folder",
          "arguments": "/f \"<<FILE(JPEG; ; NONE; <<TEMP>>/a.jpg)>>\"", "only": 1, "title": "Viewer",
          "class": "QWidget"}
EDITOR = {"name": "Editor", "program": "/usr/bin/editor", "folder": "", "arguments": "<<PATIENTNAME>>",
          "only": 0, "title": "", "class": "Edit"}
# The fields an old entry does not carry keep their defaults.
EDITOR_AS_NEW = dict(EDITOR, enabled=1, wait=0, location=0, key="")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "fixture":
        entries = [new_entry(VIEWER), old_entry(EDITOR), new_entry(dict(VIEWER, enabled=1))]
    elif kind == "resaved":
        entries = [new_entry(dict(VIEWER, enabled=1)), new_entry(EDITOR_AS_NEW)]
    else:
        raise SystemExit("unknown kind " + kind)
    with open(path, "wb") as out:
        out.write(struct.pack("<II", LIST_VERSION, len(entries)) + b"".join(entries))


if __name__ == "__main__":
    main()

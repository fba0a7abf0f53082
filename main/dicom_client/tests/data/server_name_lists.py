#!/usr/bin/env python3
"""Writes server name list files from their layout: a little-endian u32
count, then each text as a u32 byte length and its bytes (no NUL).

usage: server_name_lists.py FOLDER
"""
import struct
import sys
from pathlib import Path


def names(values, count=None):
    data = struct.pack("<I", len(values) if count is None else count)
    for value in values:
        raw = value.encode("utf-8")
        data += struct.pack("<I", len(raw)) + raw
    return data


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "empty.CFG").write_bytes(names([]))
    (folder / "three.CFG").write_bytes(names(["Archive", "PACS East", "Backup"]))
    (folder / "short.CFG").write_bytes(names(["Archive", "PACS East"], count=3))
    (folder / "cut.CFG").write_bytes(names(["Archive"])[:-2])
    (folder / "huge.CFG").write_bytes(struct.pack("<I", 0xFFFFFFFF) + names(["A"])[4:])
    (folder / "toolong.CFG").write_bytes(struct.pack("<II", 1, 65536) + b"x" * 65536)


if __name__ == "__main__":
    main()

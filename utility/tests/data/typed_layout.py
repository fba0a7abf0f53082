#!/usr/bin/env python3
"""Independent writer of the typed file layout.

Writes the common 12-byte header and one value of every typed kind, encoded
with the struct module from the layout tables (little-endian, no padding):
  header      u32 identifier first half, u32 second half, i32 version
  bool        u32 1 or 0
  point/size  two i32;  rectangle: four i32 (left, top, right, bottom)
  float/double IEEE single / double
  integers    1, 2, 4, 8 bytes
  narrow text u32 byte count, bytes (no terminator)
  wide text   u32 UTF-16 unit count, UTF-16LE units
  string array u32 count, narrow texts;  point array: u32 count, points
  sized block / blob: u32 byte count, bytes (empty blob: count 0)

usage: typed_layout.py buffered|memory <output path>
"""
import struct
import sys

IDENTIFIER = (0x4C505954, 0x54534554)
VERSION = 7


def narrow(text):
    data = text.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def wide(text):
    data = text.encode("utf-16-le")
    return struct.pack("<I", len(data) // 2) + data


def counted(data):
    return struct.pack("<I", len(data)) + data


def common_values():
    out = b""
    out += struct.pack("<ii", -5, 6)                 # point
    out += struct.pack("<ii", 7, -8)                 # size
    out += struct.pack("<iiii", 1, 2, 3, 4)          # rectangle
    out += struct.pack("<f", 3.5)
    out += struct.pack("<d", -1.25e10)
    out += struct.pack("<q", -1234567890123)
    out += struct.pack("<Q", 0xFEDCBA9876543210)
    out += struct.pack("<i", -123456)
    out += struct.pack("<I", 0xDEADBEEF)
    out += struct.pack("<h", -2)
    out += struct.pack("<H", 65535)
    out += struct.pack("<c", b"Q")
    out += struct.pack("<B", 0xAB)
    out += narrow("Quillmoss KRM \u2713")
    out += narrow("")
    return out


def buffered_file():
    out = struct.pack("<IIi", IDENTIFIER[0], IDENTIFIER[1], VERSION)
    out += struct.pack("<I", 1) + struct.pack("<I", 0)  # bool true, bool false
    out += common_values()
    out += wide("Zahn \u00fc \U0001F9B7")
    out += wide("")
    strings = ["a", "", "ccc"]
    out += struct.pack("<I", len(strings)) + b"".join(narrow(s) for s in strings)
    points = [(1, 2), (-3, -4)]
    out += struct.pack("<I", len(points)) + b"".join(struct.pack("<ii", *p) for p in points)
    out += counted(b"\x01\x02\x03")                   # sized block
    out += counted(b"blob!")                          # blob
    out += struct.pack("<I", 0)                       # empty blob
    return out


def memory_file():
    out = struct.pack("<IIi", IDENTIFIER[0], IDENTIFIER[1], VERSION)
    out += common_values()
    out += counted(b"\x01\x02\x03")                   # sized block
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("buffered", "memory"):
        sys.stderr.write(__doc__)
        return 2
    data = buffered_file() if sys.argv[1] == "buffered" else memory_file()
    with open(sys.argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

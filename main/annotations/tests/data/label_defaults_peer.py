#!/usr/bin/env python3
"""Writes and reads the label defaults file with struct, from its table of
blocks alone: an independent peer of the C++ reader and writer.

  label_defaults_peer.py write OUT JSON
      Fourteen blocks of the table's sizes, each starting with a common
      record (signature, version, the kind's bit, scheme 0, level -25,
      colour 0xFF0000, pen 4); JSON {"set": [[kind, "common"|"type", offset,
      format, value], ...], "length": bytes to keep}.
  label_defaults_peer.py read FILE
      Prints the file's length, the first word of every type record and the
      common records' scheme, colour and pen as JSON, by kind name.
"""
import json
import struct
import sys

# Kind, kind bit, type record bytes, in file order.
BLOCKS = [("measurement", 64, 272), ("pencil", 16, 56), ("arrow", 8, 84), ("callout", 512, 4156),
          ("ellipse", 2, 24), ("graphic", 32, 0), ("line", 256, 16), ("rectangle", 4, 24),
          ("text", 1, 4140), ("angle", 2048, 100), ("implant", 4096, 48), ("bisecting", 8192, 100),
          ("fourpoint", 0x4000, 64), ("relativeangle", 0x8000, 100)]
COMMON_FMT = "<IIiiIIiIIII"


def offsets():
    out, at = {}, 0
    for name, bit, size in BLOCKS:
        out[name] = (at, bit, size)
        at += 44 + size
    assert at == 9800
    return out


def write(path, spec):
    where = offsets()
    data = bytearray(9800)
    for name, (at, bit, size) in where.items():
        struct.pack_into(COMMON_FMT, data, at, 0xAEBE0000, 0x00020000, 0, 0, bit, 0, -25, 0xFF0000, 4, 0, 0)
    for name, part, offset, fmt, value in spec.get("set", []):
        at = where[name][0] + (0 if part == "common" else 44) + offset
        struct.pack_into("<" + fmt, data, at, value)
    with open(path, "wb") as f:
        f.write(bytes(data[:spec.get("length", 9800)]))


def read(path):
    data = open(path, "rb").read()
    result = {"length": len(data)}
    for name, (at, bit, size) in offsets().items():
        if at + 44 > len(data):
            break
        c = struct.unpack_from(COMMON_FMT, data, at)
        block = {"kind": c[4], "scheme": c[5], "color": c[7], "pen": c[8]}
        if size and at + 48 <= len(data):
            block["typeword"] = struct.unpack_from("<I", data, at + 44)[0]
        result[name] = block
    arrow = offsets()["arrow"][0] + 44
    if len(data) >= arrow + 12:
        result["arrow"]["width"] = struct.unpack_from("<I", data, arrow + 8)[0]
    print(json.dumps(result, sort_keys=True))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        read(sys.argv[2])

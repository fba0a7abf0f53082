#!/usr/bin/env python3
"""Reads the general enhancement's settings file from its layout (items 1 to
26, the count, the 128-byte chain entries, the invert switch) and prints it
as JSON. Exits 1 when the file is not one whole record.

  general_settings.py <file>"""
import json
import struct
import sys

ITEMS = ["i", "ii", "d", "i", "ii", "i", "i", "d", "i", "ii", "i", "ii", "d", "i", "d", "i", "d", "d", "i", "d",
         "i", "i", "d", "i", "i", "d"]
MASKED = {0, 1, 2, 3, 4, 5, 14}


def main():
    data = open(sys.argv[1], "rb").read()
    at = 0
    items = []
    for form in ITEMS:
        size = struct.calcsize("<" + form)
        if at + size > len(data):
            print("the file ends in item %d" % (len(items) + 1), file=sys.stderr)
            return 1
        value = struct.unpack_from("<" + form, data, at)
        items.append(value[0] if len(value) == 1 else list(value))
        at += size
    if at + 4 > len(data):
        print("no chain count", file=sys.stderr)
        return 1
    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    if len(data) != at + 128 * count + 4:
        print("%d bytes for %d entries and the invert switch" % (len(data) - at, count), file=sys.stderr)
        return 1
    chain = []
    for _ in range(count):
        kind, reserved = struct.unpack_from("<II", data, at)
        a = struct.unpack_from("<I", data, at + 8)[0] if kind in MASKED else struct.unpack_from("<d", data, at + 8)[0]
        (b,) = struct.unpack_from("<d", data, at + 16)
        chain.append({"type": kind, "a": a, "b": b})
        at += 128
    (invert,) = struct.unpack_from("<i", data, at)
    print(json.dumps({"items": items, "chain": chain, "invert": invert}))
    return 0


if __name__ == "__main__":
    sys.exit(main())

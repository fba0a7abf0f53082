#!/usr/bin/env python3
"""The capture plug-ins' on/off file, read and written from its layout:
a little-endian u32 count, then per plug-in an i32 state and a 1020-byte
NUL-padded file name.

  on_off_file.py read PATH             prints "state name" per record
  on_off_file.py write PATH COUNT STATE:NAME...
      COUNT is the count written (may claim more records than follow)
"""
import struct
import sys


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "read":
        with open(path, "rb") as f:
            data = f.read()
        (count,) = struct.unpack_from("<I", data, 0)
        for i in range(count):
            state, name = struct.unpack_from("<i1020s", data, 4 + 1024 * i)
            print(state, name.split(b"\0", 1)[0].decode())
        return 0
    if command == "write":
        count = int(sys.argv[3])
        out = struct.pack("<I", count)
        for item in sys.argv[4:]:
            state, name = item.split(":", 1)
            out += struct.pack("<i1020s", int(state), name.encode())
        with open(path, "wb") as f:
            f.write(out)
        return 0
    return 2


sys.exit(main())

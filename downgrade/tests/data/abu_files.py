#!/usr/bin/env python3
"""Version backup (ABU) files written and read from the layout alone: a
284-byte little-endian header (major, minor, build, creation time,
modification time, size, backup time as unsigned 32-bit numbers, then a
256-byte file name field) followed by the saved bytes.

  abu_files.py write <path> <json>   fields: major minor build ctime mtime
        backup name (text) or name_hex (the raw field, padded with zeros or
        cut to 256), data_hex or data_file (the saved bytes), size (the size
        field, default the data's length), header_only_bytes (write only the
        first n bytes of the header)
  abu_files.py read <path>           prints the header and data as lines
        "key=value" (name up to the first zero, data as hex, trailing: the
        bytes past size)
"""

import json
import struct
import sys

HEADER = struct.Struct("<7I256s")
assert HEADER.size == 284


def write(path, spec):
    if "data_file" in spec:
        with open(spec["data_file"], "rb") as f:
            data = f.read()
    else:
        data = bytes.fromhex(spec.get("data_hex", ""))
    if "name_hex" in spec:
        name = bytes.fromhex(spec["name_hex"])
    else:
        name = spec.get("name", "").encode("latin-1")
    name = (name + b"\0" * 256)[:256]
    header = HEADER.pack(spec.get("major", 0), spec.get("minor", 0), spec.get("build", 0), spec.get("ctime", 0),
                         spec.get("mtime", 0), spec.get("size", len(data)), spec.get("backup", 0), name)
    if "header_only_bytes" in spec:
        body = header[:spec["header_only_bytes"]]
    else:
        body = header + data
    with open(path, "wb") as f:
        f.write(body)


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    if len(raw) < HEADER.size:
        return {"error": "short", "length": len(raw)}
    major, minor, build, ctime, mtime, size, backup, name = HEADER.unpack_from(raw)
    data = raw[HEADER.size:HEADER.size + size]
    return {
        "major": major, "minor": minor, "build": build, "ctime": ctime, "mtime": mtime, "size": size,
        "backup": backup, "name": name.split(b"\0")[0].decode("latin-1"),
        "name_zero_filled": name[len(name.split(b"\0")[0]):] == b"\0" * (256 - len(name.split(b"\0")[0])),
        "data_hex": data.hex(), "complete": len(data) == size, "trailing": len(raw) - HEADER.size - len(data),
    }


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "read":
        for key, value in sorted(read(sys.argv[2]).items()):
            print("%s=%s" % (key, value))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

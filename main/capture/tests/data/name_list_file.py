#!/usr/bin/env python3
"""Server name list files, written from their layout: a u32 count, then
per name an i32 byte length and the bytes, little endian, no header.

    name_list_file.py write PATH NAME...   writes the names
    name_list_file.py read PATH            prints one name per line, or
                                           "damaged" when the bytes do not add up
"""
import struct
import sys


def write(path, names):
    data = struct.pack("<I", len(names))
    for name in names:
        raw = name.encode("latin-1")
        data += struct.pack("<i", len(raw)) + raw
    with open(path, "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as source:
        data = source.read()
    if len(data) < 4:
        return None
    (count,) = struct.unpack_from("<I", data, 0)
    at, names = 4, []
    for _ in range(count):
        if at + 4 > len(data):
            return None
        (length,) = struct.unpack_from("<i", data, at)
        at += 4
        if length < 0 or at + length > len(data):
            return None
        names.append(data[at:at + length].decode("latin-1"))
        at += length
    return names if at == len(data) else None


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3:])
    else:
        names = read(sys.argv[2])
        print("damaged" if names is None else "\n".join(names))

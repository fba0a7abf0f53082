#!/usr/bin/env python3
"""Extracts the dialog resources (type 5) of a Win32 .res file, as windres
writes it, each into <prefix><id>.bin.

A .res file is a sequence of entries, each DWORD aligned: DataSize, HeaderSize,
TYPE and NAME (0xFFFF + ordinal, or a NUL-terminated UTF-16 name), padding to
a DWORD, DataVersion, MemoryFlags, LanguageId, Version, Characteristics, then
DataSize bytes of data.

usage: res_dialogs.py <file.res> <prefix>
"""

import struct
import sys


def name_or_ordinal(data, at):
    if data[at:at + 2] == b"\xff\xff":
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def main():
    data = open(sys.argv[1], "rb").read()
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, p = name_or_ordinal(data, at + 8)
        name, p = name_or_ordinal(data, p)
        body = data[at + header:at + header + size]
        if kind == 5:
            with open(f"{sys.argv[2]}{name}.bin", "wb") as f:
                f.write(body)
        at += header + size
        at += -at % 4


if __name__ == "__main__":
    main()

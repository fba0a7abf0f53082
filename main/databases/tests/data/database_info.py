#!/usr/bin/env python3
"""Writer and reader of "KRMDatabaseInfo.DAT", from its layout with struct.

  database_info.py make <path> <version> [<flag1> <flag2>]
      version 1: the seven texts only; 2 and above: the two flags after them.
      The texts are "id", "name", "description", "address", "department",
      "contact" and "notes" with a non-ASCII letter in the name.
  database_info.py dump <path>
      prints the version, the seven texts (one per line) and the flags.
"""
import struct
import sys

TEXTS = ['id', 'Name \xe9', 'description', 'address', 'department', 'contact', 'notes']


def make(path, version, flags):
    out = struct.pack('<IIi', 0x21349123, 0x03921740, version)
    for text in TEXTS:
        data = text.encode('latin-1')
        out += struct.pack('<I', len(data)) + data
    if version >= 2:
        out += struct.pack('<II', *flags)
    with open(path, 'wb') as f:
        f.write(out)


def dump(path):
    data = open(path, 'rb').read()
    first, second, version = struct.unpack_from('<IIi', data, 0)
    assert (first, second) == (0x21349123, 0x03921740), 'file identifier'
    pos = 12
    texts = []
    for _ in range(7):
        (n,) = struct.unpack_from('<I', data, pos)
        pos += 4
        texts.append(data[pos:pos + n].decode('latin-1'))
        pos += n
    flags = struct.unpack_from('<II', data, pos)
    pos += 8
    assert pos == len(data), 'bytes after the flags'
    print(version)
    for text in texts:
        print(text)
    print(flags[0], flags[1])


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2], int(sys.argv[3]), [int(v) for v in sys.argv[4:6]] or [0, 0])
    else:
        dump(sys.argv[2])

#!/usr/bin/env python3
"""Writes the 496-byte extended demographics record of the tests' full
patient, laid out field by field from the record's offsets, and prints it as
hexadecimal text."""
import struct

record = bytearray(496)


def put(offset, fmt, *values):
    struct.pack_into("<" + fmt, record, offset, *values)


def text(offset, width, value):
    data = value.encode("utf-8")[: width - 1]
    record[offset:offset + width] = data + bytes(width - len(data))


put(0, "I", 496)
text(4, 64, "PAT-0042")
text(68, 128, "Doe^Jane")
put(196, "d", 25569.0)  # 1970-01-01
text(204, 8, "F")
put(212, "ff", 150.5, 65.25)
put(220, "4i", 92, 8, 0, 40)
put(236, "4i", 4, 3, 5, 4)
put(252, "QQ", (1 << 4) | (1 << 7), 1 << 8)
put(268, "6i", 7, 11, 5, 4, 6, 21)
put(292, "9I", 25, 3, 4, 0, 0, 0, 61, 1, 7)
put(328, "10i", 17, 63, 0, 0, 0, 0, 0, 0, 0, 251)
put(368, "10i", 16, 0, 26, 0, 0, 0, 0, 0, 0, 69)
put(408, "5i", 239, 7, 5, 790, 3)
put(428, "Q", (1 << 3) | (1 << 12))
put(436, "iIIII", 5, 0x3, 2, 10, 18)
put(456, "Q", 0x2 | 0x800)
put(464, "fI", 3.5, 0)
put(472, "iIIIIf", 4, 0x6, 1, 12, 16, 0.75)
print(record.hex())

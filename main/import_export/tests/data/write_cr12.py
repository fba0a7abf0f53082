#!/usr/bin/env python3
"""Writes a 12-bit monochrome CR image as a DICOM Part 10 file (explicit VR
little endian), element by element from the file format's layout, so the
conversion tests get a real modality image without a DICOM library.

  write_cr12.py OUT WIDTH HEIGHT [SOP_UID]
"""
import struct
import sys

LONG_VRS = {b'OB', b'OW', b'OF', b'SQ', b'UT', b'UN'}


def element(group, elem, vr, value):
    if isinstance(value, str):
        value = value.encode('ascii')
        if len(value) % 2:
            value += b'\0' if vr == b'UI' else b' '
    if vr in LONG_VRS:
        return struct.pack('<HH2sHI', group, elem, vr, 0, len(value)) + value
    return struct.pack('<HH2sH', group, elem, vr, len(value)) + value


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sop = sys.argv[4] if len(sys.argv) > 4 else '1.2.826.0.1.3680043.9.7777.1.1'
    cr = '1.2.840.10008.5.1.4.1.1.1'
    syntax = '1.2.840.10008.1.2.1'
    meta_body = (element(0x0002, 0x0001, b'OB', b'\0\1') +
                 element(0x0002, 0x0002, b'UI', cr) +
                 element(0x0002, 0x0003, b'UI', sop) +
                 element(0x0002, 0x0010, b'UI', syntax) +
                 element(0x0002, 0x0012, b'UI', '1.2.826.0.1.3680043.9.7777'))
    meta = element(0x0002, 0x0000, b'UL', struct.pack('<I', len(meta_body))) + meta_body
    # A diagonal ramp over the whole 12-bit range.
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += struct.pack('<H', ((x + y) * 4095) // max(1, width + height - 2))
    data = (element(0x0008, 0x0016, b'UI', cr) +
            element(0x0008, 0x0018, b'UI', sop) +
            element(0x0008, 0x0060, b'CS', 'CR') +
            element(0x0010, 0x0010, b'PN', 'Convert^Ramp') +
            element(0x0010, 0x0020, b'LO', 'QM-CONVERT') +
            element(0x0020, 0x000D, b'UI', '1.2.826.0.1.3680043.9.7777.2') +
            element(0x0020, 0x000E, b'UI', '1.2.826.0.1.3680043.9.7777.3') +
            element(0x0028, 0x0002, b'US', struct.pack('<H', 1)) +
            element(0x0028, 0x0004, b'CS', 'MONOCHROME2') +
            element(0x0028, 0x0010, b'US', struct.pack('<H', height)) +
            element(0x0028, 0x0011, b'US', struct.pack('<H', width)) +
            element(0x0028, 0x0100, b'US', struct.pack('<H', 16)) +
            element(0x0028, 0x0101, b'US', struct.pack('<H', 12)) +
            element(0x0028, 0x0102, b'US', struct.pack('<H', 11)) +
            element(0x0028, 0x0103, b'US', struct.pack('<H', 0)) +
            element(0x7FE0, 0x0010, b'OW', bytes(pixels)))
    with open(out, 'wb') as f:
        f.write(b'\0' * 128 + b'DICM' + meta + data)


if __name__ == '__main__':
    main()

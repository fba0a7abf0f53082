#!/usr/bin/env python3
"""Writes BMP files from the file layout (14-byte file header, 40-byte info
header, colour table, rows padded to 4 bytes) for the cases the usual
writers do not make: top-down rows, files cut short, run-length data that
ends early or uses an escape the reader refuses.

usage: make_bmp.py KIND PATH     (KIND: topdown24, cut8, cutrle, eobrle, deltarle)
The pixel values are fixed so that the test knows them:
  topdown24: 3 x 2, first stored row (top) red, green, blue; second white.
  cut8:      4 x 3 grey ramp palette, file ends inside the second row.
  cutrle:    4 x 3, run-length data ends without an end-of-line marker.
  eobrle:    4 x 3, first stored row (bottom) 7 7 7 7, then end of bitmap.
  deltarle:  4 x 3, a delta escape (0, 2, 1, 1).
"""
import struct
import sys


def headers(width, height, bits, compression, colours, pixel_bytes):
    table = 4 * colours
    offset = 14 + 40 + table
    file_header = struct.pack('<2sIHHI', b'BM', offset + pixel_bytes, 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, pixel_bytes,
                       3780, 3780, colours, colours)
    return file_header + info


def grey_table():
    return b''.join(struct.pack('<BBBB', i, i, i, 0) for i in range(256))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'topdown24':
        rows = [bytes([0, 0, 255, 0, 255, 0, 255, 0, 0]) + b'\0\0\0', bytes([255] * 9) + b'\0\0\0']
        data = b''.join(rows)
        out = headers(3, -2, 24, 0, 0, len(data)) + data
    elif kind == 'cut8':
        data = bytes([1, 2, 3, 4, 5, 6])
        out = headers(4, 3, 8, 0, 256, 12) + grey_table() + data
    elif kind == 'cutrle':
        data = bytes([4, 9, 0, 0, 2, 8])
        out = headers(4, 3, 8, 1, 256, len(data)) + grey_table() + data
    elif kind == 'eobrle':
        data = bytes([4, 7, 0, 0, 0, 1])
        out = headers(4, 3, 8, 1, 256, len(data)) + grey_table() + data
    elif kind == 'deltarle':
        data = bytes([0, 2, 1, 1, 0, 1])
        out = headers(4, 3, 8, 1, 256, len(data)) + grey_table() + data
    else:
        raise SystemExit('unknown kind ' + kind)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()

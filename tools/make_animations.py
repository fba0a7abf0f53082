#!/usr/bin/env python3
"""Writes the frame-sequence clips of the animation control ("AVI"
resources: a PNG strip of frames side by side with the text entries
"Frames" and "FrameInterval") and the processing box's picture.

  controls/resources/animations/file_to_computer.png
      IDR_OCTRLP_FILE2COMPUTER_AVI: 16 frames of 96 x 48, 50 ms each: a
      document flies in an arc from a folder into a computer screen.
  controls/resources/bitmaps/processing_picture.bmp
      bitmap 206, 112 x 176: the side picture of the processing box.
  platform/ui/tests/data/numbered_clip.png and
  controls/tests/data/numbered_clip.png
      12 frames of 8 x 8, 40 ms each, frame i solid red (20 i + 10, 0, i):
      tests read the frame shown from the colour.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def png(width, height, rows, texts):
    """rows: height lists of width (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    for key, value in texts:
        out += chunk(b"tEXt", key.encode("latin-1") + b"\x00" + value.encode("latin-1"))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bmp24(width, height, rows):
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):
        line = bytes(c for r, g, b in row for c in (b, g, r))
        pixels += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def strip(frames, width, height, interval):
    rows = [[px for frame in frames for px in frame[y]] for y in range(height)]
    return png(width * len(frames), height, rows, [("Frames", str(len(frames))), ("FrameInterval", str(interval))])


def canvas(width, height, colour=(0, 0, 0, 0)):
    return [[colour] * width for _ in range(height)]


def fill(picture, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(picture), y1)):
        for x in range(max(0, x0), min(len(picture[0]), x1)):
            picture[y][x] = colour


def file_to_computer():
    width, height, count = 96, 48, 16
    frames = []
    for i in range(count):
        f = canvas(width, height)
        # The folder at the left and the computer at the right.
        fill(f, 4, 24, 28, 42, (214, 170, 60, 255))
        fill(f, 4, 20, 14, 24, (214, 170, 60, 255))
        fill(f, 64, 12, 92, 34, (60, 60, 70, 255))
        fill(f, 67, 15, 89, 31, (90, 160, 230, 255))
        fill(f, 74, 34, 82, 38, (60, 60, 70, 255))
        fill(f, 68, 38, 88, 41, (60, 60, 70, 255))
        # The document on its arc, from the folder to the screen.
        t = i / (count - 1)
        x = int(12 + t * 62)
        y = int(24 - math.sin(t * math.pi) * 18)
        fill(f, x, y, x + 10, y + 13, (250, 250, 250, 255))
        for line in range(3):
            fill(f, x + 2, y + 3 + line * 3, x + 8, y + 4 + line * 3, (120, 120, 120, 255))
        frames.append(f)
    return strip(frames, width, height, 50)


def processing_picture():
    width, height = 112, 176
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            shade = int(80 + 120 * y / height)
            row.append((40, shade // 2 + 40, shade + 40 if shade + 40 < 256 else 255))
        rows.append(row)
    # A light sheet with a corner folded, standing for the images at work.
    for y in range(40, 136):
        for x in range(24, 88):
            if not (x > 72 and y < 40 + (x - 72)):
                rows[y][x] = (245, 245, 245)
    for line in range(6):
        for x in range(32, 80):
            rows[60 + line * 12][x] = (150, 150, 160)
    return bmp24(width, height, rows)


def numbered_clip():
    frames = [[[(20 * i + 10, 0, i, 255)] * 8 for _ in range(8)] for i in range(12)]
    return strip(frames, 8, 8, 40)


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    write("controls/resources/animations/file_to_computer.png", file_to_computer())
    write("controls/resources/bitmaps/processing_picture.bmp", processing_picture())
    clip = numbered_clip()
    write("platform/ui/tests/data/numbered_clip.png", clip)
    write("controls/tests/data/numbered_clip.png", clip)
    return 0


if __name__ == "__main__":
    sys.exit(main())

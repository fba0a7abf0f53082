#!/usr/bin/env python3
"""Writes the pixel fixtures into the folder given: three-frame native files
of 8-bit grey, RGB and 12-bit grey samples (7 x 5, asymmetric, each frame
different) and two BMP files (8-bit grey palette and 24-bit) for img2dcm."""
import struct
import sys

import numpy
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

ROWS, COLS, FRAMES = 5, 7, 3


def grey(frame, bits):
    y, x = numpy.mgrid[0:ROWS, 0:COLS]
    top = (1 << bits) - 1
    a = (x * 31 + y * 43 + frame * 17) % (top + 1)
    a[0, 0] = top  # the marker: brightest at the top left
    return a


def rgb(frame):
    g = grey(frame, 8)
    y, x = numpy.mgrid[0:ROWS, 0:COLS]
    return numpy.stack([g, 255 - g, (x * 40 + frame * 20) % 256], axis=-1)


def base(name):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7.2"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1143.5." + str(abs(hash(name)) % 100000)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1143.6"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1143.6.1"
    ds.Modality = "OT"
    ds.PatientName = "Pixel^Fixture"
    ds.PatientID = "PIX-1"
    ds.Rows, ds.Columns = ROWS, COLS
    ds.NumberOfFrames = FRAMES
    ds.PixelRepresentation = 0
    ds.PixelSpacing = [0.5, 0.25]
    return ds


def write_grey(folder, name, bits):
    ds = base(name)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 8 if bits == 8 else 16
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    dtype = numpy.uint8 if bits == 8 else numpy.dtype("<u2")
    ds.PixelData = numpy.stack([grey(f, bits) for f in range(FRAMES)]).astype(dtype).tobytes()
    ds.save_as(folder + "/" + name, write_like_original=False)


def write_rgb(folder, name):
    ds = base(name)
    ds.SamplesPerPixel = 3
    ds.PlanarConfiguration = 0
    ds.PhotometricInterpretation = "RGB"
    ds.BitsAllocated = ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelData = numpy.stack([rgb(f) for f in range(FRAMES)]).astype(numpy.uint8).tobytes()
    ds.save_as(folder + "/" + name, write_like_original=False)


def write_bmp(path, pixels, bits):
    """pixels: rows top-down; 8 bits with a grey palette or 24 bits (B, G, R)."""
    stride = (COLS * bits // 8 + 3) & ~3
    palette = b"".join(bytes([i, i, i, 0]) for i in range(256)) if bits == 8 else b""
    body = b""
    for row in reversed(range(ROWS)):
        line = bytes(pixels[row].astype(numpy.uint8).ravel())
        body += line + b"\0" * (stride - len(line))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, COLS, ROWS, 1, bits, 0, len(body), 2835, 2835,
                       256 if bits == 8 else 0, 0)
    open(path, "wb").write(header + info + palette + body)


folder = sys.argv[1]
write_grey(folder, "grey8.dcm", 8)
write_grey(folder, "grey12.dcm", 12)
write_rgb(folder, "rgb.dcm")
write_bmp(folder + "/grey8.bmp", grey(0, 8), 8)
write_bmp(folder + "/rgb.bmp", rgb(0)[:, :, ::-1], 24)

#!/usr/bin/env python3
"""Helpers of the image wrapper tests, over files in a folder.

corrupt IN OUT N       copy an encapsulated file with frame N's fragment
                       turned into bytes no decoder accepts
pixels-equal A B       exit 0 when both files decode to equal pixel arrays
show FILE              print the meta and identity elements and the pixel
                       array of a file, one "keyword=value" a line
"""
import os
import subprocess
import sys
import tempfile

import numpy
import pydicom
from pydicom.encaps import encapsulate, generate_pixel_data_frame


def pixel_array(path):
    """The pixels, JPEG and JPEG-LS files decoded by DCMTK first (pydicom
    has no decoder of its own for them)."""
    ds = pydicom.dcmread(path)
    syntax = str(ds.file_meta.TransferSyntaxUID)
    tool = "dcmdjpls" if syntax in ("1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81") else "dcmdjpeg"
    if syntax.startswith("1.2.840.10008.1.2.4."):
        handle, decoded = tempfile.mkstemp(suffix=".dcm")
        os.close(handle)
        try:
            subprocess.run([tool, path, decoded], check=True)
            return pydicom.dcmread(decoded).pixel_array
        finally:
            os.unlink(decoded)
    return ds.pixel_array


def corrupt(source, target, number):
    ds = pydicom.dcmread(source)
    count = int(getattr(ds, "NumberOfFrames", 1))
    frames = list(generate_pixel_data_frame(ds.PixelData, count))
    frames[number] = b"\xff" * len(frames[number])
    ds.PixelData = encapsulate(frames)
    ds.save_as(target)


def pixels_equal(a, b):
    x = pixel_array(a)
    y = pixel_array(b)
    return x.shape == y.shape and numpy.array_equal(x, y)


def show(path):
    ds = pydicom.dcmread(path)
    meta = ds.file_meta
    for keyword in ("SourceApplicationEntityTitle", "ImplementationClassUID", "ImplementationVersionName",
                    "TransferSyntaxUID", "MediaStorageSOPClassUID"):
        print("%s=%s" % (keyword, getattr(meta, keyword, "")))
    for keyword in ("SOPClassUID", "SOPInstanceUID", "StudyInstanceUID", "SeriesInstanceUID", "StationName",
                    "OperatorsName", "Rows", "Columns"):
        print("%s=%s" % (keyword, getattr(ds, keyword, "")))
    print("pixels=" + ",".join(str(v) for v in pixel_array(path).flatten().tolist()))


if __name__ == "__main__":
    if sys.argv[1] == "corrupt":
        corrupt(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "pixels-equal":
        sys.exit(0 if pixels_equal(sys.argv[2], sys.argv[3]) else 1)
    elif sys.argv[1] == "show":
        show(sys.argv[2])

#!/usr/bin/env python3
"""Real files for the pages' tests, made with pydicom and DCMTK's tools.

extraction DIR   16-bit multi-frame images in JPEG lossless, JPEG-LS and
                 JPEG 2000 (pydicom's own test file), a CT image; beside each
                 compressed file NAME.plain.dcm, an uncompressed file of the
                 frames as pydicom reads the DCMTK-decoded file (the JPEG 2000
                 file: its uncompressed original).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

TEST_FILES = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")


def new_dataset(path, modality, rows, columns, frames, bits, study=None, series=None, extra=None):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = study or generate_uid()
    ds.SeriesInstanceUID = series or generate_uid()
    ds.Modality = modality
    ds.PatientName = "PAGE^TEST"
    ds.PatientID = "P1"
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 16 if bits > 8 else 8
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    for key, value in (extra or {}).items():
        setattr(ds, key, value)
    y, x = numpy.mgrid[0:rows, 0:columns]
    planes = []
    for f in range(frames):
        plane = (x * 37 + y * 11 + f * 501) % (1 << bits)
        planes.append(plane.astype(numpy.uint16 if bits > 8 else numpy.uint8))
    ds.PixelData = numpy.stack(planes).tobytes()
    ds.save_as(path, write_like_original=False)
    return ds


def write_plain_reference(path):
    """NAME.plain.dcm: DCMTK's decoding of the file, its pixels as pydicom
    reads them written back uncompressed by pydicom."""
    ds = pydicom.dcmread(path)
    syntax = str(ds.file_meta.TransferSyntaxUID)
    tool = "dcmdjpls" if syntax in ("1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81") else "dcmdjpeg"
    handle, out = tempfile.mkstemp(suffix=".dcm")
    os.close(handle)
    try:
        subprocess.run([tool, path, out], check=True)
        decoded = pydicom.dcmread(out)
        decoded.PixelData = decoded.pixel_array.tobytes()
        decoded.save_as(path + ".plain.dcm")
    finally:
        os.unlink(out)


def extraction(folder):
    plain = os.path.join(folder, "plain16.dcm")
    new_dataset(plain, "DX", 40, 64, 3, 12)
    lossless = os.path.join(folder, "jpeg_lossless.dcm")
    subprocess.run(["dcmcjpeg", "+e1", plain, lossless], check=True)
    jpegls = os.path.join(folder, "jpeg_ls.dcm")
    subprocess.run(["dcmcjpls", plain, jpegls], check=True)
    for path in (lossless, jpegls):
        write_plain_reference(path)
    j2k = os.path.join(folder, "jpeg_2000.dcm")
    shutil.copy(os.path.join(TEST_FILES, "MR_small_jp2klossless.dcm"), j2k)
    shutil.copy(os.path.join(TEST_FILES, "MR_small.dcm"), j2k + ".plain.dcm")
    shutil.copy(os.path.join(TEST_FILES, "CT_small.dcm"), os.path.join(folder, "ct.dcm"))


if __name__ == "__main__":
    {"extraction": extraction}[sys.argv[1]](*sys.argv[2:])

#!/usr/bin/python3
"""Makes the codec tests' streams with the DICOM peers into a folder.

For each case a native DICOM image (pydicom) is compressed by DCMTK or GDCM
(dcmcjpeg, dcmcjpls, gdcmconv) and given back by the peer's decoder
(dcmdjpeg, dcmdjpls, gdcmconv --raw). Written per case: NAME.stream, the
first fragment (the bare JPEG, JPEG-LS or JPEG 2000 stream); NAME.raw, the
peer's decoded pixels, interleaved, little-endian; NAME.txt, "width height
bits samples". The images mix smooth ramps with noise, so that every coder
path runs.

usage: make_codec_corpus.py FOLDER [CASE ...]
"""
import os
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out = sys.argv[1]
wanted = set(sys.argv[2:])
os.makedirs(out, exist_ok=True)
rng = np.random.default_rng(19)


def native(path, w, h, bits, samples, signed=False):
    top = 1 << bits
    yy, xx = np.mgrid[0:h, 0:w]
    base = (xx * 7 + yy * 3) % top
    noise = rng.integers(0, top, size=(h, w))
    pixels = np.where((yy // 8) % 2 == 0, base, noise)
    if samples == 3:
        pixels = np.stack([pixels, (pixels * 3 + 17) % top, (top - 1 - pixels)], axis=-1)
    if signed:
        pixels = pixels - top // 2
    dtype = (np.int16 if signed else np.uint16) if bits > 8 else np.uint8
    pixels = pixels.astype(dtype)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "OT"
    ds.PatientName = "Codec^Test"
    ds.Rows, ds.Columns = h, w
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "MONOCHROME2" if samples == 1 else "RGB"
    if samples > 1:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = 8 if bits <= 8 else 16
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 1 if signed else 0
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def first_fragment(path):
    ds = pydicom.dcmread(path)
    return next(generate_pixel_data_frame(ds.PixelData, 1))


def pixels_of(path):
    ds = pydicom.dcmread(path)
    return ds.PixelData


CASES = {
    # name: (width, height, bits, samples, signed, compress, decompress)
    "jpeg_baseline_gray8": (67, 45, 8, 1, False, ["dcmcjpeg", "+eb"], ["dcmdjpeg"]),
    "jpeg_baseline_rgb": (64, 40, 8, 3, False, ["dcmcjpeg", "+eb"], ["dcmdjpeg"]),
    "jpeg_extended_gray12": (61, 37, 12, 1, False, ["dcmcjpeg", "+ee"], ["dcmdjpeg"]),
    "jpeg_lossless_gray8": (50, 30, 8, 1, False, ["dcmcjpeg", "+el"], ["dcmdjpeg"]),
    "jpeg_lossless_gray12": (61, 37, 12, 1, False, ["dcmcjpeg", "+el"], ["dcmdjpeg"]),
    "jpeg_lossless_gray16": (61, 37, 16, 1, False, ["dcmcjpeg", "+el"], ["dcmdjpeg"]),
    "jpeg_lossless_sv1_gray16": (40, 33, 16, 1, False, ["dcmcjpeg", "+e1"], ["dcmdjpeg"]),
    "jpeg_lossless_sv1_rgb": (40, 33, 8, 3, False, ["dcmcjpeg", "+e1"], ["dcmdjpeg"]),
    "jpegls_lossless_gray16": (61, 37, 16, 1, False, ["dcmcjpls", "+el"], ["dcmdjpls"]),
    "jpegls_lossless_rgb": (64, 40, 8, 3, False, ["dcmcjpls", "+el"], ["dcmdjpls"]),
    "jpegls_lossless_rgb_planes": (64, 40, 8, 3, False, ["dcmcjpls", "+el", "+in"], ["dcmdjpls"]),
    "jpegls_lossless_rgb_samples": (64, 40, 8, 3, False, ["dcmcjpls", "+el", "+is"], ["dcmdjpls"]),
    "jpegls_near_gray8": (67, 45, 8, 1, False, ["dcmcjpls", "+en"], ["dcmdjpls"]),
    "j2k_lossless_gray16": (61, 37, 16, 1, False, ["gdcmconv", "--j2k"], ["gdcmconv", "--raw"]),
    "j2k_lossless_signed16": (61, 37, 16, 1, True, ["gdcmconv", "--j2k"], ["gdcmconv", "--raw"]),
    "j2k_lossless_rgb": (64, 40, 8, 3, False, ["gdcmconv", "--j2k"], ["gdcmconv", "--raw"]),
    "j2k_lossy_gray8": (67, 45, 8, 1, False, ["gdcmconv", "--lossy", "--j2k"], ["gdcmconv", "--raw"]),
}

for name, (w, h, bits, samples, signed, compress, decompress) in CASES.items():
    if wanted and name not in wanted:
        continue
    source = f"{out}/{name}_native.dcm"
    coded = f"{out}/{name}_coded.dcm"
    back = f"{out}/{name}_back.dcm"
    native(source, w, h, bits, samples, signed)
    run(*compress, source, coded)
    run(*decompress, coded, back)
    open(f"{out}/{name}.stream", "wb").write(first_fragment(coded))
    open(f"{out}/{name}.raw", "wb").write(pixels_of(back))
    open(f"{out}/{name}.txt", "w").write(f"{w} {h} {bits} {samples}\n")

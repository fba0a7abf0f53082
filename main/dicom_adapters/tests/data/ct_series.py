#!/usr/bin/env python3
"""CT fixtures and checks of the multi-frame tests.

make FOLDER PREFIX COUNT FIRST [ODD]   COUNT single-frame CT slices numbered
    from FIRST, z falling as the instance number rises; slice ODD (0-based)
    gets other Rows, so the series is mixed
volume VOLUME FOLDER PREFIX            exit 0 when the volume's frames equal
    the slices of the prefix in rising z
split FOLDER SOURCE                    print uid, instance number and z of the
    files IMG0001.DCM ... in the folder, one line each, and the source's UID
threeframes PATH                       a 3-frame CT with z 10, thickness 2
"""
import glob
import os
import subprocess
import sys
import tempfile

import numpy
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

STUDY = "1.2.826.0.1.3680043.2.1143.70"
ROWS, COLS = 6, 8


def ct(uid, instance, z, rows=ROWS, frames=1):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = uid
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = uid
    ds.StudyInstanceUID = STUDY
    ds.SeriesInstanceUID = STUDY + ".1"
    ds.Modality = "CT"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.PatientName = "Ct^Fixture"
    ds.PatientID = "CT-1"
    ds.InstanceNumber = instance
    ds.ImagePositionPatient = [0, 0, z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.SliceThickness = 2
    ds.SliceLocation = z
    ds.PixelSpacing = [0.5, 0.5]
    ds.Rows, ds.Columns = rows, COLS
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 12, 11
    ds.PixelRepresentation = 0
    ds.RescaleIntercept, ds.RescaleSlope = -1024, 1
    ds.WindowCenter, ds.WindowWidth = 40, 400
    if frames > 1:
        ds.NumberOfFrames = frames
    y, x = numpy.mgrid[0:rows, 0:COLS]
    pixels = numpy.stack([(x * 100 + y * 7 + (instance + f) * 31) % 4096 for f in range(frames)])
    ds.PixelData = pixels.astype("<u2").tobytes()
    return ds


def decoded(path):
    ds = pydicom.dcmread(path)
    if str(ds.file_meta.TransferSyntaxUID).startswith("1.2.840.10008.1.2.4."):
        handle, plain = tempfile.mkstemp(suffix=".dcm")
        os.close(handle)
        tool = "dcmdjpls" if str(ds.file_meta.TransferSyntaxUID) in ("1.2.840.10008.1.2.4.80",
                                                                     "1.2.840.10008.1.2.4.81") else "dcmdjpeg"
        subprocess.run([tool, path, plain], check=True)
        ds = pydicom.dcmread(plain)
        os.unlink(plain)
    return ds


def main():
    command = sys.argv[1]
    if command == "make":
        folder, prefix, count, first = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
        odd = int(sys.argv[6]) if len(sys.argv) > 6 else -1
        for i in range(count):
            instance = first + i
            ds = ct("%s.%d" % (STUDY, 100 + instance), instance, 50.0 - 2.5 * i, ROWS + 2 if i == odd else ROWS)
            ds.save_as("%s/%s%02d.dcm" % (folder, prefix, i), write_like_original=False)
    elif command == "volume":
        volume = decoded(sys.argv[2])
        slices = [decoded(p) for p in sorted(glob.glob("%s/%s*.dcm" % (sys.argv[3], sys.argv[4])))]
        slices.sort(key=lambda s: float(s.ImagePositionPatient[2]))
        frames = volume.pixel_array
        expected = numpy.stack([s.pixel_array for s in slices])
        if frames.shape != expected.shape or not numpy.array_equal(frames, expected):
            print("frames differ: %s against %s" % (frames.shape, expected.shape))
            sys.exit(1)
        print("frames=%d" % int(volume.NumberOfFrames))
    elif command == "split":
        for path in sorted(glob.glob(sys.argv[2] + "/IMG*.DCM")):
            ds = pydicom.dcmread(path)
            print("%s %s %s %s %s" % (os.path.basename(path), ds.SOPInstanceUID, ds.file_meta.MediaStorageSOPInstanceUID,
                                      ds.InstanceNumber, float(ds.ImagePositionPatient[2])))
    elif command == "threeframes":
        ds = ct(STUDY + ".900", 1, 10.0, frames=3)
        ds.save_as(sys.argv[2], write_like_original=False)


main()

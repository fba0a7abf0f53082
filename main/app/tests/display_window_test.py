#!/usr/bin/env python3
"""The grey scale a stored image is shown with, through the real QuillmossKRM
command line under Xvfb: CONVERT turns DICOM images into JPEG pictures through
the same display path as the thumbnails and the viewer, and each picture is
compared with the display values worked out here from the stored samples.

Images without Window Center are shown over the range their samples really
take after the modality rescale (a CT, an MR and a 16-bit DX, each written
here with pydicom); an image with a stored window keeps that window.

  display_window_test.py <QuillmossKRM> <source root>

A missing Xvfb, xdotool, ImageMagick or a Python with pydicom and numpy fails
the test under CI and skips it (exit 77) elsewhere."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convert_test  # noqa: E402  (CONVERT through the command line)
import import_test  # noqa: E402  (a Python with pydicom)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail

# Writes the case's image and prints its expected display values (0..255,
# row by row) as JSON.
WRITER = r"""
import json, sys
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

case, out = sys.argv[1], sys.argv[2]
if case in ("ct", "mr", "mr-window"):
    d = pydicom.dcmread(get_testdata_file("CT_small.dcm" if case == "ct" else "MR_small.dcm"))
    if case != "mr-window":
        for keyword in ("WindowCenter", "WindowWidth", "WindowCenterWidthExplanation"):
            if keyword in d:
                delattr(d, keyword)
else:
    # A 16-bit DX whose samples use a small part of the 16-bit range.
    d = Dataset()
    d.file_meta = FileMetaDataset()
    d.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.1"
    d.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    d.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    d.SOPClassUID = d.file_meta.MediaStorageSOPClassUID
    d.SOPInstanceUID = d.file_meta.MediaStorageSOPInstanceUID
    d.Modality = "DX"
    d.PatientName = "Window^Ramp"
    d.PatientID = "QM-WINDOW"
    d.StudyInstanceUID = generate_uid()
    d.SeriesInstanceUID = generate_uid()
    d.SamplesPerPixel = 1
    d.PhotometricInterpretation = "MONOCHROME2"
    d.Rows, d.Columns = 96, 160
    d.BitsAllocated, d.BitsStored, d.HighBit, d.PixelRepresentation = 16, 16, 15, 0
    d.RescaleSlope, d.RescaleIntercept = 1, 0
    y, x = np.mgrid[0:96, 0:160]
    d.PixelData = (1200 + (x * 37 + y * 11) % 2600).astype("<u2").tobytes()
d.save_as(out, write_like_original=False)
d = pydicom.dcmread(out)
values = d.pixel_array.astype(np.float64)
values = values * float(d.get("RescaleSlope", 1)) + float(d.get("RescaleIntercept", 0))
if "WindowCenter" in d:
    def first(v):
        return float(v[0]) if isinstance(v, pydicom.multival.MultiValue) else float(v)
    c, w = first(d.WindowCenter), first(d.WindowWidth)
    # The linear window function of the VOI LUT.
    shown = ((values - (c - 0.5)) / (w - 1) + 0.5)
else:
    low, high = values.min(), values.max()
    shown = (values - low) / (high - low)
shown = np.clip(shown, 0, 1) * 255
print(json.dumps({"width": int(d.Columns), "height": int(d.Rows), "values": shown.round().astype(int).ravel().tolist()}))
"""

CASES = ["ct", "mr", "dx16", "mr-window"]


def picture_values(path):
    """The JPEG's grey values row by row, read by ImageMagick."""
    result = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "gray:-"], capture_output=True)
    if result.returncode != 0:
        fail("ImageMagick could not read %s: %s" % (path, result.stderr.decode(errors="replace")))
    return list(result.stdout)


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "convert", "identify")] + \
            [("a Python with pydicom and numpy", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-window-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        files = os.path.join(base, "files")
        os.makedirs(files)
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        result = os.path.join(files, "result.txt")
        faults = []
        for case in CASES:
            source = os.path.join(files, case + ".dcm")
            written = subprocess.run([python, "-c", WRITER, case, source], capture_output=True, text=True)
            if written.returncode != 0:
                fail("writing the %s image: %s" % (case, written.stderr))
            expected = json.loads(written.stdout)
            target = os.path.join(files, case + ".jpg")
            answer = convert_test.convert(program, env, source, target, result, "", 100)
            if answer != "Success":
                fail("CONVERT %s answered %r" % (case, answer))
            size = convert_test.identify(target).split()[1]
            if size != "%dx%d" % (expected["width"], expected["height"]):
                fail("the %s picture is %s" % (case, size))
            shown = picture_values(target)
            want = expected["values"]
            if len(shown) != len(want):
                fail("the %s picture has %d values for %d pixels" % (case, len(shown), len(want)))
            difference = sum(abs(a - b) for a, b in zip(shown, want)) / len(want)
            spread = max(shown) - min(shown)
            print("%s: mean difference %.2f, shown from %d to %d" % (case, difference, min(shown), max(shown)))
            if difference > 2.0 or spread < 200 and case != "mr-window":
                faults.append("%s: mean difference %.2f from the expected grey scale, shown from %d to %d"
                              % (case, difference, min(shown), max(shown)))
        if faults:
            fail("; ".join(faults))
        if run.process.poll() is not None:
            fail("the program ended during the conversions")
        run.xdotool("windowfocus", "--sync", main_window)
        run.key("Escape")
        code = run.wait_exit()
        if code != 0:
            fail("exit code %d after the conversions" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Real files for the pages' tests, made with pydicom and DCMTK's tools.

extraction DIR   16-bit multi-frame images in JPEG lossless, JPEG-LS and
                 JPEG 2000 (pydicom's own test file), a CT image; beside each
                 compressed file NAME.plain.dcm, an uncompressed file of the
                 frames as pydicom reads the DCMTK-decoded file (the JPEG 2000
                 file: its uncompressed original).
page DIR         about twenty files the retrieved-images page opens, listed in
                 DIR/files.txt in order: pydicom's test files, img2dcm output
                 re-encoded by dcmcjpeg, dcmcjpls and dcmcrle, a 30-frame
                 image, a ghosted and a retaken image, a pdf2dcm PDF, an
                 stl2dcm STL and a dataset without pixel data.
saving DIR       original.dcm, an 8-bit intraoral image of equipment
                 "Acme"/"X1" large enough for a stamp, derived.dcm, a
                 derived image of it, and spaced.dcm, one more of that
                 equipment with Imager Pixel Spacing 0.1 x 0.1 mm.
pixels FILE RAW  exits 0 when FILE's pixels as pydicom reads them equal the
                 bytes of RAW (rows top down, no padding).
cine DIR         frames30.dcm and frames25.dcm, two cine loops of their own series,
                 each frame of its own grey (frame i: 8 i + 7), series dated
                 2024-01-02 12:00 and 2024-03-05 08:30, and ct.dcm, a
                 one-frame CT image.
single DIR       six images of one patient for the single-image page, listed
                 in DIR/files.txt: 8-bit grey images of an asymmetric ramp
                 (40 x 64, 32 x 48), pydicom's 16-bit MR image, a ghosted and
                 a retaken image between them, and an img2dcm colour image.
standings DIR    normal.dcm, localizer.dcm, retaken.dcm and ghosted.dcm:
                 intraoral images of one series whose Image Type is
                 ORIGINAL\\PRIMARY, ORIGINAL\\LOCALIZER, and PRIMARY with
                 the term RETAKEN or GHOSTED.
dicomdir DIR     ten images of one patient for the DICOMDIR export, listed in
                 DIR/files.txt: eight CR images (Modalities in Study CR), a CT
                 image whose Modalities in Study is CT\\PR and an OT image
                 without Modalities in Study.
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


def write_bmp(path, width, height, bits):
    import struct
    row = ((width * bits // 8) + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256)) if bits == 8 else b""
    offset = 14 + 40 + len(palette)
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            if bits == 8:
                line.append((x * 4 + y * 2) % 256)
            else:
                line += bytes(((x * 3) % 256, (y * 5) % 256, ((x + y) * 2) % 256))
        pixels += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       256 if bits == 8 else 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + palette + pixels)


def write_pdf(path):
    body = b"BT /F1 18 Tf 20 100 Td (Report) Tj ET"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(body) + body + b"\nendstream"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, obj in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + obj + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def write_stl(path):
    import struct
    triangles = [((0, 0, 1), (0, 0, 0), (10, 0, 0), (0, 10, 0)), ((0, 0, 1), (10, 0, 0), (10, 10, 0), (0, 10, 0))]
    with open(path, "wb") as f:
        f.write(b"\0" * 80 + struct.pack("<I", len(triangles)))
        for triangle in triangles:
            for vertex in triangle:
                f.write(struct.pack("<fff", *vertex))
            f.write(b"\0\0")


def page(folder):
    names = []
    for name in ("CT_small.dcm", "MR_small.dcm", "MR_small_RLE.dcm", "MR_small_jpeg_ls_lossless.dcm",
                 "MR_small_jp2klossless.dcm", "JPEG2000.dcm", "JPEG-lossy.dcm", "SC_rgb_small_odd.dcm",
                 "SC_rgb_rle.dcm", "SC_rgb_jpeg_dcmtk.dcm", "SC_rgb_rle_2frame.dcm"):
        shutil.copy(os.path.join(TEST_FILES, name), os.path.join(folder, name))
        names.append(name)
    study = generate_uid()
    series = generate_uid()
    for bits in (8, 24):
        bmp = os.path.join(folder, "picture%d.bmp" % bits)
        write_bmp(bmp, 48, 32, bits)
        plain = os.path.join(folder, "img2dcm%d.dcm" % bits)
        subprocess.run(["img2dcm", "-i", "BMP", "-k", "Modality=IO", "-k", "PatientName=PAGE^TEST",
                        "-k", "StudyInstanceUID=" + study, "-k", "SeriesInstanceUID=" + series, bmp, plain],
                       check=True)
        names.append(os.path.basename(plain))
        for tool in ("dcmcjpeg", "dcmcjpls", "dcmcrle"):
            if bits == 24 and tool != "dcmcjpeg":
                continue
            target = os.path.join(folder, "%s%d.dcm" % (tool, bits))
            subprocess.run([tool, plain, target], check=True)
            names.append(os.path.basename(target))
    new_dataset(os.path.join(folder, "frames30.dcm"), "XA", 24, 32, 30, 8)
    names.append("frames30.dcm")
    new_dataset(os.path.join(folder, "ghosted.dcm"), "IO", 20, 30, 1, 8,
                extra={"ImageType": ["ORIGINAL", "PRIMARY", "", "GHOSTED"]})
    names.append("ghosted.dcm")
    new_dataset(os.path.join(folder, "retaken.dcm"), "IO", 20, 30, 1, 8,
                extra={"ImageType": ["ORIGINAL", "PRIMARY", "", "RETAKEN"]})
    names.append("retaken.dcm")
    pdf = os.path.join(folder, "report.pdf")
    write_pdf(pdf)
    subprocess.run(["pdf2dcm", "--title", "Report", "--patient-name", "PAGE^TEST", pdf,
                    os.path.join(folder, "pdf2dcm.dcm")], check=True)
    names.append("pdf2dcm.dcm")
    stl = os.path.join(folder, "model.stl")
    write_stl(stl)
    subprocess.run(["stl2dcm", "--title", "Model.STL", "--patient-name", "PAGE^TEST",
                    "--manufacturer", "Test", "--manufacturer-model", "T1", "--device-serial", "1",
                    "--software-versions", "1", stl, os.path.join(folder, "stl2dcm.dcm")], check=True)
    names.append("stl2dcm.dcm")
    no_pixels = os.path.join(folder, "no_pixels.dcm")
    ds = new_dataset(no_pixels, "OT", 8, 8, 1, 8)
    del ds.PixelData
    ds.save_as(no_pixels, write_like_original=False)
    names.append("no_pixels.dcm")
    with open(os.path.join(folder, "files.txt"), "w") as listing:
        listing.write("\n".join(names) + "\n")


def saving(folder):
    study, series = generate_uid(), generate_uid()
    equipment = {"Manufacturer": "Acme", "ManufacturerModelName": "X1", "InstanceNumber": 1,
                 "ContentDate": "20240102", "ContentTime": "101500"}
    original = new_dataset(os.path.join(folder, "original.dcm"), "IO", 200, 256, 1, 8, study, series, equipment)
    derived = dict(equipment)
    derived["ImageType"] = ["DERIVED", "PRIMARY"]
    ds = new_dataset(os.path.join(folder, "derived.dcm"), "IO", 200, 256, 1, 8, study, series, derived)
    item = pydicom.Dataset()
    item.ReferencedSOPClassUID = original.SOPClassUID
    item.ReferencedSOPInstanceUID = original.SOPInstanceUID
    ds.SourceImageSequence = [item]
    ds.save_as(os.path.join(folder, "derived.dcm"), write_like_original=False)
    spaced = dict(equipment)
    spaced["ImagerPixelSpacing"] = ["0.1", "0.1"]
    new_dataset(os.path.join(folder, "spaced.dcm"), "IO", 200, 256, 1, 8, study, series, spaced)


def pixels(path, raw):
    with open(raw, "rb") as source:
        expected = source.read()
    ds = pydicom.dcmread(path)
    if ds.file_meta.TransferSyntaxUID.is_compressed:
        # pydicom decodes JPEG only with plug-ins Debian lacks: DCMTK decodes.
        handle, plain = tempfile.mkstemp(suffix=".dcm")
        os.close(handle)
        try:
            subprocess.run(["dcmdjpeg", path, plain], check=True)
            ds = pydicom.dcmread(plain)
        finally:
            os.unlink(plain)
    actual = ds.pixel_array.astype(numpy.uint8).tobytes()
    if actual != expected:
        print("pixels differ: %d bytes against %d" % (len(actual), len(expected)))
        sys.exit(1)


def cine(folder):
    for frames, date, time in ((30, "20240102", "120000"), (25, "20240305", "083000")):
        extra = {"SeriesDate": date, "SeriesTime": time, "SeriesDescription": "LOOP %d" % frames}
        ds = new_dataset(os.path.join(folder, "frames%d.dcm" % frames), "XA", 16, 24, frames, 8, extra=extra)
        ds.PixelData = b"".join(bytes([8 * f + 7]) * (16 * 24) for f in range(frames))
        ds.save_as(os.path.join(folder, "frames%d.dcm" % frames), write_like_original=False)
    new_dataset(os.path.join(folder, "ct.dcm"), "CT", 16, 16, 1, 8).save_as(os.path.join(folder, "ct.dcm"),
                                                                          write_like_original=False)


def single(folder):
    study = generate_uid()
    series = generate_uid()
    names = []

    def add(name, **kwargs):
        new_dataset(os.path.join(folder, name), "IO", study=study, series=series, **kwargs)
        names.append(name)

    add("first.dcm", rows=40, columns=64, frames=1, bits=8)
    add("second.dcm", rows=32, columns=48, frames=1, bits=8)
    add("ghosted.dcm", rows=20, columns=30, frames=1, bits=8,
        extra={"ImageType": ["ORIGINAL", "PRIMARY", "", "GHOSTED"]})
    shutil.copy(os.path.join(TEST_FILES, "MR_small.dcm"), os.path.join(folder, "MR_small.dcm"))
    names.append("MR_small.dcm")
    add("retaken.dcm", rows=20, columns=30, frames=1, bits=8,
        extra={"ImageType": ["ORIGINAL", "PRIMARY", "", "RETAKEN"]})
    bmp = os.path.join(folder, "colour.bmp")
    write_bmp(bmp, 48, 32, 24)
    subprocess.run(["img2dcm", "-i", "BMP", "-k", "Modality=IO", "-k", "PatientName=PAGE^TEST", "-k", "PatientID=P1",
                    "-k", "ImageType=ORIGINAL\\PRIMARY", "-k", "StudyInstanceUID=" + study, bmp, os.path.join(folder, "colour.dcm")], check=True)
    names.append("colour.dcm")
    with open(os.path.join(folder, "files.txt"), "w") as listing:
        listing.write("\n".join(names) + "\n")


def standings(folder):
    study = generate_uid()
    series = generate_uid()
    kinds = {
        "normal.dcm": ["ORIGINAL", "PRIMARY"],
        "localizer.dcm": ["ORIGINAL", "LOCALIZER"],
        "retaken.dcm": ["ORIGINAL", "PRIMARY", "", "RETAKEN"],
        "ghosted.dcm": ["ORIGINAL", "PRIMARY", "", "GHOSTED"],
    }
    for number, (name, image_type) in enumerate(kinds.items(), 1):
        new_dataset(os.path.join(folder, name), "IO", 24, 32, 1, 8, study=study, series=series,
                    extra={"ImageType": image_type, "InstanceNumber": number})


def dicomdir(folder):
    study = generate_uid()
    names = []
    # What the study and series records of a DICOMDIR require.
    records = {"StudyDate": "20240102", "StudyTime": "101500", "StudyID": "7", "AccessionNumber": "A7",
               "StudyDescription": "Export", "SeriesNumber": 1}
    for number in range(1, 9):
        name = "cr%d.dcm" % number
        new_dataset(os.path.join(folder, name), "CR", 20 + number, 30, 1, 8, study=study,
                    extra=dict(records, ModalitiesInStudy=["CR"], InstanceNumber=number))
        names.append(name)
    new_dataset(os.path.join(folder, "ct.dcm"), "CT", 32, 32, 1, 12, study=study,
                extra=dict(records, ModalitiesInStudy=["CT", "PR"], InstanceNumber=9))
    names.append("ct.dcm")
    new_dataset(os.path.join(folder, "other.dcm"), "OT", 16, 24, 1, 8, study=study,
                extra=dict(records, InstanceNumber=10))
    names.append("other.dcm")
    with open(os.path.join(folder, "files.txt"), "w") as listing:
        listing.write("\n".join(names) + "\n")


def fileset(dicomdir_path):
    """Prints each instance of the DICOMDIR's file set: its SOP Instance UID
    and the file it names, one per line."""
    from pydicom.fileset import FileSet
    for instance in FileSet(pydicom.dcmread(dicomdir_path)):
        print(instance.SOPInstanceUID, instance.path)


def samepixels(first, second):
    """Exits 0 when both files' pixels, as pydicom decodes them, are equal."""
    a = pydicom.dcmread(first).pixel_array
    b = pydicom.dcmread(second).pixel_array
    sys.exit(0 if a.shape == b.shape and (a == b).all() else 1)


if __name__ == "__main__":
    {"dicomdir": dicomdir, "fileset": fileset, "samepixels": samepixels, "standings": standings, "extraction": extraction, "page": page, "saving": saving, "pixels": pixels, "single": single, "cine": cine}[sys.argv[1]](*sys.argv[2:])

#!/usr/bin/env bash
# Makes DICOM files with DCMTK into the given folder: each text dump of
# corpus/ in explicit, implicit and big-endian VR (dump2dcm) and deflated
# (dcmconv), and a small RGB image (img2dcm from a BMP) native, JPEG, RLE,
# implicit and big-endian; sequences without items made by dump2dcm and
# pydicom in each of those forms (empty_*.dcm). The DICOM reader's
# interoperability tests, fuzz seeds and benchmark read them. Also grey 8-bit, grey 16-bit and RGB images
# (pydicom) compressed with dcmcrle and given back by dcmdrle, each with the
# bytes of its RLE frame (rle_*.rle), the pixels dcmdrle gives back,
# interleaved (rle_*.raw), and its size (rle_*.txt: width height bits samples),
# for the raw decoder's tests.
# With --images it makes instead the image fixtures of the DICOM image tests
# (make_images below).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_dcmtk_corpus.sh FOLDER [--images]}
mkdir -p "$out"

# Image fixtures (pydicom), each native as image_<name>.dcm, with the same
# pixels in every compressed form DCMTK and GDCM make from it
# (image_<name>.<form>.dcm) and what their own decompressors give back
# (image_<name>.<form>.back.dcm); display.txt lists the fixtures whose
# dcm2pnm +Wi 1 rendering (image_<name>.pgm) the display must match, and
# forms.txt every compressed file with its fixture and form.
make_images() {
  /usr/bin/python3 - "$out" <<'PY'
import sys
import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
out = sys.argv[1]
rng = np.random.default_rng(19)
def save(name, pixels, photometric="MONOCHROME2", bits=8, stored=None, signed=False, sop="1.2.840.10008.5.1.4.1.1.7",
         frames=1, extra=None):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = sop
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.PatientName = "Image^Fixture"
    ds.PatientID = "19"
    ds.Modality = {"1.2.840.10008.5.1.4.1.1.1": "CR", "1.2.840.10008.5.1.4.1.1.2": "CT"}.get(sop, "OT")
    ds.ConversionType = "WSD"
    samples = 3 if photometric == "RGB" else 1
    h, w = pixels.shape[-3:-1] if samples == 3 else pixels.shape[-2:]
    ds.Rows, ds.Columns = h, w
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = photometric
    if samples > 1:
        ds.PlanarConfiguration = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.BitsAllocated = bits
    ds.BitsStored = stored or bits
    ds.HighBit = (stored or bits) - 1
    ds.PixelRepresentation = 1 if signed else 0
    for key, value in (extra or {}).items():
        setattr(ds, key, value)
    ds.PixelData = pixels.astype(pixels.dtype.newbyteorder("<")).tobytes()
    ds.save_as(f"{out}/image_{name}.dcm", write_like_original=False)
def smooth(h, w, top, noise):
    y, x = np.mgrid[0:h, 0:w]
    field = (np.sin(x / 17.0) + np.cos(y / 11.0) + 2) / 4 * top
    return np.clip(field + rng.normal(0, noise, (h, w)), 0, top).astype(np.int64)
save("gray8", smooth(96, 120, 255, 6).astype(np.uint8))
save("cr12", smooth(200, 160, 4095, 40).astype(np.uint16), bits=16, stored=12, sop="1.2.840.10008.5.1.4.1.1.1",
     extra={"RescaleSlope": "1", "RescaleIntercept": "0", "WindowCenter": "2000", "WindowWidth": "2500",
            "ViewPosition": "AP", "PatientOrientation": ""})
ct = smooth(128, 128, 3000, 30) - 1000
save("ct16s", ct.astype(np.int16), bits=16, signed=True, sop="1.2.840.10008.5.1.4.1.1.2",
     extra={"RescaleSlope": "1", "RescaleIntercept": "-1024", "WindowCenter": "-600", "WindowWidth": "1500"})
save("mono1", smooth(100, 90, 4095, 20).astype(np.uint16), photometric="MONOCHROME1", bits=16, stored=12,
     extra={"PresentationLUTShape": "IDENTITY", "WindowCenter": "2048", "WindowWidth": "4096"})
save("mono1inverse", smooth(100, 90, 4095, 20).astype(np.uint16), photometric="MONOCHROME1", bits=16, stored=12,
     extra={"PresentationLUTShape": "INVERSE", "WindowCenter": "1500", "WindowWidth": "3000"})
save("mono1plain", smooth(100, 90, 4095, 20).astype(np.uint16), photometric="MONOCHROME1", bits=16, stored=12,
     extra={"WindowCenter": "2048", "WindowWidth": "4096"})
rgb = np.stack([smooth(64, 80, 255, 4), smooth(64, 80, 255, 4)[::-1], smooth(64, 80, 255, 4)[:, ::-1]], axis=-1)
save("rgb", rgb.astype(np.uint8), photometric="RGB")
save("frames16", np.stack([smooth(48, 64, 65535, 300) for _ in range(4)]).astype(np.uint16), bits=16, frames=4)
PY
  printf '%s\n' cr12 ct16s mono1 mono1inverse mono1plain >"$out/display.txt"
  : >"$out/forms.txt"
  # fixture form decompressor compressor arguments...: a form the
  # compressor cannot make of the fixture is left out.
  form() {
    local name=$1 form=$2 back=$3
    shift 3
    "$@" "$out/image_$name.dcm" "$out/image_$name.$form.dcm" >/dev/null 2>&1 || return 0
    case $back in
      gdcmconv) gdcmconv --raw "$out/image_$name.$form.dcm" "$out/image_$name.$form.back.dcm" ;;
      *) "$back" "$out/image_$name.$form.dcm" "$out/image_$name.$form.back.dcm" ;;
    esac
    echo "$name $form" >>"$out/forms.txt"
  }
  # Forms whose name holds "lossy" may differ by one level from their
  # decompressor's pixels; every other form must give them exactly.
  for name in gray8 cr12 ct16s mono1 rgb frames16; do
    form "$name" rle dcmdrle dcmcrle
    form "$name" jpeg_lossless dcmdjpeg dcmcjpeg +el
    form "$name" jpeg_sv1 dcmdjpeg dcmcjpeg +e1
    form "$name" jpls_lossless dcmdjpls dcmcjpls +el
    form "$name" jpls_near dcmdjpls dcmcjpls +en
    form "$name" j2k gdcmconv gdcmconv --j2k
    form "$name" j2k_irreversible gdcmconv gdcmconv --lossy --j2k
  done
  for name in gray8 rgb; do
    form "$name" jpeg_baseline_lossy dcmdjpeg dcmcjpeg +eb
  done
  for name in cr12 mono1; do
    form "$name" jpeg_extended dcmdjpeg dcmcjpeg +ee
  done
  # DCMTK 3.6.7's dcm2pnm reads native data only: its JPEG and JPEG-LS
  # builds render the compressed forms.
  for name in $(cat "$out/display.txt"); do
    [ -f "$out/image_$name.jpeg_lossless.dcm" ] || form "$name" jpeg_lossless dcmdjpeg dcmcjpeg +el
    [ -f "$out/image_$name.jpls_lossless.dcm" ] || form "$name" jpls_lossless dcmdjpls dcmcjpls +el
    dcm2pnm +Wi 1 "$out/image_$name.dcm" "$out/image_$name.pgm"
    dcmj2pnm +Wi 1 "$out/image_$name.jpeg_lossless.dcm" "$out/image_$name.jpeg_lossless.pgm"
    dcml2pnm +Wi 1 "$out/image_$name.jpls_lossless.dcm" "$out/image_$name.jpls_lossless.pgm"
  done
  # The pixels each decompressor gave back, every frame, interleaved, little-endian.
  /usr/bin/python3 - "$out" <<'PY'
import sys
import numpy as np
import pydicom
out = sys.argv[1]
for line in open(f"{out}/forms.txt"):
    name, form = line.split()
    back = pydicom.dcmread(f"{out}/image_{name}.{form}.back.dcm")
    pixels = back.pixel_array
    open(f"{out}/image_{name}.{form}.raw", "wb").write(pixels.astype(pixels.dtype.newbyteorder("<")).tobytes())
PY
}

if [ "${2:-}" = "--images" ]; then
  make_images
  exit 0
fi
for dump in "$here"/corpus/*.dump; do
  name=$(basename "$dump" .dump)
  dump2dcm +te "$dump" "$out/${name}_explicit.dcm"
  dump2dcm +ti "$dump" "$out/${name}_implicit.dcm"
  dump2dcm +tb "$dump" "$out/${name}_big.dcm"
  dcmconv +td "$out/${name}_explicit.dcm" "$out/${name}_deflated.dcm"
done
# Sequences without items in every form a peer writes them: undefined
# lengths (dump2dcm -e), pydicom's writing in each byte order and encoding,
# and the pixel data compressed (RLE, JPEG).
dump2dcm +te -e "$here/corpus/empty_sequences.dump" "$out/empty_sequences_undefined.dcm"
/usr/bin/python3 - "$out" <<'PY'
import sys
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import (ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian,
                         DeflatedExplicitVRLittleEndian)
out = sys.argv[1]
ds = Dataset()
ds.ImageType = ["ORIGINAL", "PRIMARY"]
ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.77.1.4"  # VL photograph: (0040,0555) is Type 2
ds.SOPInstanceUID = "1.2.826.0.1.3680043.2.1143.56.1"
ds.StudyDate, ds.StudyTime, ds.AccessionNumber, ds.Modality = "20240103", "101112", "", "XC"
ds.Manufacturer, ds.ReferringPhysicianName = "", ""
ds.ReferencedPerformedProcedureStepSequence = Sequence()
region = Dataset()
region.CodeValue, region.CodingSchemeDesignator, region.CodeMeaning = "T-D1100", "SRT", "Head"
region.AnatomicRegionModifierSequence = Sequence()
ds.AnatomicRegionSequence = Sequence([region])
ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = "Empty^Pydicom", "ES-2", "", ""
ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1143.56.2"
ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1143.56.3"
ds.StudyID, ds.SeriesNumber, ds.InstanceNumber, ds.PatientOrientation = "", 1, 1, ""
ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, "RGB", 0
ds.Rows = ds.Columns = 2
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
ds.LossyImageCompression = "00"
request = Dataset()
request.ScheduledProtocolCodeSequence = Sequence()
request.ScheduledProcedureStepID, request.RequestedProcedureID = "SPS1", "RP1"
ds.RequestAttributesSequence = Sequence([request])
ds.AcquisitionContextSequence = Sequence()
ds.PixelData = bytes(range(12, 24))
for name, syntax in (("explicit", ExplicitVRLittleEndian), ("implicit", ImplicitVRLittleEndian),
                     ("big", ExplicitVRBigEndian), ("deflated", DeflatedExplicitVRLittleEndian)):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(f"{out}/empty_pydicom_{name}.dcm", write_like_original=False)
PY
dcmcrle "$out/empty_pydicom_explicit.dcm" "$out/empty_pydicom_rle.dcm"
dcmcjpeg "$out/empty_pydicom_explicit.dcm" "$out/empty_pydicom_jpeg.dcm"
bmp=$(mktemp --suffix=.bmp)
trap 'rm -f "$bmp"' EXIT
/usr/bin/python3 - "$bmp" <<'PY'
import struct, sys
w, h = 7, 5
row = (w * 3 + 3) // 4 * 4
data = b"".join(
    bytes(v for x in range(w) for v in ((x * 30) % 256, (y * 50) % 256, ((x + y) * 20) % 256)).ljust(row, b"\0")
    for y in range(h))
header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + data)
PY
img2dcm -i BMP "$bmp" "$out/image_native.dcm"
dcmcjpeg "$out/image_native.dcm" "$out/image_jpeg.dcm"
dcmcrle "$out/image_native.dcm" "$out/image_rle.dcm"
dcmconv +ti "$out/image_native.dcm" "$out/image_implicit.dcm"
dcmconv +tb "$out/image_native.dcm" "$out/image_big.dcm"

/usr/bin/python3 - "$out" <<'PY'
import sys
import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
out = sys.argv[1]
rng = np.random.default_rng(7)
def image(name, w, h, bits, samples):
    shape = (h, w) if samples == 1 else (h, w, samples)
    dtype = np.uint8 if bits == 8 else np.uint16
    top = 256 if bits == 8 else 65536
    # Runs and noise, so that both kinds of PackBits packet occur.
    pixels = rng.integers(0, top, size=shape, dtype=np.int64)
    pixels[: h // 2] = (np.arange(w) // 5 * 37 % top)[:, None] if samples > 1 else np.arange(w) // 5 * 37 % top
    pixels = pixels.astype(dtype)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Rows, ds.Columns = h, w
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "MONOCHROME2" if samples == 1 else "RGB"
    if samples > 1:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    ds.PixelData = pixels.tobytes()
    ds.save_as(f"{out}/rle_{name}_native.dcm", write_like_original=False)
    open(f"{out}/rle_{name}.txt", "w").write(f"{w} {h} {bits} {samples}\n")
image("gray8", 64, 48, 8, 1)
image("gray16", 61, 37, 16, 1)
image("rgb", 33, 21, 8, 3)
PY
for name in gray8 gray16 rgb; do
  dcmcrle "$out/rle_${name}_native.dcm" "$out/rle_${name}_rle.dcm"
  dcmdrle "$out/rle_${name}_rle.dcm" "$out/rle_${name}_drle.dcm"
done
/usr/bin/python3 - "$out" <<'PY'
import sys
import numpy as np
import pydicom
from pydicom.encaps import generate_pixel_data_frame
out = sys.argv[1]
for name in ("gray8", "gray16", "rgb"):
    compressed = pydicom.dcmread(f"{out}/rle_{name}_rle.dcm")
    frame = next(generate_pixel_data_frame(compressed.PixelData, 1))
    open(f"{out}/rle_{name}.rle", "wb").write(frame)
    back = pydicom.dcmread(f"{out}/rle_{name}_drle.dcm")
    raw = np.frombuffer(back.PixelData, dtype=np.uint8 if back.BitsAllocated == 8 else "<u2")
    if back.SamplesPerPixel > 1 and back.get("PlanarConfiguration", 0) == 1:
        raw = raw.reshape(back.SamplesPerPixel, -1).T
    open(f"{out}/rle_{name}.raw", "wb").write(raw.astype(raw.dtype.newbyteorder("<")).tobytes())
PY

#!/usr/bin/env bash
# Makes DICOM files with DCMTK into the given folder: each text dump of
# corpus/ in explicit, implicit and big-endian VR (dump2dcm) and deflated
# (dcmconv), and a small RGB image (img2dcm from a BMP) native, JPEG, RLE,
# implicit and big-endian. The DICOM reader's interoperability tests, fuzz
# seeds and benchmark read them. Also grey 8-bit, grey 16-bit and RGB images
# (pydicom) compressed with dcmcrle and given back by dcmdrle, each with the
# bytes of its RLE frame (rle_*.rle), the pixels dcmdrle gives back,
# interleaved (rle_*.raw), and its size (rle_*.txt: width height bits samples),
# for the raw decoder's tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_dcmtk_corpus.sh FOLDER}
mkdir -p "$out"
for dump in "$here"/corpus/*.dump; do
  name=$(basename "$dump" .dump)
  dump2dcm +te "$dump" "$out/${name}_explicit.dcm"
  dump2dcm +ti "$dump" "$out/${name}_implicit.dcm"
  dump2dcm +tb "$dump" "$out/${name}_big.dcm"
  dcmconv +td "$out/${name}_explicit.dcm" "$out/${name}_deflated.dcm"
done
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

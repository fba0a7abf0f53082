#!/usr/bin/env bash
# Makes DICOM files with DCMTK into the given folder: each text dump of
# corpus/ in explicit, implicit and big-endian VR (dump2dcm) and deflated
# (dcmconv), and a small RGB image (img2dcm from a BMP) native, JPEG, RLE,
# implicit and big-endian. The DICOM reader's interoperability tests, fuzz
# seeds and benchmark read them.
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

#!/usr/bin/env python3
"""Writes and reads the (C000,0007) label blob with struct, from the record
layouts alone: an independent peer of the C++ reader and writer.

  label_blob.py write OUT LABELS_JSON   write a blob of the labels
  label_blob.py read FILE               print the labels of a blob as JSON

A label is a JSON object: {"kind": "line"|"pencil"|"ellipse"|"raw", common
fields "x", "y", "scheme", "level", "color", "pen", "freeze", and per kind
"dx", "dy" (line); "hollow", "fill", "closed", "sx", "sy", "points"
(pencil); "width", "height", "hollow", "fill" (ellipse); "kindbit",
"extra" (raw: a common record of any kind followed by extra zero bytes);
"truncate": N writes the length but only N bytes of the record}.
"""
import json
import struct
import sys

BLOB = 0x87345634
COMMON = 0xAEBE0000
VERSION = 0x00020000
KINDS = {"line": 256, "pencil": 16, "ellipse": 2}
COMMON_FMT = "<IIiiIIiIIII"
LINE_FMT = "<IIii"
PENCIL_FMT = "<IIIIIIddI8sI"
ELLIPSE_FMT = "<IIIIII"
assert struct.calcsize(COMMON_FMT) == 44
assert struct.calcsize(LINE_FMT) == 16
assert struct.calcsize(PENCIL_FMT) == 56
assert struct.calcsize(ELLIPSE_FMT) == 24


def common(label, kind):
    return struct.pack(COMMON_FMT, COMMON, VERSION, label.get("x", 0), label.get("y", 0), kind,
                       label.get("scheme", 0), label.get("level", -25), label.get("color", 0xFF0000),
                       label.get("pen", 4), label.get("freeze", 0), 0)


def record(label):
    kind = label["kind"]
    if kind == "line":
        return common(label, 256) + struct.pack(LINE_FMT, 0xAEBEB000, VERSION, label["dx"], label["dy"])
    if kind == "ellipse":
        return common(label, 2) + struct.pack(ELLIPSE_FMT, 0xAEBEEE00, VERSION, label["width"], label["height"],
                                              label.get("hollow", 1), label.get("fill", 0))
    if kind == "pencil":
        points = label["points"]
        body = struct.pack(PENCIL_FMT, 0xAEBEEC00, VERSION, label.get("hollow", 1), label.get("fill", 0),
                           label.get("closed", 0), 0, label.get("sx", 1.0), label.get("sy", 1.0), len(points),
                           b"\0" * 8, 0)
        xs = struct.pack("<%di" % len(points), *[p[0] for p in points])
        ys = struct.pack("<%di" % len(points), *[p[1] for p in points])
        return common(label, 16) + body + xs + ys
    if kind == "raw":
        return common(label, label["kindbit"]) + b"\0" * label.get("extra", 0)
    raise ValueError(kind)


def write(path, labels):
    out = struct.pack("<I", BLOB)
    for label in labels:
        rec = record(label)
        out += struct.pack("<I", len(rec))
        out += rec[:label["truncate"]] if "truncate" in label else rec
    with open(path, "wb") as f:
        f.write(out)


def read(path):
    data = open(path, "rb").read()
    (signature,) = struct.unpack_from("<I", data, 0)
    assert signature == BLOB, hex(signature)
    pos, labels = 4, []
    while len(data) - pos >= 4:
        (length,) = struct.unpack_from("<I", data, pos)
        pos += 4
        rec = data[pos:pos + length]
        if len(rec) < length:
            labels.append({"truncated": True})
            break
        pos += length
        c = struct.unpack_from(COMMON_FMT, rec, 0)
        label = {"x": c[2], "y": c[3], "kindbit": c[4], "scheme": c[5], "level": c[6], "color": c[7],
                 "pen": c[8], "freeze": c[9]}
        if c[4] == 256:
            t = struct.unpack_from(LINE_FMT, rec, 44)
            label.update(kind="line", dx=t[2], dy=t[3])
        elif c[4] == 2:
            t = struct.unpack_from(ELLIPSE_FMT, rec, 44)
            label.update(kind="ellipse", width=t[2], height=t[3], hollow=t[4], fill=t[5])
        elif c[4] == 16:
            t = struct.unpack_from(PENCIL_FMT, rec, 44)
            n = t[8]
            xs = struct.unpack_from("<%di" % n, rec, 100)
            ys = struct.unpack_from("<%di" % n, rec, 100 + 4 * n)
            label.update(kind="pencil", hollow=t[2], fill=t[3], closed=t[4], sx=t[6], sy=t[7],
                         points=[[a, b] for a, b in zip(xs, ys)])
        labels.append(label)
    print(json.dumps(labels))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        read(sys.argv[2])

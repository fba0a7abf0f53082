#!/usr/bin/env python3
"""Writes and reads the (C000,0007) label blob with struct, from the record
layouts alone: an independent peer of the C++ reader and writer.

  label_blob.py write OUT LABELS_JSON   write a blob of the labels
  label_blob.py read FILE               print the labels of a blob as JSON

A label is a JSON object: {"kind": "line"|"pencil"|"ellipse"|"rectangle"|"arrow"|"angle"|"bisecting"|"raw", common
fields "x", "y", "scheme", "level", "color", "pen", "freeze", and per kind
"dx", "dy" (line); "hollow", "fill", "closed", "sx", "sy", "points"
(pencil); "width", "height", "hollow", "fill" (ellipse, rectangle; "typesig" another
type signature);
"dx", "dy", "width", "hollow", "fill" (arrow: the outline is worked out here
from the head size and the vector unless "outline" gives the seven points);
"a1", "a2" (arm vectors), "places", "textcolor", "transparent", "background",
"font" as for text (angle, bisecting; "face" may be 32 bytes without a NUL); "kindbit",
"extra" (raw: a common record of any kind followed by extra zero bytes);
"tx", "ty" (target), "width", "height", "text" or "textbytes", "justify", "font", "textcolor",
"nofill", "fill", "frame", "reserved" (callout);
"width", "height", "text", "justify", "font" (a dict of LOGFONTA fields,
"face" as bytes in latin-1), "transparent", "background", "dynamic"
(text; "textbytes" gives the raw 4048-byte field, "typeversion" another version);
the text fields and "moment", "options" (nine numbers in record order) or
"style" (an old record of version 0x00020000), "tdversion" (time and date);
the text fields and "pdversion" (predefined text, "predef");
"unit", "factor", "rx", "ry", "points" (relative to x, y), "count" (a point
count other than the points given) (measurement);
"width", "height", "cc", "pw", "ph", "bpp" (8: grey palette, 24, 1), "cutblock"
(bytes cut off the picture block) (graphic: the picture's pixel (i, j) from the
top is (3i + 7j) % 256 in each channel, or (i + j) % 2 for 1 bit);
"truncate": N writes the length but only N bytes of the record}.
"""
import json
import math
import struct
import sys

BLOB = 0x87345634
COMMON = 0xAEBE0000
VERSION = 0x00020000
KINDS = {"line": 256, "pencil": 16, "ellipse": 2, "rectangle": 4, "arrow": 8}
COMMON_FMT = "<IIiiIIiIIII"
LINE_FMT = "<IIii"
PENCIL_FMT = "<IIIIIIddI8sI"
ELLIPSE_FMT = "<IIIIII"
ARROW_FMT = "<IIIiiII7i7i"
ANGLE_FMT = "<II60sIIIiiiii"
ANGLE_KINDS = {"angle": (2048, 0xAEBEEF00), "bisecting": (8192, 0xAEBECE01)}
TEXT_FMT = "<IIii4048sI60sIII"
CALLOUT_FMT = "<IIiiII4048sI60sIIIII"
LOGFONT_FMT = "<iiiiiBBBBBBBB32s"
MEASURE_FMT = "<IIdIIIIII60sIIIII60sIII64sII8s"
assert struct.calcsize(COMMON_FMT) == 44
assert struct.calcsize(LINE_FMT) == 16
assert struct.calcsize(PENCIL_FMT) == 56
assert struct.calcsize(ELLIPSE_FMT) == 24
assert struct.calcsize(ARROW_FMT) == 84
assert struct.calcsize(ANGLE_FMT) == 100
assert struct.calcsize(TEXT_FMT) == 4140
assert struct.calcsize(CALLOUT_FMT) == 4156
assert struct.calcsize(LOGFONT_FMT) == 60
assert struct.calcsize(MEASURE_FMT) == 272


def logfont(height):
    return struct.pack(LOGFONT_FMT, height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 5, 0, b"MS Shell Dlg")


def arrow_outline(e, dx, dy):
    """The seven outline points of an arrow relative to its tip."""
    def toward_zero(v):
        return int(math.trunc(v))

    turn = 6.2831853
    length = math.sqrt(dx * dx + dy * dy)
    phi = 0.0 if length == 0 else math.acos(dx / length)
    if dy < 0:
        phi = turn - phi
    shaft = toward_zero(length + 0.5)
    h = toward_zero(e * 1.4142136 + 0.5)
    if shaft < 3 * e:
        shaft = 3 * e
    frame = [(0, 0), (3 * e, 3 * e), (3 * e, h), (shaft, h), (shaft, -h), (3 * e, -h), (3 * e, -3 * e)]
    points = [(0, 0)]
    for px, py in frame[1:]:
        r = math.sqrt(px * px + py * py)
        theta = 0.0 if r == 0 else math.acos(px / r)
        if py < 0:
            theta = turn - theta
        points.append((toward_zero(math.cos(theta + phi) * r + 0.5), toward_zero(math.sin(theta + phi) * r + 0.5)))
    return points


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
    if kind in ANGLE_KINDS:
        bit, signature = ANGLE_KINDS[kind]
        font = label.get("font", {})
        face = font.get("face", "MS Shell Dlg").encode("latin-1")
        packed_font = struct.pack(LOGFONT_FMT, font.get("height", -19), font.get("width", 0), 0, 0,
                                  font.get("weight", 400), 0, 0, 0, 0, 0, 0, 5, 0, face)
        return common(label, bit) + struct.pack(ANGLE_FMT, signature, VERSION, packed_font,
                                                label.get("textcolor", 0), label.get("transparent", 0),
                                                label.get("background", 0xFFFFFF), label["a1"][0], label["a1"][1],
                                                label["a2"][0], label["a2"][1], label.get("places", 2))
    if kind == "arrow":
        points = label.get("outline") or arrow_outline(label["width"], label["dx"], label["dy"])
        return common(label, 8) + struct.pack(ARROW_FMT, 0xAEBEA000, VERSION, label["width"], label["dx"], label["dy"],
                                              label.get("hollow", 1), label.get("fill", 0),
                                              *[p[0] for p in points], *[p[1] for p in points])
    if kind == "rectangle":
        return common(label, 4) + struct.pack(ELLIPSE_FMT, label.get("typesig", 0xAEBEECAE), VERSION, label["width"],
                                              label["height"], label.get("hollow", 1), label.get("fill", 0))
    if kind == "pencil":
        points = label["points"]
        body = struct.pack(PENCIL_FMT, 0xAEBEEC00, VERSION, label.get("hollow", 1), label.get("fill", 0),
                           label.get("closed", 0), 0, label.get("sx", 1.0), label.get("sy", 1.0), len(points),
                           b"\0" * 8, 0)
        xs = struct.pack("<%di" % len(points), *[p[0] for p in points])
        ys = struct.pack("<%di" % len(points), *[p[1] for p in points])
        return common(label, 16) + body + xs + ys
    if kind == "predef":
        base = record(dict(label, kind="text"))
        return base[:16] + struct.pack("<I", 1024) + base[20:] + struct.pack("<II", 0xAEBEEDFF,
                                                                              label.get("pdversion", VERSION))
    if kind == "timedate":
        base = record(dict(label, kind="text"))
        base = base[:16] + struct.pack("<I", 128) + base[20:]
        if "style" in label:
            tail = struct.pack("<IIII", 0xAEBEEDAE, 0x00020000, label["moment"], label["style"]) + b"\0" * 32
        else:
            tail = struct.pack("<III9I", 0xAEBEEDAE, label.get("tdversion", 0x00020001), label["moment"],
                               *label["options"])
        return base + tail
    if kind == "text":
        f = label.get("font", {})
        font = struct.pack(LOGFONT_FMT, f.get("height", -19), f.get("width", 0), 0, 0, f.get("weight", 400),
                           f.get("italic", 0), f.get("underline", 0), f.get("strikeout", 0), 0, 0, 0,
                           f.get("quality", 5), 0, f.get("face", "MS Shell Dlg").encode("latin-1"))
        text = label["textbytes"].encode("latin-1") if "textbytes" in label else label.get("text", "").encode()
        body = struct.pack(TEXT_FMT, 0xAEBEE000, label.get("typeversion", VERSION), label.get("width", 0),
                           label.get("height", 0), text, label.get("justify", 0), font,
                           label.get("transparent", 1), label.get("background", 0), label.get("dynamic", 0))
        return common(label, 1) + body
    if kind == "callout":
        f = label.get("font", {})
        font = struct.pack(LOGFONT_FMT, f.get("height", -19), f.get("width", 0), 0, 0, f.get("weight", 400),
                           0, 0, 0, 0, 0, 0, 5, 0, f.get("face", "MS Shell Dlg").encode("latin-1"))
        text = label["textbytes"].encode("latin-1") if "textbytes" in label else label.get("text", "").encode()
        body = struct.pack(CALLOUT_FMT, 0xAEBECA00, label.get("typeversion", VERSION), label["tx"], label["ty"],
                           label.get("width", 50), label.get("height", 50), text, label.get("justify", 0), font,
                           label.get("textcolor", 0), label.get("nofill", 1), label.get("fill", 0),
                           label.get("frame", 1), label.get("reserved", 0))
        return common(label, 512) + body
    if kind == "measurement":
        points = label["points"]
        body = struct.pack(MEASURE_FMT, 0xAEBEEAEE, VERSION, label.get("factor", 1.0), label.get("rx", 96),
                           label.get("ry", 96), label.get("unit", 1), 0xFF0000, 0xFFFFFF, 1, logfont(-19), 0, 0,
                           0xFFFFFF, 3, 1, logfont(14), 0, 1, 0, b"\0" * 64, 0, label.get("count", len(points)),
                           b"\0" * 8)
        xs = struct.pack("<%di" % len(points), *[p[0] for p in points])
        ys = struct.pack("<%di" % len(points), *[p[1] for p in points])
        return common(label, 64) + body + xs + ys
    if kind == "graphic":
        return common(label, 32) + struct.pack("<IIIIII", 0xAEBEAC00, VERSION, label["width"], label["height"],
                                               label.get("cc", 1), 0) + picture_block(label)
    if kind == "raw":
        return common(label, label["kindbit"]) + b"\0" * label.get("extra", 0)
    raise ValueError(kind)


def picture_block(label):
    w, h, bpp = label["pw"], label["ph"], label.get("bpp", 8)
    stride = ((w * bpp + 31) // 32) * 4
    rows = []
    for j in reversed(range(h)):  # bottom-up
        if bpp == 1:
            bits = [(i + j) % 2 for i in range(w)]
            row = bytearray(stride)
            for i, b in enumerate(bits):
                row[i // 8] |= b << (7 - i % 8)
        else:
            row = bytearray()
            for i in range(w):
                v = (3 * i + 7 * j) % 256
                row += bytes([v]) * (bpp // 8)
            row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    count = {1: 2, 8: 256, 24: 0}[bpp]
    palette = b"".join(struct.pack("<BBBB", v, v, v, 0) for v in ([0, 255] if bpp == 1 else range(count)))
    block = struct.pack("<IIIIIIII", 0xAAEEAD00, w, h, 96, 96, bpp, count, len(pixels)) + pixels + palette
    return block[:len(block) - label.get("cutblock", 0)]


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
        elif c[4] in (2048, 8192):
            t = struct.unpack_from(ANGLE_FMT, rec, 44)
            f = struct.unpack_from(LOGFONT_FMT, t[2])
            label.update(kind="angle" if c[4] == 2048 else "bisecting", signature=t[0], a1=[t[6], t[7]],
                         a2=[t[8], t[9]], places=t[10], textcolor=t[3], transparent=t[4], background=t[5],
                         font={"height": f[0], "face": f[13].split(b"\0")[0].decode("latin-1")})
        elif c[4] == 8:
            t = struct.unpack_from(ARROW_FMT, rec, 44)
            assert t[0] == 0xAEBEA000 and len(rec) == 128, (hex(t[0]), len(rec))
            label.update(kind="arrow", width=t[2], dx=t[3], dy=t[4], hollow=t[5], fill=t[6],
                         outline=[[a, b] for a, b in zip(t[7:14], t[14:21])])
        elif c[4] == 4:
            t = struct.unpack_from(ELLIPSE_FMT, rec, 44)
            assert t[0] == 0xAEBEECAE and len(rec) == 68, (hex(t[0]), len(rec))
            label.update(kind="rectangle", width=t[2], height=t[3], hollow=t[4], fill=t[5])
        elif c[4] == 16:
            t = struct.unpack_from(PENCIL_FMT, rec, 44)
            n = t[8]
            xs = struct.unpack_from("<%di" % n, rec, 100)
            ys = struct.unpack_from("<%di" % n, rec, 100 + 4 * n)
            label.update(kind="pencil", hollow=t[2], fill=t[3], closed=t[4], sx=t[6], sy=t[7],
                         points=[[a, b] for a, b in zip(xs, ys)])
        elif c[4] == 64:
            t = struct.unpack_from(MEASURE_FMT, rec, 44)
            n = t[21]
            assert len(rec) == 316 + 8 * n, (len(rec), n)
            xs = struct.unpack_from("<%di" % n, rec, 316)
            ys = struct.unpack_from("<%di" % n, rec, 316 + 4 * n)
            label.update(kind="measurement", factor=t[2], rx=t[3], ry=t[4], unit=t[5], showtotal=t[8],
                         position=t[13], totalface=t[9][28:].split(b"\0")[0].decode("latin-1"),
                         totalheight=struct.unpack_from("<i", t[9])[0],
                         points=[[a, b] for a, b in zip(xs, ys)])
        elif c[4] == 512:
            t = struct.unpack_from(CALLOUT_FMT, rec, 44)
            assert t[0] == 0xAEBECA00 and len(rec) == 4200, (hex(t[0]), len(rec))
            f = struct.unpack_from(LOGFONT_FMT, t[8])
            label.update(kind="callout", tx=t[2], ty=t[3], width=t[4], height=t[5],
                         text=t[6].split(b"\0")[0].decode(), justify=t[7], textcolor=t[9], nofill=t[10],
                         fill=t[11], frame=t[12], font={"height": f[0], "width": f[1],
                                                        "face": f[13].split(b"\0")[0].decode("latin-1")})
        elif c[4] in (1, 128, 1024):
            t = struct.unpack_from(TEXT_FMT, rec, 44)
            if c[4] == 128:
                d = struct.unpack_from("<III9I", rec, 4184)
                label.update(tdversion=d[1], moment=d[2], options=list(d[3:]))
            f = struct.unpack_from(LOGFONT_FMT, t[6])
            label.update(kind="text", width=t[2], height=t[3], text=t[4].split(b"\0")[0].decode(),
                         justify=t[5], transparent=t[7], background=t[8], dynamic=t[9],
                         font={"height": f[0], "width": f[1], "weight": f[4], "italic": f[5],
                               "face": f[13].split(b"\0")[0].decode("latin-1")})
        labels.append(label)
    print(json.dumps(labels))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        read(sys.argv[2])

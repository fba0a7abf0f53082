#!/usr/bin/env python3
"""Writes implant library files and reads the implant blocks of a label
blob with struct, from the catalogue's layouts alone: an independent peer of
the C++ reader and writer.

  implant_peer.py library OUT JSON
      JSON: {"version": 1, "title": "...", "manufacturer": "...",
             "identifier": (optional, another first word), "count": (optional,
             another implant count), "cut": (bytes cut off the end),
             "implants": [{"name", "code", "family", "notes", "diameter",
                           "length", "shapes": [[[x, y], ...], ...]}]}
  implant_peer.py blocks BLOB LIBRARY_JSON
      Prints, for every implant label of the blob, its type record and its
      implant block as JSON, with "error": the largest difference between
      the stored outline and the outline of the library implant of the same
      name, normalised (centred, larger extent 2) and turned by pi/2.
"""
import json
import math
import struct
import sys

LIBRARY = 0x25928346
BLOCK = 0x09837450
OUTLINE = 0x09182345
COMMON_FMT = "<IIiiIIiIIII"
IMPLANT_FMT = "<IIIIddd8s"
assert struct.calcsize(COMMON_FMT) == 44
assert struct.calcsize(IMPLANT_FMT) == 48


def text(value):
    raw = value.encode()
    return struct.pack("<I", len(raw)) + raw


def library(path, spec):
    out = struct.pack("<II", spec.get("identifier", LIBRARY), spec.get("version", 1))
    out += text(spec.get("title", "Test library")) + text(spec["manufacturer"])
    implants = spec["implants"]
    out += struct.pack("<I", spec.get("count", len(implants)))
    for implant in implants:
        out += text(implant["name"]) + text(implant.get("code", "")) + text(implant["family"])
        out += text(implant.get("notes", ""))
        out += struct.pack("<dd", implant.get("diameter", 0.0), implant.get("length", 0.0))
        shapes = implant.get("shapes", [])
        out += struct.pack("<I", len(shapes))
        for shape in shapes:
            out += struct.pack("<I", len(shape))
            for x, y in shape:
                out += struct.pack("<dd", x, y)
    if spec.get("cut"):
        out = out[:-spec["cut"]]
    with open(path, "wb") as f:
        f.write(out)


def normalised(shapes):
    xs = [p[0] for s in shapes for p in s]
    ys = [p[1] for s in shapes for p in s]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    scale = min(2 / w if w else 1.0, 2 / h if h else 1.0)
    turn = math.pi / 2
    result = []
    for s in shapes:
        points = []
        for x, y in s:
            x, y = (x - cx) * scale, (y - cy) * scale
            points.append([x * math.cos(turn) - y * math.sin(turn), x * math.sin(turn) + y * math.cos(turn)])
        result.append(points)
    return result


class Reader:
    def __init__(self, data, pos):
        self.data, self.pos = data, pos

    def take(self, fmt):
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += struct.calcsize(fmt)
        return values

    def text(self):
        (n,) = self.take("<I")
        raw = self.data[self.pos:self.pos + n]
        self.pos += n
        return raw.decode()


def blocks(blob_path, spec_path):
    spec = json.load(open(spec_path))
    by_name = {i["name"]: i for i in spec["implants"]}
    data = open(blob_path, "rb").read()
    assert struct.unpack_from("<I", data, 0)[0] == 0x87345634
    pos, found = 4, []
    while len(data) - pos >= 4:
        (length,) = struct.unpack_from("<I", data, pos)
        rec = data[pos + 4:pos + 4 + length]
        pos += 4 + length
        common = struct.unpack_from(COMMON_FMT, rec, 0)
        if common[4] != 4096:
            continue
        t = struct.unpack_from(IMPLANT_FMT, rec, 44)
        label = {"x": common[2], "y": common[3], "signature": t[0], "nofill": t[2], "fill": t[3],
                 "factor": t[4], "angle": t[5], "calibration": t[6], "size": len(rec)}
        if len(rec) > 92:
            r = Reader(rec, 92)
            identifier, version = r.take("<II")
            implant = {"identifier": identifier, "version": version, "manufacturer": r.text(), "name": r.text(),
                       "code": r.text(), "family": r.text(), "notes": r.text()}
            implant["diameter"], implant["length"], flag = r.take("<ddI")
            implant["hasoutline"] = flag
            if flag:
                magic, count = r.take("<II")
                assert magic == OUTLINE, hex(magic)
                shapes = []
                for _ in range(count):
                    (n,) = r.take("<I")
                    shapes.append([list(r.take("<dd")) for _ in range(n)])
                implant["shapes"] = shapes
                source = by_name.get(implant["name"])
                if source:
                    expected = normalised(source["shapes"])
                    implant["error"] = max(abs(a - b) for s, e in zip(shapes, expected)
                                           for p, q in zip(s, e) for a, b in zip(p, q))
                    implant["sameshape"] = [len(s) for s in shapes] == [len(s) for s in expected]
            label["implant"] = implant
            label["blockend"] = r.pos == len(rec)
        found.append(label)
    print(json.dumps(found))


if __name__ == "__main__":
    if sys.argv[1] == "library":
        library(sys.argv[2], json.loads(sys.argv[3]))
    else:
        blocks(sys.argv[2], sys.argv[3])

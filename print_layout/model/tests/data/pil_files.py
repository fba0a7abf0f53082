#!/usr/bin/env python3
"""Writes print image layout (PIL) files of versions 0 to 4 with struct,
from the file's record tables, for the layout tests:

  pil_files.py <folder>
  pil_files.py --read <file.pil>   one line a tile of a version 4 file:
                                   "image|text left top right bottom"
  pil_files.py --dump <file.pil>   a version 4 file as "key=value" lines: the
                                   layout's fields, then per tile i
                                   "tile_i=image|text left top right bottom"
                                   and its fields (a text tile's reference
                                   as the index of the tile it names)
  pil_files.py --write <file.pil> <json>
                                   a version 4 file of the layout the JSON
                                   describes: {"name", "description", "tiles":
                                   [{"type": "image", "rect", "id",
                                   "modalities", "teeth" (adult tooth
                                   numbers), "instance", "group"} or
                                   {"type": "text", "rect", "id",
                                   "reference", "template"}]}

layout_v<N>.pil     a layout of one image tile and one text tile in version N
expected_v<N>.pil   the same layout as version 4 writes it (older versions
                    read with their defaults: the modality from its code,
                    instance and group 1, font "MS Shell Dlg" at 1200)
cuts.txt            "<length> <message>" lines: layout_v4.pil cut to that
                    length must fail with the message (empty: it reads)

  pil_files.py --study <file.pil> <name> MOD:left,top,right,bottom:adultmask ...
                                   a version 4 layout of one image tile per
                                   argument, for a program's mixed-modality
                                   study display
"""
import struct
import sys

IMAGE_ID = 0x1122334455667788
TEXT_ID = 0x0102030405060708


def u32(v):
    return struct.pack("<I", v)


def i32(v):
    return struct.pack("<i", v)


def u64(v):
    return struct.pack("<Q", v)


def f64(v):
    return struct.pack("<d", v)


def string(s):
    b = s.encode("latin-1")
    return i32(len(b)) + b


def strings(items):
    return u32(len(items)) + b"".join(string(s) for s in items)


def teeth(adult=(1 << 7) | (1 << 8)):
    # size word 40, species, adult format, reserved, adult mask, deciduous format, reserved, deciduous mask
    record = struct.pack("<IIIIQIIQ", 40, 0, 0, 0, adult, 0, 0, 0)
    assert len(record) == 40
    return u32(40) + record


def image_tile(version, modalities, instance, group):
    fields = []
    fields.append(("rect", i32(-10) + i32(20) + i32(90) + i32(100)))
    fields.append(("id", u64(IMAGE_ID)))
    fields.append(("type", u32(0)))
    code = {"IO": 1, "PX": 2, "DX": 3}.get(modalities[0].upper() if modalities else "", 0)
    fields.append(("code", u32(code)))
    fields.append(("teeth", teeth()))
    if version >= 3:
        fields.append(("primary", string(modalities[0] if modalities else "")))
        fields.append(("instance", u32(instance)))
        fields.append(("group", u32(group)))
    if version >= 4:
        fields.append(("modalities", strings(modalities)))
    return fields


def text_tile(version, face, size):
    fields = []
    fields.append(("rect", i32(100) + i32(20) + i32(180) + i32(60)))
    fields.append(("id", u64(TEXT_ID)))
    fields.append(("type", u32(1)))
    fields.append(("reference", u64(IMAGE_ID)))
    fields.append(("format", u32(0x815)))
    fields.append(("color", u32(0x0000FF)))
    fields.append(("template", string("<PATIENTNAME>\n<TAKENDATE>")))
    if version >= 2:
        fields.append(("face", string(face)))
        fields.append(("size", u32(size)))
    return fields


def layout(version, modalities, instance, group, face, size):
    """The file as (field name, bytes, message when cut before it) in order."""
    spec = "Unable to read image layout specification."
    out = [("version", u32(version), "Unable to read image layout version number."),
           ("name", string("Mixed study"), spec),
           ("description", string("Bitewings and a panoramic"), spec),
           ("background", u32(0x00F0F0F0), spec),
           ("orientation", u32(0), spec),
           ("lines", u32(1), spec),
           ("line colour", u32(0x00808080), spec),
           ("line width", f64(0.0625), spec),
           ("count", u32(2), "Unable to read the number of image tiles in the image layout.")]
    out.append(("type 1", u32(0), "Unable to read tile type #1 in the image layout."))
    out += [(n, b, "Unable to read tile #1 in the image layout.") for n, b in image_tile(version, modalities, instance, group)]
    out.append(("type 2", u32(1), "Unable to read tile type #2 in the image layout."))
    out += [(n, b, "Unable to read tile #2 in the image layout.") for n, b in text_tile(version, face, size)]
    return out


def main():
    folder = sys.argv[1]
    modalities = ["ES", "XC", "IO"]
    for version in range(5):
        if version <= 2:
            written = layout(version, ["PX"], 0, 0, "", 0)
            expected = layout(4, ["PX"], 1, 1, "MS Shell Dlg", 1200)
            if version == 2:
                written = layout(version, ["PX"], 0, 0, "Arial", 900)
                expected = layout(4, ["PX"], 1, 1, "Arial", 900)
        elif version == 3:
            written = layout(3, ["ES"], 7, 3, "Arial", 900)
            expected = layout(4, ["ES"], 7, 3, "Arial", 900)
        else:
            written = layout(4, modalities, 7, 3, "Arial", 900)
            expected = written
        with open("%s/layout_v%d.pil" % (folder, version), "wb") as f:
            f.write(b"".join(b for _, b, _ in written))
        with open("%s/expected_v%d.pil" % (folder, version), "wb") as f:
            f.write(b"".join(b for _, b, _ in expected))
    with open("%s/cuts.txt" % folder, "w") as f:
        v4 = layout(4, modalities, 7, 3, "Arial", 900)
        offset = 0
        for _, data, message in v4:
            f.write("%d %s\n" % (offset, message))
            if len(data) > 1:
                f.write("%d %s\n" % (offset + len(data) - 1, message))
            offset += len(data)
        f.write("%d \n" % offset)
    # Version 5: refused, naming 5 and 4.
    with open("%s/layout_v5.pil" % folder, "wb") as f:
        f.write(b"".join(b for _, b, _ in layout(5, modalities, 7, 3, "Arial", 900)))


def study(path, name, tiles):
    """A version 4 layout of image tiles only, each "MOD:l,t,r,b:adultmask"."""
    out = [u32(4), string(name), string(name), u32(0x00FFFFFF), u32(0), u32(0), u32(0), f64(0.0), u32(len(tiles))]
    for number, tile in enumerate(tiles, 1):
        modality, rect, adult = tile.split(":")
        left, top, right, bottom = (int(v) for v in rect.split(","))
        code = {"IO": 1, "PX": 2, "DX": 3}.get(modality.upper(), 0)
        out += [u32(0), i32(left), i32(top), i32(right), i32(bottom), u64(number), u32(0), u32(code),
                teeth(int(adult, 0)), string(modality), u32(1), u32(1), strings([modality])]
    with open(path, "wb") as f:
        f.write(b"".join(out))


def parse(path):
    """Reads a version 4 file with the same tables: the layout's fields and its tiles."""
    data = open(path, "rb").read()
    at = [0]

    def take(fmt):
        values = struct.unpack_from("<" + fmt, data, at[0])
        at[0] += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def text():
        n = take("i")
        at[0] += n
        return data[at[0] - n:at[0]].decode("latin-1")

    assert take("I") == 4
    layout = {"name": text(), "description": text()}
    layout["background"], layout["orientation"], layout["lines"], layout["line_colour"] = take("IIII")
    layout["line_width"] = take("d")
    layout["tiles"] = []
    for _ in range(take("I")):
        kind = take("I")
        tile = {"kind": "image" if kind == 0 else "text", "rect": take("iiii")}
        tile["id"], written_kind = take("Q"), take("I")
        assert written_kind == kind
        if kind == 0:
            tile["code"] = take("I")
            size = take("I")
            record = data[at[0]:at[0] + size]
            at[0] += size
            tile["adult"] = struct.unpack_from("<Q", record, 16)[0] if size >= 24 else 0
            tile["primary"] = text()
            tile["instance"], tile["group"] = take("II")
            tile["modalities"] = [text() for _ in range(take("I"))]
        else:
            tile["reference"], tile["format"], tile["colour"] = take("QII")
            tile["template"], tile["face"] = text(), text()
            tile["size"] = take("I")
        layout["tiles"].append(tile)
    assert at[0] == len(data)
    return layout


def read(path):
    """Prints the tiles of a version 4 file."""
    for tile in parse(path)["tiles"]:
        print("%s %d %d %d %d" % ((tile["kind"],) + tile["rect"]))


def dump(path):
    """Prints a version 4 file as key=value lines; a text tile's reference as
    the index of the tile it names (-1 standalone, ? when no tile has it)."""
    layout = parse(path)
    for key in ("name", "description"):
        print("%s=%s" % (key, layout[key]))
    for key in ("background", "line_colour"):
        print("%s=0x%08X" % (key, layout[key]))
    for key in ("orientation", "lines", "line_width"):
        print("%s=%s" % (key, layout[key]))
    tiles = layout["tiles"]
    print("tiles=%d" % len(tiles))
    ids = [tile["id"] for tile in tiles]
    for i, tile in enumerate(tiles):
        print("tile_%d=%s %d %d %d %d" % ((i, tile["kind"]) + tile["rect"]))
        if tile["kind"] == "image":
            print("modalities_%d=%s" % (i, ";".join(tile["modalities"])))
            print("adult_%d=0x%X" % (i, tile["adult"]))
            print("instance_%d=%d" % (i, tile["instance"]))
            print("group_%d=%d" % (i, tile["group"]))
        else:
            reference = -1 if tile["reference"] == 0 else (ids.index(tile["reference"]) if tile["reference"] in ids
                                                           else "?")
            print("reference_%d=%s" % (i, reference))
            print("template_%d=%s" % (i, tile["template"].replace("\r", "\\r").replace("\n", "\\n")))
            print("face_%d=%s" % (i, tile["face"]))
            print("size_%d=%d" % (i, tile["size"]))
            print("format_%d=0x%X" % (i, tile["format"]))
            print("colour_%d=0x%06X" % (i, tile["colour"]))
    print("distinct_ids=%d" % len(set(ids)))


def write(path, description):
    import json
    spec = json.loads(description)
    out = [u32(4), string(spec["name"]), string(spec.get("description", "")), u32(0x00FFFFFF), u32(1), u32(1),
           u32(0x00C0C0C0), f64(0.03125), u32(len(spec["tiles"]))]
    for tile in spec["tiles"]:
        rect = b"".join(i32(v) for v in tile["rect"])
        if tile["type"] == "image":
            mask = 0
            for tooth in tile.get("teeth", []):
                mask |= 1 << (tooth - 1)
            modalities = tile.get("modalities", [])
            out += [u32(0), rect, u64(tile["id"]), u32(0), u32(0),
                    u32(40) + struct.pack("<IIIIQIIQ", 40, 0, 0, 0, mask, 0, 0, 0),
                    string(modalities[0] if modalities else ""), u32(tile.get("instance", 1)),
                    u32(tile.get("group", 1)), strings(modalities)]
        else:
            out += [u32(1), rect, u64(tile["id"]), u32(1), u64(tile.get("reference", 0)), u32(0x815), u32(0),
                    string(tile.get("template", "")), string("Arial"), u32(900)]
    with open(path, "wb") as f:
        f.write(b"".join(out))


if len(sys.argv) == 4 and sys.argv[1] == "--write":
    write(sys.argv[2], sys.argv[3])
elif len(sys.argv) == 3 and sys.argv[1] == "--read":
    read(sys.argv[2])
elif len(sys.argv) == 3 and sys.argv[1] == "--dump":
    dump(sys.argv[2])
elif len(sys.argv) >= 4 and sys.argv[1] == "--study":
    study(sys.argv[2], sys.argv[3], sys.argv[4:])
else:
    main()

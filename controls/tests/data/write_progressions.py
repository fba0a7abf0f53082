#!/usr/bin/env python3
"""Writes tooth progression files with Python's struct module, from the file
format alone, for the reader's tests:

    write_progressions.py <folder>
    write_progressions.py --read <file>
    write_progressions.py --named <folder> <file>=<name> ...

The named form writes one version 2 progression of two steps per argument
under the given file name, with the given progression name; a name of
"!damaged" writes a file cut inside its name instead.

The reader prints a file as lines "key=value": magic, version, name,
description (as hex), count, step_<i> (the 104 bytes as hex), pairs (the
count written), pair_<i> ("<key>:<text>"), trailing (bytes after the last
item), or error=<what> for a file it cannot read.

Little-endian: u32 0x29859BBD, u32 version, string name, string
description, u32 step count, 104-byte steps, and for version 2 a u32 pair
count and per pair a u64 key and a string. A string is an i32 byte count and
the bytes. A step: u32 reserved, u32 flags, u32 action, u32 reserved, the
40-byte teeth selection (u32 size, u32 species, u32 adult format, u32 0,
u64 adult mask, u32 deciduous format, u32 0, u64 deciduous mask), u32 sensor
orientation, 44 reserved bytes.
"""
import os
import struct
import sys

MAGIC = 0x29859BBD


def string(text):
    data = text.encode("utf-8") if isinstance(text, str) else text
    return struct.pack("<i", len(data)) + data


def step(action, adult=0, deciduous=0, flags=0, species=0, orientation=0, filler=0):
    teeth = struct.pack("<IIIIQIIQ", 40, species, 1, 0, adult, 3, 0, deciduous)
    reserved = bytes((filler + i) & 0xFF for i in range(44))
    return struct.pack("<IIII", 0xA0A0A0A0 if filler else 0, flags, action, 0x0C0C0C0C if filler else 0) + \
        teeth + struct.pack("<I", orientation) + reserved


def progression(version, name, description, steps, pairs=None, magic=MAGIC):
    """The file as a list of fields, so that cuts can fall between them."""
    fields = [struct.pack("<I", magic), struct.pack("<I", version), string(name), string(description),
              struct.pack("<I", len(steps))]
    fields += steps
    if pairs is not None:
        fields.append(struct.pack("<I", len(pairs)))
        for key, text in pairs:
            fields.append(struct.pack("<Q", key))
            fields.append(string(text))
    return fields


STEPS = [
    step(0, adult=0xFF, flags=1, filler=7),
    step(1),
    step(0, deciduous=0x3, flags=2, species=0, orientation=3),
    step(5),
]


def main():
    folder = sys.argv[1]
    files = {
        "v0.Progression": progression(0, "Version zero", "", STEPS[:2]),
        "v1.Progression": progression(1, "Version one", "Two\r\nlines", STEPS),
        # A version 1 file ends after its steps: what follows is not read.
        "v1_trailing.Progression": progression(1, "Trailing", "", STEPS[:1]) + [b"\xff" * 9],
        "v2_no_pairs.Progression": progression(2, "Bitewings", "Four steps", STEPS, []),
        "v2_pairs.Progression": progression(2, "Pairs", "", STEPS,
                                            [(1, "first"), (0xFFFFFFFFFFFFFFFF, ""), (2 ** 40 + 5, "third")]),
        "v2_empty.Progression": progression(2, "", "", [], []),
        "multiple_shots.Progression": progression(2, "Shots", "", [step(4)], []),
        "continuous.Progression": progression(1, "Continuous", "", [step(0), step(3)]),
        "wrong_magic.Progression": progression(2, "Bad", "", [], [], magic=0x29859BBE),
        "v3.Progression": progression(3, "Later", "", [], []),
        "name_65535.Progression": progression(2, "n" * 65535, "", [], []),
        "name_65536.Progression": progression(2, "n" * 65536, "", [], []),
        "negative_name.Progression": [struct.pack("<II", MAGIC, 2), struct.pack("<i", -1)],
        "short.Progression": [struct.pack("<I", MAGIC), b"\x02\x00"],
    }
    for name, fields in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"".join(fields))
    # The version 2 file with pairs cut at every field boundary and inside
    # every field; cuts.txt lists the lengths.
    fields = files["v2_pairs.Progression"]
    whole = b"".join(fields)
    cuts = set()
    at = 0
    for field in fields:
        cuts.add(at)
        cuts.add(at + len(field) // 2)
        at += len(field)
    cuts.discard(len(whole))
    with open(os.path.join(folder, "cuts.txt"), "w") as listing:
        for length in sorted(cuts):
            with open(os.path.join(folder, "cut_%d.Progression" % length), "wb") as out:
                out.write(whole[:length])
            listing.write("%d\n" % length)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 0

    def take(count):
        nonlocal at
        if at + count > len(data):
            raise ValueError("short")
        chunk = data[at:at + count]
        at += count
        return chunk

    def text():
        (length,) = struct.unpack("<i", take(4))
        if length < 0 or length >= 65536:
            raise ValueError("string length %d" % length)
        return take(length)

    out = []
    try:
        magic, version = struct.unpack("<II", take(8))
        out += ["magic=%08X" % magic, "version=%d" % version]
        if magic != MAGIC or version > 2:
            raise ValueError("header")
        out.append("name=" + text().decode("latin-1"))
        out.append("description=" + text().hex())
        (count,) = struct.unpack("<I", take(4))
        out.append("count=%d" % count)
        for i in range(count):
            out.append("step_%d=%s" % (i, take(104).hex()))
        if version >= 2:
            (pairs,) = struct.unpack("<I", take(4))
            out.append("pairs=%d" % pairs)
            for i in range(pairs):
                (key,) = struct.unpack("<Q", take(8))
                out.append("pair_%d=%d:%s" % (i, key, text().decode("latin-1")))
        out.append("trailing=%d" % (len(data) - at))
    except ValueError as problem:
        out.append("error=%s" % problem)
    print("\n".join(out))


def named(folder, specs):
    for spec in specs:
        file_name, name = spec.split("=", 1)
        if name == "!damaged":
            data = struct.pack("<II", MAGIC, 2) + struct.pack("<i", 40) + b"cut"
        else:
            data = b"".join(progression(2, name, "Made for " + file_name, STEPS[:2], []))
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--read":
        read(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "--named":
        named(sys.argv[2], sys.argv[3:])
    else:
        main()

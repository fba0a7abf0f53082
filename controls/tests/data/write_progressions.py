#!/usr/bin/env python3
"""Writes tooth progression files with Python's struct module, from the file
format alone, for the reader's tests:

    write_progressions.py <folder>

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


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes and reads capture script files with Python's struct module, from
the file layout alone, for the capture script tests:

    capture_scripts.py write <file> <case>
    capture_scripts.py read <file>

Little-endian: u32 0x07150754, u32 0xCAEC2019, u32 version, u32 script
count, then per script u32 step count, identifier, name, description and
per step modality, progression and extension. A text is a u32 byte count
and the bytes, no terminator.

The reader prints "version=<n>", "count=<n>", then per script
"script=<identifier>|<name>|<description>" and per step
"step=<modality>|<progression>|<extension>", and "trailing=<n>" for bytes
after the last script, or "error=<what>".
"""
import struct
import sys

ID1, ID2 = 0x07150754, 0xCAEC2019


def text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def script(identifier, name, description, steps):
    out = struct.pack("<I", len(steps)) + text(identifier) + text(name) + text(description)
    for step in steps:
        out += b"".join(text(part) for part in step)
    return out


def collection(version, scripts, ids=(ID1, ID2)):
    return struct.pack("<III", ids[0], ids[1], version) + struct.pack("<I", len(scripts)) + b"".join(scripts)


SORTED = [
    script("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0", "A exam", "First one",
           [("IO", "FMX_18.Progression", ""), ("PX", "", "Pan.IXDLL")]),
    script("11111111-2222-4333-8444-555555555555", "b exam", "", [("XC", "", "")]),
    script("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "c exam", "Caf\u00e9 \u2014 three steps",
           [("DX", "", ""), ("", "Bitewings.Progression", ""), ("", "", "Camera.IXDLL")]),
]

CASES = {
    "sorted": collection(1, SORTED),
    # b, A, c as stored; readers sort them.
    "unsorted": collection(1, [SORTED[1], SORTED[0], SORTED[2]]),
    "version0": collection(0, [SORTED[1], SORTED[0]]),
    "version2": collection(2, SORTED),
    "wrong_identifier": collection(1, SORTED, ids=(ID1, ID2 + 1)),
    "no_scripts": collection(1, []),
    # Two whole scripts, then the third cut inside its second step.
    "truncated": collection(1, SORTED)[:-30],
    # A name of 65,536 bytes in the second script.
    "long_text": collection(1, [SORTED[0], script("X", "n" * 65536, "", [("IO", "", "")])]),
    "header_only": struct.pack("<II", ID1, ID2),
}


def read(path):
    data = open(path, "rb").read()
    at = 0

    def take(count):
        nonlocal at
        if at + count > len(data):
            raise ValueError("short")
        chunk = data[at:at + count]
        at += count
        return chunk

    def u32():
        return struct.unpack("<I", take(4))[0]

    def string():
        length = u32()
        if length >= 65536:
            raise ValueError("text length %d" % length)
        return take(length).decode("utf-8")

    out = []
    try:
        first, second, version = struct.unpack("<IIi", take(12))
        if (first, second) != (ID1, ID2) or version > 1:
            raise ValueError("header")
        out.append("version=%d" % version)
        count = u32()
        out.append("count=%d" % count)
        for _ in range(count):
            steps = u32()
            out.append("script=%s|%s|%s" % (string(), string(), string()))
            for _ in range(steps):
                out.append("step=%s|%s|%s" % (string(), string(), string()))
        out.append("trailing=%d" % (len(data) - at))
    except ValueError as problem:
        out.append("error=%s" % problem)
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        with open(sys.argv[2], "wb") as out:
            out.write(CASES[sys.argv[3]])
    elif len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        sys.exit("usage: capture_scripts.py write <file> <case> | read <file>")

#!/usr/bin/env python3
"""Reads and writes KRMDB database files and their change files, for the
record engine's tests: the engine's files are checked byte by byte, and
fixtures it must refuse or repair are made here.

  krmdb.py dump PATH                  prints "size N counter C version V" and
                                      one line "slot N flags F data HEX" per
                                      non-empty slot, then "changes HEX"
  krmdb.py new PATH RECORDSIZE        writes a fresh header
  krmdb.py header PATH MAGIC VERSION RECORDSIZE COUNTER
  krmdb.py write PATH SLOT HEX        writes a record (flag word 0) into SLOT
                                      without touching the change file
  krmdb.py delete PATH SLOT           wipes SLOT and sets the empty flag
  krmdb.py fill PATH COUNT            writes records 0..COUNT-1, record i
                                      holding i + 1 as four bytes then zeros
  krmdb.py changes PATH HEX           replaces the change file's bytes
  krmdb.py truncate PATH LENGTH       cuts the file to LENGTH bytes
  krmdb.py check-adds PATH TAGS COUNT [runs]
                                      checks that every tag wrote records
                                      0..COUNT-1 exactly once and that the
                                      change bytes agree with the writes
                                      (with runs, a run of adds may step
                                      the counter once)
"""
import struct
import zlib
import sys

MAGIC = 0x68688686
HEADER = struct.Struct("<IIII")


def read_header(path):
    with open(path, "rb") as f:
        data = f.read(16)
    if len(data) < 16:
        raise SystemExit("short header")
    return HEADER.unpack(data)


def slots(path):
    magic, version, record_size, counter = read_header(path)
    slot_size = record_size + 4
    with open(path, "rb") as f:
        f.seek(16)
        body = f.read()
    count = len(body) // slot_size
    for n in range(count):
        raw = body[n * slot_size:(n + 1) * slot_size]
        flags = struct.unpack_from("<I", raw)[0]
        empty = bool(flags & 1) or not any(raw)
        yield n, flags, raw[4:], empty


# A written record's check in its flag word: the marker in the low byte and
# the low 24 bits of the record's CRC-32 above it (flag word 0: no check).
CHECK_MARKER = 0xB4


def flags_text(flags, data):
    """The flag word as the dump shows it: "checked" for a check that matches
    the record, "broken" for one that does not, else the number."""
    if flags & 0xFF == CHECK_MARKER:
        return "checked" if flags >> 8 == zlib.crc32(data) & 0xFFFFFF else "broken"
    return str(flags)


def change_bytes(path):
    try:
        with open(path + "Dbyte", "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def write_slot(path, slot, flags, data):
    _, _, record_size, _ = read_header(path)
    data = (data + bytes(record_size))[:record_size]
    with open(path, "r+b") as f:
        f.seek(16 + slot * (record_size + 4))
        f.write(struct.pack("<I", flags) + data)


def main(argv):
    command, path = argv[1], argv[2]
    if command == "dump":
        magic, version, record_size, counter = read_header(path)
        size = 0
        with open(path, "rb") as f:
            size = len(f.read())
        print(f"size {size} counter {counter} version {version} magic {magic:08x} record {record_size}")
        for n, flags, data, empty in slots(path):
            if not empty:
                print(f"slot {n} flags {flags_text(flags, data)} data {data.hex()}")
        print(f"changes {change_bytes(path).hex()}")
    elif command == "new":
        with open(path, "wb") as f:
            f.write(HEADER.pack(MAGIC, 1, int(argv[3]), 0))
    elif command == "header":
        with open(path, "r+b") as f:
            f.write(HEADER.pack(int(argv[3], 0), int(argv[4]), int(argv[5]), int(argv[6], 0)))
    elif command == "write":
        write_slot(path, int(argv[3]), 0, bytes.fromhex(argv[4]))
    elif command == "delete":
        _, _, record_size, _ = read_header(path)
        write_slot(path, int(argv[3]), 1, bytes(record_size))
    elif command == "fill":
        for i in range(int(argv[3])):
            write_slot(path, i, 0, struct.pack("<I", i + 1))
    elif command == "changes":
        with open(path + "Dbyte", "wb") as f:
            f.write(bytes.fromhex(argv[3]))
    elif command == "truncate":
        with open(path, "r+b") as f:
            f.truncate(int(argv[3]))
    elif command == "check-adds":
        tags = [int(t) for t in argv[3].split(",")]
        count = int(argv[4])
        seen = {t: set() for t in tags}
        used = 0
        changes = change_bytes(path)
        _, _, _, counter = read_header(path)
        for n, flags, data, empty in slots(path):
            if empty:
                continue
            used += 1
            tag, index = struct.unpack_from("<II", data)
            if tag not in seen or index in seen[tag] or index >= count:
                raise SystemExit(f"slot {n}: unexpected record {tag}/{index}")
            seen[tag].add(index)
            # Every byte starts at 1 and is stepped once per write of it.
            if n >= len(changes) or changes[n] < 2:
                raise SystemExit(f"slot {n}: change byte {changes[n] if n < len(changes) else None}")
        for t in tags:
            if len(seen[t]) != count:
                raise SystemExit(f"tag {t}: {len(seen[t])} records")
        steps = sum(b - 1 for b in changes)
        # Each add and each block extension stepped the counter and one byte;
        # a run of adds steps it once for the run.
        runs = len(argv) > 5 and argv[5] == "runs"
        if (counter > steps if runs else counter != steps) or steps < used:
            raise SystemExit(f"counter {counter}, steps {steps}, adds {used}")
        print(f"ok {used}")
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)

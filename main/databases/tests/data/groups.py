#!/usr/bin/env python3
"""Reads and writes the group permissions database from its layout alone,
for the groups tests.

  groups.py dump DB KEYFILE           one line per group: "slot N dn DN name
                                      NAME low L high H" (hex masks)
  groups.py write DB KEYFILE SLOT DN NAME LOW HIGH
                                      writes a record into that slot
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import krmdb  # noqa: E402
from users import rc4, text  # noqa: E402

RECORD = 728


def main(argv):
    key = open(argv[3], "rb").read()
    if argv[1] == "dump":
        for n, flags, data, empty in krmdb.slots(argv[2]):
            if empty:
                continue
            plain = rc4(key, data[:RECORD])
            low, high = struct.unpack_from("<II", plain, 328)
            zero = plain[:8] == bytes(8) and plain[336:] == bytes(392)
            print(f"slot {n} dn {text(plain[8:264])} name {text(plain[264:328])} low {low:x} high {high:x}"
                  f"{'' if zero else ' reserved-set'}")
    elif argv[1] == "write":
        plain = bytearray(RECORD)
        plain[8:8 + len(argv[5])] = argv[5].encode()
        plain[264:264 + len(argv[6])] = argv[6].encode()
        struct.pack_into("<II", plain, 328, int(argv[7], 0), int(argv[8], 0))
        krmdb.write_slot(argv[2], int(argv[4]), 0, rc4(key, bytes(plain)))
    else:
        raise SystemExit(f"unknown command {argv[1]}")


if __name__ == "__main__":
    main(sys.argv)
